#include "framework/PresetBank.h"

namespace stillwater
{
PresetBank::PresetBank() = default;

void PresetBank::Load (const juce::File&)
{
    presets.clear();
    presets.push_back ({ "default", "", "", "default" });
    current = 0;
}
} // namespace stillwater
