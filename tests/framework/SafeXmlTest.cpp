/*
 * Runs ParseXmlSafely over a table of inputs, each marked as parsing or not. Ordinary documents
 * pass, as do comments, CDATA and quoted markup that look like tags. Nesting beyond kMaxXmlDepth,
 * any DTD or entity declaration, empty or non-XML text and cut-off documents must all give null.
 */
#include "framework/SafeXml.h"

#include <gtest/gtest.h>

TEST (SafeXml, RefusesDtdsAndDeepNestingButParsesOrdinaryDocuments)
{
    // Two hundred thousand opening tags and then as many closing ones: nesting far beyond
    // kMaxXmlDepth that must still come back null.
    const juce::String deep = juce::String::repeatedString ("<a>", 200000) + juce::String::repeatedString ("</a>", 200000);
    struct Case
    {
        juce::String text;
        bool parses;
    };
    // The depth cases bracket the limit: exactly kMaxXmlDepth nested elements parse, and one more
    // level does not.
    const Case cases[] = {
        { "<?xml version=\"1.0\"?> <filigree><PARAM id=\"x\" value=\"1\"/></filigree>", true },
        { "<r a=\"/>\"><b/><c>text</c><!-- <d><e><f> --><![CDATA[<g><h>]]></r>", true },
        { juce::String::repeatedString ("<a>", stillwater::kMaxXmlDepth) + juce::String::repeatedString ("</a>", stillwater::kMaxXmlDepth), true },
        { juce::String::repeatedString ("<a>", stillwater::kMaxXmlDepth + 1) + juce::String::repeatedString ("</a>", stillwater::kMaxXmlDepth + 1), false },
        { deep, false },
        // Stray closing tags cannot hide the nesting that follows them.
        { "<r>" + juce::String::repeatedString ("</x>", 1000) + juce::String::repeatedString ("<a>", 1000), false },
        // A quoted "/>" is no close.
        { "<r>" + juce::String::repeatedString ("<a b=\"/>\">", 100), false },
        { "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r>&a;</r>", false },
        { "<!doctype r><r/>", false },
        { "<r><!ENTITY a \"x\"></r>", false },
        { "", false },
        { "not xml at all", false },
        // Cut-off documents, which JUCE's parser would take as whole.
        { "<?xml version=\"1.0\"?> <filigree", false },
        { "<filigree><PARAM id=\"a\" value=\"1\"/>", false },
        { "<filigree><PARAM id=\"a\" value=\"1", false },
        { "<filigree><!-- <x/>", false },
        { "<r><unclosed></r", false },
        { "<r/>", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 80).toStdString());
        // Only whether a root comes back is compared. The trace keeps the first 80 characters,
        // since some inputs run to hundreds of thousands.
        EXPECT_EQ (stillwater::ParseXmlSafely (c.text) != nullptr, c.parses);
    }
}
