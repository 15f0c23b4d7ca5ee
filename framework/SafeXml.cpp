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

// The deepest element nesting, counted the way a parser would open and close
// elements: quoted attribute values, comments, CDATA and instructions skipped.
int MaxDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
        {
            if (! SkipPast (p, "-->"))
                break;
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
        {
            if (! SkipPast (p, "]]>"))
                break;
        }
        else if (*p == '?' || *p == '!')
        {
            if (! SkipPast (p, ">"))
                break;
        }
        else if (*p == '/')
        {
            depth = std::max (0, depth - 1); // a stray close never hides later nesting
            if (! SkipPast (p, ">"))
                break;
        }
        else
        {
            deepest = std::max (deepest, ++depth);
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
                else if (c == '>')
                {
                    if (previous == '/')
                        depth = std::max (0, depth - 1);
                    ++p;
                    break;
                }
                previous = c;
            }
        }
    }
    return deepest;
}
} // namespace

bool IsSafeToParse (const juce::String& text)
{
    return ! DeclaresDtd (text) && MaxDepth (text) <= kMaxXmlDepth;
}

std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text)
{
    if (text.isEmpty() || ! IsSafeToParse (text))
        return nullptr;
    juce::XmlDocument doc (text);
    return doc.getDocumentElement (false);
}
} // namespace stillwater
