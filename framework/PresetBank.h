#pragma once
// The factory presets offered as the host's program list.
#include <juce_core/juce_core.h>
#include <atomic>
#include <string>
#include <vector>

namespace stillwater
{
struct preset_t
{
    std::string name;   // as stored: "[category] display name"
    std::string xml;    // the state XML applied when chosen
    std::string category;
    std::string displayName;
};

class PresetBank
{
public:
    PresetBank();

    // Enters "default" first, then the presets of `file` when it is a readable file.
    void Load (const juce::File& file);

    std::vector<preset_t> presets;
    std::atomic<int> current { 0 };
};
} // namespace stillwater
