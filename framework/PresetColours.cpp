/*
 * Maps a preset category to its colour by blending its stored colour toward white for selected
 * text or black for fills.
 */
#include "framework/PresetBank.h"

namespace stillwater
{
juce::Colour PresetBank::CategoryColour (const std::string& category, bool selected) const
{
    const auto it = categoryColours.find (category);
    if (it == categoryColours.end())
        return selected ? juce::Colour (0xffffffff) : juce::Colour (0x00000000);
    // Selected keeps three quarters of the category colour over white; unselected keeps one
    // quarter over black.
    return selected ? juce::Colour (0xffffffff).interpolatedWith (it->second, 0.75f)
                    : juce::Colour (0xff000000).interpolatedWith (it->second, 0.25f);
}
} // namespace stillwater
