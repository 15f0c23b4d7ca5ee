#pragma once
// Parsing of XML that comes from outside (host state, settings, presets, the
// update descriptor). A document that declares a DTD is refused: JUCE's parser
// recurses without end on a self-referencing entity.
#include <juce_core/juce_core.h>
#include <memory>

namespace stillwater
{
std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text);
} // namespace stillwater
