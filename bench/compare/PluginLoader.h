#pragma once
// Loads plug-ins through JUCE's own hosting formats (LV2, LADSPA, VST3), as a
// host would, and says why one could not be loaded.
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <string>

namespace filigree::bench
{
enum class PluginFormat { lv2, ladspa, vst3 };

class PluginLoader
{
public:
    // identifier: an LV2 URI, a LADSPA library path or a VST3 bundle path.
    // nameWord: for a library holding several plug-ins, a whole word of the
    // wanted plug-in's name (empty: the first one).
    std::unique_ptr<juce::AudioPluginInstance> Load (PluginFormat format, const juce::String& identifier,
                                                     const juce::String& nameWord, double sampleRate,
                                                     int blockSize, std::string& error);

    // Every plug-in name the identifier offers (for --list).
    juce::StringArray Names (PluginFormat format, const juce::String& identifier);

private:
    juce::AudioPluginFormat& FormatFor (PluginFormat format);

    juce::LV2PluginFormat lv2;
    juce::LADSPAPluginFormat ladspa;
    juce::VST3PluginFormat vst3;
};

// Whether `word` is one of the name's words (split at anything but letters and digits).
bool NameHasWord (const juce::String& name, const juce::String& word);
} // namespace filigree::bench
