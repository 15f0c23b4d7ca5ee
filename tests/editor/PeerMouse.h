#pragma once
// Mouse, wheel and modifier events as the window system delivers them: through
// a shown window's peer, so JUCE picks the component under the pointer.
#include <juce_gui_basics/juce_gui_basics.h>

namespace filigree::test
{
struct PeerMouse
{
    juce::ComponentPeer& peer;
    juce::int64 time = juce::Time::currentTimeMillis();

    void Send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        time += 600; // never a double click
        // What the window system does before it delivers an event: the pointer
        // really is there (hover tests ask X), and the modifier state is current.
        juce::Desktop::setMousePosition (peer.localToGlobal (p).roundToInt());
        juce::ModifierKeys::currentModifiers = mods;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
    void MoveTo (juce::Point<float> p, juce::ModifierKeys keys = {}) { Send (p, keys); }
    void Click (juce::Point<float> press, juce::Point<float> release, int button, int keys)
    {
        Send (press, {});
        Send (press, juce::ModifierKeys (button | keys));
        Send (release, juce::ModifierKeys (button | keys));
        Send (release, juce::ModifierKeys (keys));
    }
    // A key such as Shift pressed or released where the pointer is.
    void Keys (juce::ModifierKeys keys)
    {
        juce::ModifierKeys::currentModifiers = keys;
        peer.handleModifierKeysChange();
    }
    // One notch of a wheel as X reports it (JUCE's X11 layer gives a notch
    // 50/256 of a unit; up is positive), the modifier state taken from the event.
    void Notch (juce::Point<float> p, int direction, juce::ModifierKeys keys)
    {
        time += 600;
        juce::ModifierKeys::currentModifiers = keys;
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = (float) direction * 50.0f / 256.0f;
        peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, time, wheel);
    }
};
} // namespace filigree::test
