#include "framework/SafeXml.h"

namespace stillwater
{
std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text)
{
    if (text.isEmpty() || text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;
    juce::XmlDocument doc (text);
    return doc.getDocumentElement (false);
}
} // namespace stillwater
