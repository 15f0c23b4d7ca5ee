#pragma once
// The settings file as stored, read back the plain way a support person would.
#include <juce_core/juce_core.h>
#include <map>
#include <string>

namespace filigree::test
{
// name -> val of every VALUE; empty when the file is not a readable document.
inline std::map<std::string, std::string> StoredSettings (const juce::File& file)
{
    std::map<std::string, std::string> out;
    if (auto xml = juce::parseXML (file))
        for (auto* v : xml->getChildWithTagNameIterator ("VALUE"))
            out[v->getStringAttribute ("name").toStdString()] = v->getStringAttribute ("val").toStdString();
    return out;
}
} // namespace filigree::test
