/*
 * A rotary slider drawn from image strips. For each resolution its strip is cut into a kGrid by
 * kGrid grid of frames. paint picks the frame that matches the value at the current resolution and
 * scales it into the fractional image area the editor assigns. Hover reports go through a callback
 * pointer held by the editor. Shift makes drags and wheel notches snap to a step chosen from the
 * range's maximum. The editor sets resolution, uiScale and imageArea, which paint reads.
 */
#include "editor/ImgKnob.h"
#include "editor/DialColours.h"

#include "editor/Fonts.h"
#include "editor/product/UiTables.h"

#include <cmath>
#include <fmt/format.h>

ImgKnob::ImgKnob (const std::string& id, const StripMap& stripsToUse, const HoverCallback* hoverCallback)
    : juce::Slider(), strips (stripsToUse), onHover (hoverCallback)
{
    const auto entry = stillwater::KnobLayout.find (id);
    // A knob missing from the layout table starts from opaque black before lightening.
    colour = Lighten (entry != stillwater::KnobLayout.end() ? entry->second.colour : juce::Colour (0xff000000));
    setName (juce::String::fromUTF8 (id.c_str()));

    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);
    setPopupDisplayEnabled (false, false, this, 2000);
    setBufferedToImage (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setOpaque (false);
    setPaintingIsUnclipped (true);

    for (const auto& [res, strip] : strips)
        LoadFrames (res, strip);
}

ImgKnob::~ImgKnob()
{
    frames.clear();
    strips.clear();
}

juce::Colour ImgKnob::Lighten (juce::Colour c) noexcept { return stillwater::LightenDialColour (c); }

void ImgKnob::ConfigureDrag (juce::Slider& slider)
{
    // Ranges wider than 2 and narrower than 50 take 325 pixels of drag for the whole range, all
    // others 275; an empty or reversed range counts as length 0.
    const double length = slider.getMaximum() > slider.getMinimum() ? slider.getMaximum() - slider.getMinimum() : 0.0;
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setMouseDragSensitivity (length > 2.0 && length < 50.0 ? 325 : 275);
}

void ImgKnob::LoadFrames (int res, const juce::Image* strip)
{
    auto& list = frames[res];
    list.clear();
    // An empty list is kept for a missing or empty strip, so paint can tell a resolution with no
    // frames (red) from one never loaded (purple).
    if (strip == nullptr || ! strip->isValid() || strip->getHeight() == 0)
        return;
    list.reserve (kFrames);
    // Cells are the strip's size divided by kGrid, truncated, and the frames run row by row.
    const int cellW = strip->getWidth() / kGrid, cellH = strip->getHeight() / kGrid;
    for (int row = 0; row < kGrid; ++row)
        for (int column = 0; column < kGrid; ++column)
            list.push_back (strip->getClippedImage ({ column * cellW, row * cellH, cellW, cellH }));
}

void ImgKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    shiftHeld = e.mods.isShiftDown();
    if (onHover != nullptr && *onHover)
        (*onHover) (getName().toStdString(), true);
}

void ImgKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    if (onHover != nullptr && *onHover)
        (*onHover) (getName().toStdString(), false);
}

void ImgKnob::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    juce::Slider::modifierKeysChanged (modifiers); // does nothing while disabled
    shiftHeld = modifiers.isShiftDown();
}

double ImgKnob::SnapStep() const noexcept
{
    const double maximum = getMaximum();
    // A maximum of 100 snaps in tens, any other maximum above 1 snaps in whole units, and ranges
    // topping out at 1 or less do not snap.
    if (std::abs (maximum - 100.0) < 0.00001)
        return 10.0;
    if (maximum > 1.0)
        return 1.0;
    return 0.0;
}

double ImgKnob::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    if (! shiftHeld)
        return attemptedValue;
    const double step = SnapStep();
    // E.g. with Shift held on a 0 to 100 knob, 47 rounds to 50; on a 0 to 10 knob, 4.6 rounds to
    // 5.
    if (step == 10.0)
        return std::round (attemptedValue * 0.1) * 10.0;
    if (step == 1.0)
        return std::round (attemptedValue);
    return attemptedValue;
}

double ImgKnob::NextSnapStep (double value, double step, double direction) noexcept
{
    // The 0.05 margin counts a value just below a step as being on it. E.g. with step 10, 49.97
    // going up gives (floor(5.002) + 1) * 10 = 60, 47 going up gives 50, and 50 going down gives
    // (ceil(4.995) - 1) * 10 = 40.
    constexpr double kReadsAs = 0.05;
    if (direction > 0.0)
        return (std::floor ((value + kReadsAs) / step) + 1.0) * step;
    return (std::ceil ((value - kReadsAs) / step) - 1.0) * step;
}

void ImgKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The event knows the key even when the window never got the key press.
    shiftHeld = e.mods.isShiftDown();
    const double step = SnapStep();
    // JUCE's own step (15 % of the range per unit) would be rounded back by
    // snapValue, so with Shift each notch goes one whole step instead.
    if (! shiftHeld || step <= 0.0 || ! isEnabled() || ! isScrollWheelEnabled())
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }
    // As JUCE's slider: a repeated event is dropped, a wheel during a drag ignored.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;
    if (e.mods.isAnyMouseButtonDown())
        return;

    // The larger axis wins, horizontal movement is negated and a reversed wheel flips the sign;
    // NextSnapStep uses only the sign.
    const float amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                         * (wheel.isReversed ? -1.0f : 1.0f);
    if (amount == 0.0f)
        return;
    const double value = getValue();
    // E.g. 95 going up on a 0 to 100 knob becomes 100; at 100, a further notch asks for 110, which
    // is clamped back to 100.
    const double target = juce::jlimit (getMinimum(), getMaximum(), NextSnapStep (value, step, (double) amount));
    // At the end of the range the notch changes nothing and, as JUCE's own
    // wheel there, sends no gesture.
    if (target == value)
        return;
    // The gesture wraps the change, so listeners see a drag start and end around it, as they do
    // with a drag.
    ScopedDragNotification gesture (*this);
    setValue (target, juce::sendNotificationSync);
}

int ImgKnob::FrameIndex() const
{
    const auto list = frames.find (resolution);
    if (list == frames.end())
        return -1;
    const double minimum = getMinimum(), maximum = getMaximum(), value = getValue();
    // A zero range makes the fraction infinite or NaN, and the check below then returns -1.
    const auto length = (double) (float) (maximum - minimum);
    const auto p = (float) ((value - minimum) / length);
    // E.g. a value halfway through the range gives 40, and the top of the range gives 80, which
    // draws only if the list has at least 81 frames.
    const float index = 80.0f * p;
    // Truncation toward zero: anything above -1 and below the list size is a frame.
    if (! (index > -1.0f) || ! (index < (float) list->second.size()))
        return -1;
    return (int) index;
}

void ImgKnob::paint (juce::Graphics& g)
{
    const auto list = frames.find (resolution);
    if (list == frames.end())
    {
        // Purple marks a resolution with no frame list at all; red marks an index that is out of
        // range, which includes an empty list.
        g.setColour (juce::Colours::purple);
        g.fillRect (getLocalBounds());
        return;
    }
    const int index = FrameIndex();
    if (index < 0)
    {
        g.setColour (juce::Colours::red);
        g.fillRect (getLocalBounds());
        return;
    }

    const auto& frame = list->second[(size_t) index];
    if (frame.isValid() && frame.getWidth() > 0 && frame.getHeight() > 0)
    {
        // imageArea is in the parent's coordinates, so the frame is scaled to the area and shifted
        // by the area's offset from the component's position.
        const auto t = juce::AffineTransform::scale (imageArea.getWidth() / (float) frame.getWidth(),
                                                     imageArea.getHeight() / (float) frame.getHeight())
                           .translated (imageArea.getX() - (float) getX(), imageArea.getY() - (float) getY());
        g.drawImageTransformed (frame, t, false);
    }

    // The value text is drawn only while the mouse is over the knob or dragging it.
    if (! isMouseOverOrDragging (false))
        return;
    // Text height is 24 times uiScale, which the editor sets to the layout factor, capped at table
    // entry 127.
    g.setFont (stillwater::FontTable[(size_t) juce::jmin ((int) (24.0f * uiScale), 127)]);
    const auto text = juce::String (fmt::format ("{:.1f}", getValue()));
    // The shadow sits half a pixel left and down of the text. Bright dial colours get a light
    // shadow with black text; all other colours get a black shadow with white text.
    const bool bright = stillwater::IsBrightDialColour (colour);
    const float w = imageArea.getWidth(), h = imageArea.getHeight();
    g.setColour (bright ? colour.withLightness (0.8f) : juce::Colours::black);
    g.drawText (text, juce::Rectangle<float> (-0.5f, 0.5f, w, h), juce::Justification::centred, false);
    g.setColour (bright ? juce::Colours::black : juce::Colours::white);
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, false);
}
