#pragma once
// The editor's dial: a rotary slider drawn from a strip of 81 pre-rendered
// frames (a 9 x 9 grid, minimum top left, maximum bottom right). It shows the
// value as text while hovered or dragged, reports hover to the status line,
// and snaps to coarse steps while Shift is held (a wheel notch with Shift
// moves one step).
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Assets.h"

class ImgKnob : public juce::Slider
{
public:
    using HoverCallback = std::function<void (const std::string&, bool)>;
    using StripMap = std::unordered_map<stillwater::Resolution, const juce::Image*>;

    static constexpr int kGrid = 9;
    static constexpr int kFrames = kGrid * kGrid;

    ImgKnob (const std::string& id, const StripMap& strips, const HoverCallback* onHover);
    ~ImgKnob() override;

    void LoadFrames (int resolution, const juce::Image* strip);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    // The coarse step Shift snaps to: 10 on dials whose maximum is 100, 1 on
    // other dials above 1 (whole ensemble models), 0 (none) otherwise.
    double SnapStep() const noexcept;
    // The step after value in the given direction (up when positive): from a
    // step the next one, from between steps the nearest one that way. A value
    // that reads as a step (within 0.05, half the shown digit) counts as on
    // it, so a notch always changes what the dial shows; the parameter's float
    // storage alone leaves steps a hair off.
    static double NextSnapStep (double value, double step, double direction) noexcept;

    // The frame a value shows: -1 when it lies outside the frame list
    // (NaN included).
    int FrameIndex() const;

    // Knob-table colour as the dial uses it: each channel a sixth of the way to white.
    static juce::Colour Lighten (juce::Colour tableColour) noexcept;
    // Drag distance for the whole range: 325 px for short ranges (the halo's
    // models), 275 px otherwise.
    static void ConfigureDrag (juce::Slider& slider);

    bool shiftHeld = false;
    juce::Colour colour;
    StripMap strips;
    std::unordered_map<int, std::vector<juce::Image>> frames;
    int resolution = 99;
    float uiScale = 1.0f;
    const HoverCallback* onHover = nullptr;
    juce::Rectangle<float> imageArea;

private:
    juce::Time lastWheelTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgKnob)
};
