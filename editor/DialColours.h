#pragma once
// The colours of a dial's hovered value, shared by the dial that prints it and
// by the artwork that draws the cap under it: the cap must suit the text.
#include <juce_graphics/juce_graphics.h>

namespace stillwater
{
// Knob-table colour as the dial uses it: each channel a sixth of the way to white.
inline juce::Colour LightenDialColour (juce::Colour c) noexcept
{
    const auto lift = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) * 0.8333333f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

// Whether a (lightened) dial colour is bright: its value's main copy is then
// black over a light copy, else white over a black one.
inline bool IsBrightDialColour (juce::Colour dialColour) noexcept
{
    const int m = juce::jmax (dialColour.getRed(), dialColour.getGreen(), dialColour.getBlue());
    return m != 0 && (float) m / 255.0f >= 0.5f;
}
} // namespace stillwater
