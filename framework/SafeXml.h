#pragma once
// Parsing of XML that comes from outside (host state, settings, presets, the
// update descriptor). JUCE's parser recurses without end on a self-referencing
// DTD entity and recurses once per nesting level, so a document that declares
// a DTD or nests deeper than any of ours ever does is refused unparsed.
#include <juce_core/juce_core.h>
#include <memory>

namespace stillwater
{
// Deeper than the state, settings, presets or update documents ever nest.
inline constexpr int kMaxXmlDepth = 64;

// False for a document declaring a DTD or nesting elements deeper than kMaxXmlDepth.
bool IsSafeToParse (const juce::String& text);

// The document element, or null for empty, refused, malformed or cut-off text
// (an element or comment left open).
std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text);

// Whether `parsed`, the result of parsing `text`, holds every element and
// attribute of the text's markup. JUCE's parser stops quietly at some
// malformed markup (an unquoted attribute value) and drops what follows.
bool HoldsAllMarkup (const juce::String& text, const juce::XmlElement& parsed);
} // namespace stillwater
