#include "framework/SafeXml.h"

namespace stillwater
{
namespace
{
bool DeclaresDtd (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

// Skips to just past `terminator`; false when the text ends first.
bool SkipPast (juce::String::CharPointerType& p, const char* terminator)
{
    const int length = (int) std::strlen (terminator);
    for (; ! p.isEmpty(); ++p)
        if (p.compareUpTo (juce::CharPointer_ASCII (terminator), length) == 0)
        {
            p += length;
            return true;
        }
    return false;
}

struct scan_t
{
    int deepest = 0;
    bool complete = false; // every element and construct closed, one at least
    int elements = 0;
    int attributes = 0; // '=' outside quotes within a tag
};

// Follows the nesting the way a parser opens and closes elements: quoted
// attribute values, comments, CDATA and instructions skipped.
scan_t Scan (const juce::String& text)
{
    scan_t result;
    int depth = 0;
    bool sawElement = false, cutOff = false;
    auto p = text.getCharPointer();
    while (! p.isEmpty() && ! cutOff)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
            cutOff = ! SkipPast (p, "-->");
        else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
            cutOff = ! SkipPast (p, "]]>");
        else if (*p == '?' || *p == '!')
            cutOff = ! SkipPast (p, ">");
        else if (*p == '/')
        {
            depth = std::max (0, depth - 1); // a stray close never hides later nesting
            cutOff = ! SkipPast (p, ">");
        }
        else
        {
            sawElement = true;
            ++result.elements;
            result.deepest = std::max (result.deepest, ++depth);
            cutOff = true;
            juce::juce_wchar quote = 0, previous = 0;
            for (; ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '=')
                    ++result.attributes;
                else if (c == '>')
                {
                    if (previous == '/')
                        depth = std::max (0, depth - 1);
                    ++p;
                    cutOff = false;
                    break;
                }
                previous = c;
            }
        }
    }
    result.complete = sawElement && ! cutOff && depth == 0;
    return result;
}
void CountParsed (const juce::XmlElement& e, int& elements, int& attributes)
{
    if (e.isTextElement())
        return;
    ++elements;
    attributes += e.getNumAttributes();
    for (auto* child : e.getChildIterator())
        CountParsed (*child, elements, attributes);
}
} // namespace

bool HoldsAllMarkup (const juce::String& text, const juce::XmlElement& parsed)
{
    const auto scan = Scan (text);
    int elements = 0, attributes = 0;
    CountParsed (parsed, elements, attributes);
    return elements == scan.elements && attributes == scan.attributes;
}

bool IsSafeToParse (const juce::String& text)
{
    return ! DeclaresDtd (text) && Scan (text).deepest <= kMaxXmlDepth;
}

std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text)
{
    // JUCE's parser accepts a cut-off document ("<root><child") as if it were
    // whole; a truncated state chunk would then reset every parameter.
    if (text.isEmpty() || DeclaresDtd (text))
        return nullptr;
    const auto scan = Scan (text);
    if (scan.deepest > kMaxXmlDepth || ! scan.complete)
        return nullptr;
    juce::XmlDocument doc (text);
    return doc.getDocumentElement (false);
}
} // namespace stillwater
