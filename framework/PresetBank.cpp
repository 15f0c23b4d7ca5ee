#include "framework/PresetBank.h"

#include "framework/Log.h"
#include "framework/ProductInfo.h"
#include "framework/RegularFile.h"
#include "framework/SafeXml.h"

#include <fmt/format.h>

namespace stillwater
{
PresetBank::PresetBank()
{
    LoadFromText ({});
}

std::string PresetBank::DefaultStateXml()
{
    return fmt::format ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<{}/>", kProductId);
}

void PresetBank::Load (const juce::File& file)
{
    // Anything but a regular file within the cap reads as no presets at all.
    std::string bytes;
    juce::String text;
    const auto path = file.getFullPathName().toStdString();
    const auto check = ReadRegularFile (path, kPresetsFileCap, bytes);
    if (check == FileCheck::ok)
        text = juce::String::createStringFromData (bytes.data(), (int) bytes.size());
    else if (check == FileCheck::tooLarge)
        Log (fmt::format ("Presets file {} not read: larger than {} bytes", path, kPresetsFileCap));
    LoadFromText (text);
}

void PresetBank::LoadFromText (const juce::String& text)
{
    current = 0;
    entries.clear();
    entries.emplace_back ("default", DefaultStateXml());

    if (auto root = ParseXmlSafely (text))
    {
        // Text directly inside the root is a child too: an entry that applies nothing.
        for (auto* preset : root->getChildIterator())
        {
            std::string name = preset->getStringAttribute ("id").toStdString();
            preset->removeAttribute ("id");
            entries.emplace_back (std::move (name), preset->toString().toStdString());
        }
    }
    FillColoursAndNames();
}

void PresetBank::FillColoursAndNames()
{
    categories.clear();
    displayNames.clear();
    categoryColours = {
        { "argh", juce::Colour (0xFFFF7F50) },        { "bass", juce::Colour (0xFF8B4513) },
        { "drive", juce::Colour (0xFFDAA520) },       { "filter", juce::Colour (0xFF1766BE) },
        { "modulation", juce::Colour (0xFF20BFFA) },  { "digital", juce::Colour (0xFFFFD700) },
        { "reverb", juce::Colour (0xFF008080) },      { "reverb-send", juce::Colour (0xFF008080).brighter (0.4f) },
        { "delay", juce::Colour (0xFFDAFEFF) },       { "delay-send", juce::Colour (0xFFE4FEFF) },
        { "drum-real", juce::Colour (0xFFFFE4C4) },   { "drum-elec", juce::Colour (0xFF778899) },
        { "synth", juce::Colour (0xFF4CACA1) },       { "guit-dist", juce::Colour (0xFFCD5C5C) },
        { "guit-crunch", juce::Colour (0xFFDB7093) }, { "guit-clean", juce::Colour (0xFFD5D4C3) },
    };
    for (const auto& entry : entries)
    {
        auto [category, displayName] = SplitName (entry.first);
        categories.push_back (std::move (category));
        displayNames.push_back (std::move (displayName));
    }
}

std::pair<std::string, std::string> PresetBank::SplitName (const std::string& name)
{
    const auto p = name.find ("] ");
    if (p == std::string::npos)
        return { {}, name };
    // The first character is skipped whatever it is; with "] " at the very
    // start the category is everything after that first character.
    std::string category = p == 0 ? name.substr (1) : name.substr (1, p - 1);
    return { std::move (category), name.substr (p + 2) };
}

juce::String PresetBank::ProgramName (int index) const
{
    if (index < 0 || index >= Count())
        return {};
    const auto& name = entries[(size_t) index].first;
    // Hosts and validators reject nameless programs.
    if (name.empty())
        return fmt::format ("preset {}", index);
    return juce::String::fromUTF8 (name.c_str());
}

void PresetBank::Apply (int index, juce::AudioProcessorValueTreeState& tree)
{
    if (index < 0 || index >= Count())
        return;
    current = index;

    const auto xml = ParseXmlSafely (juce::String::fromUTF8 (entries[(size_t) index].second.c_str()));
    if (xml == nullptr)
        return;
    // Compared directly: hasTagName asserts on a case-only difference.
    if (! xml->getTagName().equalsIgnoreCase (tree.state.getType().toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    // JUCE's tree resets a parameter that the new state does not list to its
    // default; "default" lists none and follows a host's state restore, so an
    // unlisted parameter keeps its current value instead.
    for (const auto& entry : tree.copyState())
        if (entry.hasType ("PARAM") && ! state.getChildWithProperty ("id", entry.getProperty ("id")).isValid())
            state.appendChild (entry.createCopy(), nullptr);
    tree.replaceState (state);
}
} // namespace stillwater
