// Test art: flat colours that editor tests read back by pixel.
//   "ui": panel 0xff202020; screen windows transparent inside a 0xff404040
//   bezel; hot spots bypass 0xffff0000, presets 0xff00ff00, settings
//   0xff0000ff, help 0xffffff00; status area 0xff00ffff; logo box 0xffff00ff;
//   the square of dial d (table order) 0xffc8c8 with blue 8 * d.
//   strips: frame f of dial d is TestFrameColour(d, f) over its whole cell.
//   "logo": 0xff7f7f7f from 30 units down, transparent above.
#include "tools/artwork/Art.h"

namespace artwork
{
juce::Colour TestFrameColour (int dialIndex, int frame)
{
    return juce::Colour (static_cast<uint8_t> (3 * frame), static_cast<uint8_t> (8 * dialIndex + 4),
                         static_cast<uint8_t> (255 - 3 * frame));
}

juce::Image DrawTestPanel (float k)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (stillwater::kDesignWidth * k),
                       juce::roundToInt (stillwater::kDesignHeight * k), true, juce::SoftwareImageType());
    const auto px = [k] (juce::Rectangle<float> r) { return (r * k).getSmallestIntegerContainer(); };
    image.clear (image.getBounds(), juce::Colour (0xff202020));
    for (const auto& [key, screen] : stillwater::ScreenLayout)
    {
        image.clear (px (screen.area.expanded (12.0f)), juce::Colour (0xff404040));
        image.clear (px (screen.area), juce::Colour (0x00000000));
    }
    const std::map<std::string, juce::uint32> tiles { { "bypass", 0xffff0000 }, { "presets", 0xff00ff00 },
                                                      { "settings", 0xff0000ff }, { "help", 0xffffff00 }, { "logo", 0xffff00ff } };
    for (const auto& [key, colour] : tiles)
        image.clear (px (stillwater::TileLayout.at (key).area), juce::Colour (colour));
    image.clear (px (stillwater::StatusTextArea), juce::Colour (0xff00ffff));
    int d = 0;
    for (const auto& [id, knob] : stillwater::KnobLayout)
    {
        const juce::Rectangle<float> square (knob.centre.x - knob.radius, knob.centre.y - knob.radius, 2 * knob.radius, 2 * knob.radius);
        image.clear (px (square), juce::Colour (static_cast<uint8_t> (0xc8), 0xc8, static_cast<uint8_t> (8 * d++)));
    }
    return image;
}

juce::Image DrawTestStrip (const std::string& id, const stillwater::knob_def_t& knob, float k)
{
    int d = 0;
    for (const auto& kv : stillwater::KnobLayout)
    {
        if (kv.first == id)
            break;
        ++d;
    }
    const int cell = juce::roundToInt (2.0f * knob.radius * k);
    juce::Image strip (juce::Image::ARGB, cell * kGrid, cell * kGrid, true, juce::SoftwareImageType());
    for (int f = 0; f < kFrames; ++f)
        strip.clear ({ (f % kGrid) * cell, (f / kGrid) * cell, cell, cell }, TestFrameColour (d, f));
    return strip;
}

juce::Image DrawTestLogo (float k)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (384.0f * k), juce::roundToInt (96.0f * k), true, juce::SoftwareImageType());
    image.clear (juce::Rectangle<float> (0.0f, 30.0f * k, 384.0f * k, 66.0f * k).getSmallestIntegerContainer(), juce::Colour (0xff7f7f7f));
    return image;
}
} // namespace artwork
