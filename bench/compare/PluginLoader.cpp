/*
 * Puts JUCE's LV2, LADSPA and VST3 hosting formats behind one enum. FormatFor maps the enum to the
 * loader's own format object; Names lists what a file or URI offers; Load checks the identifier,
 * scans its plug-in types, takes the first whose name contains the wanted word and instantiates
 * it, writing the reason into error when any step fails.
 */
#include "PluginLoader.h"

namespace filigree::bench
{
// Splits at every character that is not a letter or digit and compares whole words
// case-sensitively: "X PhaserII - mono" yields X, PhaserII and mono, so "PhaserII" matches but
// "Phaser" does not.
bool NameHasWord (const juce::String& name, const juce::String& word)
{
    juce::StringArray words;
    juce::String current;
    for (auto c : name)
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            current += c;
        else if (current.isNotEmpty())
        {
            words.add (current);
            current.clear();
        }
    }
    if (current.isNotEmpty())
        words.add (current);
    return words.contains (word);
}

juce::AudioPluginFormat& PluginLoader::FormatFor (PluginFormat format)
{
    switch (format)
    {
        case PluginFormat::lv2: return lv2;
        case PluginFormat::ladspa: return ladspa;
        case PluginFormat::vst3: break;
    }
    // VST3 and any value outside the enum both end here.
    return vst3;
}

juce::StringArray PluginLoader::Names (PluginFormat format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    FormatFor (format).findAllTypesForFile (found, identifier);
    juce::StringArray names;
    for (auto* d : found)
        names.add (d->name + " (" + juce::String (d->numInputChannels) + " in, "
                   + juce::String (d->numOutputChannels) + " out)");
    return names;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::Load (PluginFormat format, const juce::String& identifier,
                                                               const juce::String& nameWord, double sampleRate,
                                                               int blockSize, std::string& error)
{
    auto& f = FormatFor (format);
    // The identifier is checked before it is scanned, so a missing library or URI gives a plain
    // "not found".
    if (! f.fileMightContainThisPluginType (identifier))
    {
        error = "not found: " + identifier.toStdString();
        return nullptr;
    }
    juce::OwnedArray<juce::PluginDescription> found;
    f.findAllTypesForFile (found, identifier);
    const juce::PluginDescription* chosen = nullptr;
    // With several matches, the first in scan order wins.
    for (auto* d : found)
        if (nameWord.isEmpty() || NameHasWord (d->name, nameWord))
        {
            chosen = d;
            break;
        }
    if (chosen == nullptr)
    {
        error = found.isEmpty() ? "no plug-in in " + identifier.toStdString()
                                : "no plug-in named \"" + nameWord.toStdString() + "\" in " + identifier.toStdString();
        return nullptr;
    }
    juce::String message;
    auto instance = f.createInstanceFromDescription (*chosen, sampleRate, blockSize, message);
    // A failed instantiation leaves instance null, which is still returned, with the format's
    // message in error.
    if (instance == nullptr)
        error = "could not be instantiated: " + message.toStdString();
    return instance;
}
} // namespace filigree::bench
