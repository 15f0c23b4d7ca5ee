/*
 * Tests the processor's saved-state block: its byte layout, a complete and byte-identical round
 * trip, how the root tag is matched, and that damaged, random or hostile blocks leave every
 * parameter as it was. Most tests build blocks by hand with Block and ParamsXml, apply them
 * through setStateInformation, and compare the list of normalised values from Values before and
 * after. Each test creates its own FiligreeAudioProcessor, so no state carries from one case to
 * the next.
 */
#include "engine/FiligreeAudioProcessor.h"
#include "engine/Parameters.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
juce::MemoryBlock Save (FiligreeAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Normalised values in the order of getParameters, so two vectors compare parameter by parameter.
std::vector<float> Values (FiligreeAudioProcessor& p)
{
    std::vector<float> v;
    for (auto* parameter : p.getParameters())
        v.push_back (parameter->getValue());
    return v;
}

// Moves every parameter away from its default (switches to on or off).
void Disturb (FiligreeAudioProcessor& p, float normalised)
{
    for (auto* parameter : p.getParameters())
    {
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        // Switches get exactly 0 or 1; this means 0.8 and 0.1 disturb them to opposite states.
        parameter->setValueNotifyingHost (isSwitch ? (normalised > 0.5f ? 1.0f : 0.0f) : normalised);
    }
}

juce::MemoryBlock Block (const juce::String& xml)
{
    // Builds a block in the layout BlockLayout checks: a magic int, the text's UTF-8 byte count,
    // the text, then one zero byte.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    const auto utf8 = xml.toUTF8();
    const auto size = (int) xml.getNumBytesAsUTF8();
    out.writeInt (size);
    out.write (utf8.getAddress(), (size_t) size);
    out.writeByte (0);
    out.flush();
    return block;
}

juce::String ParamsXml (const juce::String& tag, const juce::String& value)
{
    // Same header as a saved block, with one space before the root, and every parameter in
    // kParameterLayout given the same value string.
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag + ">";
    for (const auto& spec : filigree::kParameterLayout)
        xml << "<PARAM id=\"" << spec.id << "\" value=\"" << value << "\"/>";
    return xml + "</" + tag + ">";
}
} // namespace

TEST (StateSaveRestore, BlockLayout)
{
    FiligreeAudioProcessor p;
    const auto block = Save (p);
    const auto* bytes = static_cast<const char*> (block.getData());
    // More than the 9 bytes of framing, so the text is not empty.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    const auto n = juce::ByteOrder::littleEndianInt (bytes + 4);
    // 4 magic bytes, 4 count bytes, n bytes of text and 1 zero byte: a 500-byte text gives a
    // 509-byte block.
    EXPECT_EQ (n + 9, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) n);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <filigree>"));
    EXPECT_FALSE (text.containsChar ('\n'));
    // 10 is the length of "<filigree>", so the first PARAM follows the root tag with nothing
    // between.
    EXPECT_EQ (text.indexOf ("<PARAM "), text.indexOf ("<filigree>") + 10);
}

TEST (StateSaveRestore, RoundTripIsCompleteAndByteIdentical)
{
    FiligreeAudioProcessor p;
    Disturb (p, 0.8f);
    const auto saved = Save (p);
    const auto wanted = Values (p);
    Disturb (p, 0.1f);

    FiligreeAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (Values (other), wanted);
    EXPECT_EQ (Save (other), saved);

    // Host data after the block is never read.
    auto extended = saved;
    extended.append ("JUCEPrivateData garbage", 23);
    // p holds the 0.1 values here, so getting the 0.8 values back shows the count alone bounds
    // what is parsed.
    p.setStateInformation (extended.getData(), (int) extended.getSize());
    EXPECT_EQ (Values (p), wanted);
}

TEST (StateSaveRestore, RootTagMatchesIgnoringCaseOnly)
{
    struct Case
    {
        const char* tag;
        bool applied;
    };
    const Case cases[] = { { "filigree", true }, { "FILIGREE", true }, { "Filigree", true },
                           { "filigre", false }, { "filigreee", false }, { "PARAM", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        FiligreeAudioProcessor p;
        const auto before = Values (p);
        const auto block = Block (ParamsXml (c.tag, "1"));
        p.setStateInformation (block.getData(), (int) block.getSize());
        // With every value set to "1", an applied block always moves at least one value away from
        // the defaults.
        EXPECT_EQ (Values (p) != before, c.applied);
    }
}

TEST (StateSaveRestore, DamagedBlocksChangeNothing)
{
    FiligreeAudioProcessor source;
    Disturb (source, 0.9f);
    const auto good = Save (source);

    FiligreeAudioProcessor p;
    Disturb (p, 0.3f);
    const auto before = Values (p);
    auto expectUnchanged = [&] (const void* data, int size, const std::string& what) {
        p.setStateInformation (data, size);
        EXPECT_EQ (Values (p), before) << what;
    };

    // Every truncation: too short, a cut-off text, or a text missing its close.
    for (int size = 0; size < (int) good.getSize() - 20; size += 7)
        expectUnchanged (good.getData(), size, "truncated to " + std::to_string (size));

    // Any byte of the magic wrong.
    for (int i = 0; i < 4; ++i)
    {
        auto bad = good;
        // Flipping bit 0x20 changes each byte; on the letters it swaps case, so a case-insensitive
        // magic check would fail here.
        static_cast<char*> (bad.getData())[i] ^= 0x20;
        expectUnchanged (bad.getData(), (int) bad.getSize(), "magic byte " + std::to_string (i));
    }

    // A count of 0 or below, or an empty text.
    for (const int count : { 0, -1, std::numeric_limits<int>::min() })
    {
        auto bad = good;
        juce::ByteOrder::littleEndianInt (bad.getData());
        // Writes the count into bytes 4 to 7 least significant byte first; -1 becomes four 0xFF
        // bytes.
        auto* c = static_cast<uint8_t*> (bad.getData()) + 4;
        for (int k = 0; k < 4; ++k)
            c[k] = (uint8_t) ((uint32_t) count >> (8 * k));
        expectUnchanged (bad.getData(), (int) bad.getSize(), "count " + std::to_string (count));
    }
    // A count of 0 followed only by the zero byte: 9 bytes in all.
    const auto empty = Block ("");
    expectUnchanged (empty.getData(), (int) empty.getSize(), "empty text");
    // A null pointer with a nonzero size must be rejected before any read.
    expectUnchanged (nullptr, 100, "null data");

    // Random bytes, with and without the magic in front.
    std::mt19937 rng (11);
    for (int round = 0; round < 200; ++round)
    {
        // Sizes from 0 to 599 bytes, so some blocks are shorter than the 8-byte header.
        juce::MemoryBlock noise ((size_t) (rng() % 600));
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) rng();
        if (round % 2 == 0 && noise.getSize() >= 8)
        {
            noise.copyFrom ("VC2!", 0, 4);
            // The count stays below 1000 but can still exceed the bytes that follow, which tests
            // the length check.
            const uint32_t n = rng() % 1000;
            noise.copyFrom (&n, 4, 4);
        }
        expectUnchanged (noise.getData(), (int) noise.getSize(), "noise round " + std::to_string (round));
    }

    // Hostile texts: an entity bomb, deep nesting, invalid UTF-8 at the end.
    const juce::String hostile[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE filigree [<!ENTITY a \"&a;&a;\">]><filigree><PARAM id=\"level\" value=\"&a;\"/></filigree>",
        "<filigree>" + juce::String::repeatedString ("<PARAM>", 300000),
        "<!DOCTYPE filigree>" + ParamsXml ("filigree", "1").fromFirstOccurrenceOf ("?>", false, false),
    };
    for (const auto& text : hostile)
    {
        const auto block = Block (text);
        expectUnchanged (block.getData(), (int) block.getSize(), text.substring (0, 40).toStdString());
    }
    auto cutUtf8 = Block ("<filigree a=\"x\"/>");
    static_cast<uint8_t*> (cutUtf8.getData())[8 + 16] = 0xF0; // a 4-byte lead where '>' was
    expectUnchanged (cutUtf8.getData(), (int) cutUtf8.getSize(), "cut UTF-8");
}

TEST (StateSaveRestore, NonFiniteValuesBecomeDefaults)
{
    // 1e40 overflows a float and 1e999 overflows a double, so parsing can give inf as well as nan.
    for (const char* value : { "nan", "NaN", "inf", "-inf", "1e999", "1e40", "-1e40" })
    {
        SCOPED_TRACE (value);
        FiligreeAudioProcessor p;
        Disturb (p, 0.7f);
        const auto block = Block (ParamsXml ("filigree", value));
        p.setStateInformation (block.getData(), (int) block.getSize());
        const auto& params = p.getParameters();
        for (size_t i = 0; i < filigree::kParameterLayout.size(); ++i)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
            ASSERT_NE (ranged, nullptr);
            EXPECT_TRUE (std::isfinite (ranged->getValue()));
            // Each rejected value must fall back to its layout default, not keep the disturbed
            // 0.7.
            EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), filigree::kParameterLayout[i].defaultValue)
                << filigree::kParameterLayout[i].id;
        }
        // The raw values must be finite as well as the parameters' own values.
        for (auto* raw : p.raw)
            EXPECT_TRUE (std::isfinite (raw->load()));
    }
}
