#pragma once
// The factory presets: read once from the read-only presets file, offered to
// the host as its program list and to the editor's Presets page.
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace stillwater
{
class PresetBank
{
public:
    PresetBank();

    // "default" first, then the presets of `file` when it is (or links to) a
    // readable regular file within kPresetsFileCap; then the category colours
    // and every entry's category and display name.
    void Load (const juce::File& file);

    // Same, from the text of a presets document (empty text: only "default").
    void LoadFromText (const juce::String& text);

    int Count() const { return (int) entries.size(); }

    // The name the host shows; never empty for an entry, empty out of range.
    juce::String ProgramName (int index) const;

    // Selects entry `index` and, when its element is a state of `tree`'s type
    // (letter case ignored), replaces the tree's state with it. An index
    // outside the entries changes nothing.
    void Apply (int index, juce::AudioProcessorValueTreeState& tree);

    // A category's colour: a light tint for text (selected) or a dark shade
    // for fills; white or transparent for a category without a colour.
    juce::Colour CategoryColour (const std::string& category, bool selected) const;

    // "[category] display name" split at the first "] ".
    static std::pair<std::string, std::string> SplitName (const std::string& name);

    // The state of "default": the right type, no parameter entries.
    static std::string DefaultStateXml();

    // Written by the host's and the editor's threads.
    std::atomic<int32_t> current { 0 };
    // (name, state XML), "default" first; fixed after Load.
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> categories;
    std::vector<std::string> displayNames;
    std::unordered_map<std::string, juce::Colour> categoryColours;

private:
    void FillColoursAndNames();
};
} // namespace stillwater
