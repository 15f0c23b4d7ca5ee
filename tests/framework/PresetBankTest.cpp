// The preset bank on its own: loading, name splitting and the colour table.
#include "framework/PresetBank.h"
#include "framework/RegularFile.h"
#include "support/Children.h"
#include "support/OddFiles.h"
#include "support/TempHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <unistd.h>

namespace
{
using stillwater::PresetBank;

// Resolves `name` inside the test data folder, whose path is fixed at build time through
// FILIGREE_TEST_DATA_DIR.
juce::File DataFile (const char* name) { return juce::File (FILIGREE_TEST_DATA_DIR).getChildFile (name); }

// Goes two folders up from the test data folder and then into resources/filigree.presets, the
// shipped presets file.
juce::File FactoryFile()
{
    return juce::File (FILIGREE_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile ("resources/filigree.presets");
}

// Checks the state a bank is left in when nothing usable was loaded: one entry named "default"
// with an empty category, and the full colour table. `label` goes with every assertion so a
// failure inside a loop names its case.
void ExpectOnlyDefault (const PresetBank& bank, const std::string& label)
{
    ASSERT_EQ (bank.Count(), 1) << label;
    EXPECT_EQ (bank.entries[0].first, "default") << label;
    EXPECT_EQ (bank.ProgramName (0), "default") << label;
    EXPECT_EQ (bank.categories.size(), 1u) << label;
    EXPECT_EQ (bank.categories[0], "") << label;
    EXPECT_EQ (bank.displayNames[0], "default") << label;
    // The colour table is present whatever the load did; only the entries fall back to "default".
    EXPECT_EQ (bank.categoryColours.size(), 16u) << label;
    EXPECT_EQ (bank.current.load(), 0) << label;
}

// Every entry, name and state, one a line.
std::string EntriesOf (const PresetBank& bank)
{
    // Flattens every entry into one string, name and XML split by a tab, so two banks compare in
    // one assertion and the result can come back from a child process.
    std::string text;
    for (const auto& [name, xml] : bank.entries)
        text += name + "\t" + xml + "\n";
    return text;
}
} // namespace

TEST (PresetBank, SplitsNamesAtTheFirstBracketBlank)
{
    struct row_t
    {
        std::string name, category, displayName;
    };
    // The rows pin the rule: skip the first character, then look for the first "] ". Text before
    // it is the category and text after it is the display name. For "[a] b] c" the first "] "
    // follows "a", so the category is "a" and the display name is "b] c". Without "] " the whole
    // name is the display name and the category is empty, as for "[drive]Hot" and "]".
    const row_t rows[] = {
        { "[bass] Deep One", "bass", "Deep One" },
        { "default", "", "default" },
        { "[x]y] z", "x]y", "z" },
        { "[drive]Hot", "", "[drive]Hot" },
        { "drive Hot", "", "drive Hot" },
        { "[a] b] c", "a", "b] c" },
        { "(synth] Pad", "synth", "Pad" }, // the first character is skipped whatever it is
        { "a] b", "", "b" },
        { "] Foo", " Foo", "Foo" },        // "] " at the very start: all after the first character
        { "[reverb] ", "reverb", "" },
        { "]", "", "]" },
        { "", "", "" },
        { "[pad] Ünïcødé Wärme", "pad", "Ünïcødé Wärme" },
    };
    for (const auto& row : rows)
    {
        // A static call, so no bank is needed; the pair is unpacked into category and display
        // name.
        const auto [category, displayName] = PresetBank::SplitName (row.name);
        EXPECT_EQ (category, row.category) << row.name;
        EXPECT_EQ (displayName, row.displayName) << row.name;
    }
}

TEST (PresetBank, UnusableFilesLeaveOnlyDefault)
{
    // Each case writes its own file name in this folder, so a file left by one case is never read
    // by another.
    const auto folder = filigree::test::MakeUniqueTempFolder ("presets-");

    struct case_t
    {
        const char* label;
        const char* text; // null: no file at all
    };
    // Every case must be refused as a whole. The DTD case declares an entity that refers to
    // itself; the only-default result shows it is neither expanded nor its element kept.
    const case_t cases[] = {
        { "no file", nullptr },
        { "empty file", "" },
        { "not XML", "[bass] Deep One = chorus 42\n" },
        { "unterminated", "<presets><filigree id=\"[a] b\"><PARAM id=\"grit\" value=\"1\"/>" },
        { "root without children", "<?xml version=\"1.0\"?>\n<presets/>" },
        { "DTD", "<?xml version=\"1.0\"?>\n<!DOCTYPE presets [<!ENTITY e \"&e;\">]>\n"
                 "<presets><filigree id=\"[a] b\">&e;</filigree></presets>" },
    };
    // Gives files case0 to case5. For "no file" the name is simply never written.
    int n = 0;
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("case" + juce::String (n++) + ".presets");
        if (c.text != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.text));
        }
        // A fresh bank per case, so entries from one load cannot carry into the next check.
        PresetBank bank;
        bank.Load (file);
        ExpectOnlyDefault (bank, c.label);
    }

    // A folder where the file should be.
    PresetBank bank;
    // A directory passed as the presets file.
    bank.Load (folder);
    ExpectOnlyDefault (bank, "folder");
    folder.deleteRecursively();
}

TEST (PresetBank, OddThingsAtThePresetsPathGiveOnlyDefaultAndLinksLoadAsTheirFile)
{
    using filigree::test::Odd;
    filigree::test::TempHome home;
    // The path the product reads its presets from, inside the temporary home's resource folder.
    const auto presets = home.ResourceFolder().getChildFile ("filigree.presets");

    struct row_t
    {
        std::string name;
        std::optional<Odd> odd; // none: a link to `target`
        juce::File target;
    };
    std::vector<row_t> rows;
    // One row for each odd kind the support code lists, plus two rows whose presets path is a
    // symbolic link.
    for (const auto& odd : filigree::test::OddFiles())
        rows.push_back ({ odd.name, odd.kind, {} });
    rows.push_back ({ "a link to a presets file", std::nullopt, DataFile ("odd.presets") });
    rows.push_back ({ "a link to the factory presets", std::nullopt, FactoryFile() });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Clears whatever the previous row left. For a link, only the link is removed, so the
        // factory file it pointed to stays.
        std::filesystem::remove (presets.getFullPathName().toStdString());
        // For odd rows this bank is never loaded, so the child's bank must list exactly what an
        // unloaded bank lists.
        PresetBank expected;
        if (row.odd)
        {
            ASSERT_TRUE (filigree::test::PlaceOddFile (*row.odd, presets));
        }
        else
        {
            // symlink returns 0 on success. The target is then loaded directly, and more than one
            // entry proves it really holds presets, so a followed link and a refused one give
            // different results.
            ASSERT_EQ (::symlink (row.target.getFullPathName().toRawUTF8(), presets.getFullPathName().toRawUTF8()), 0);
            expected.Load (row.target);
            ASSERT_GT (expected.Count(), 1);
        }

        // In a child: a load that hangs or reads without end fails here.
        const auto loaded = filigree::test::ResultInChild ([&]
        {
            PresetBank bank;
            bank.Load (presets);
            return EntriesOf (bank);
        }, std::chrono::seconds (10));
        // An empty result means the child failed or ran out of time. The fallback text has no tab,
        // so it cannot equal the entries of any bank that has entries.
        EXPECT_EQ (loaded.value_or ("(hung, crashed or ran out of memory)"), EntriesOf (expected));
    }
}

TEST (PresetBank, ThreePresetsFollowDefaultInFileOrder)
{
    PresetBank bank;
    bank.LoadFromText (R"(<?xml version="1.0" encoding="UTF-8"?>
<presets>
  <filigree id="[synth] Zeta"><PARAM id="chorus.mix" value="50"/></filigree>
  <filigree id="[bass] Alpha"><PARAM id="voice.mix" value="20"/></filigree>
  <filigree id="Middle"><PARAM id="phaser.mix" value="30"/></filigree>
</presets>)");
    // Default plus three, kept in file order rather than sorted: "Zeta" comes before "Alpha".
    ASSERT_EQ (bank.Count(), 4);
    const std::vector<std::string> names { "default", "[synth] Zeta", "[bass] Alpha", "Middle" };
    const std::vector<std::string> categories { "", "synth", "bass", "" };
    const std::vector<std::string> displayNames { "default", "Zeta", "Alpha", "Middle" };
    // ProgramName returns the full stored name, bracketed category included, not the display name.
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (bank.entries[i].first, names[i]);
        EXPECT_EQ (bank.ProgramName ((int) i).toStdString(), names[i]);
    }
    EXPECT_EQ (bank.categories, categories);
    EXPECT_EQ (bank.displayNames, displayNames);
    // Indices outside 0 to Count()-1 give an empty name.
    EXPECT_EQ (bank.ProgramName (-1), "");
    EXPECT_EQ (bank.ProgramName (4), "");
}

TEST (PresetBank, StoredStateIsTheElementWithoutItsIdAsADocument)
{
    PresetBank bank;
    // The root here is "p" rather than "presets", and the entry still loads.
    bank.LoadFromText (R"(<p><filigree id="[a] b" extra="kept"><PARAM id="grit" value="7"/></filigree></p>)");
    ASSERT_EQ (bank.Count(), 2);

    // The built-in default state ends its declaration with a bare "\n", while a loaded entry uses
    // "\r\n" (checked below), so text comparisons must not assume one form.
    EXPECT_EQ (bank.entries[0].second, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<filigree/>");

    const auto& xml = bank.entries[1].second;
    // rfind with start position 0 is a starts-with test.
    EXPECT_EQ (xml.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u) << xml;
    // The state is parsed back, so the check covers content and not attribute order or layout.
    auto parsed = juce::parseXML (juce::String::fromUTF8 (xml.c_str()));
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "filigree");
    // The id moves into the entry's name; any other attribute, such as `extra`, stays on the
    // element.
    EXPECT_FALSE (parsed->hasAttribute ("id"));
    EXPECT_EQ (parsed->getStringAttribute ("extra"), "kept");
    ASSERT_EQ (parsed->getNumChildElements(), 1);
    EXPECT_EQ (parsed->getChildElement (0)->getStringAttribute ("id"), "grit");
}

TEST (PresetBank, OddEntriesAreListedWithNonEmptyProgramNames)
{
    PresetBank bank;
    bank.Load (DataFile ("odd.presets"));
    // default, four elements, the stray text, one more element.
    ASSERT_EQ (bank.Count(), 7);
    // Entries 4 and 5 have empty stored names: an element without an id, and the stray text.
    const std::vector<std::string> names { "default", "[bass] Deep One", "[drive]Hot", "drive Hot", "", "", "[x]y] z" };
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ (bank.entries[i].first, names[i]) << i;
    EXPECT_EQ (bank.categories[4], "");
    EXPECT_EQ (bank.displayNames[4], "");
    EXPECT_EQ (bank.categories[6], "x]y");
    // Every program name is non-empty, even for the two empty stored names, and the two names
    // differ from each other.
    for (int i = 0; i < bank.Count(); ++i)
        EXPECT_TRUE (bank.ProgramName (i).isNotEmpty()) << i;
    EXPECT_NE (bank.ProgramName (4), bank.ProgramName (5));
}

TEST (PresetBank, SixteenCategoryColours)
{
    // ARGB values with full alpha, one per category key.
    const std::pair<const char*, juce::uint32> expected[] = {
        { "argh", 0xFFFF7F50 },      { "bass", 0xFF8B4513 },       { "drive", 0xFFDAA520 },
        { "filter", 0xFF1766BE },    { "modulation", 0xFF20BFFA }, { "digital", 0xFFFFD700 },
        { "reverb", 0xFF008080 },    { "reverb-send", 0xFF48A4A4 }, { "delay", 0xFFDAFEFF },
        { "delay-send", 0xFFE4FEFF }, { "drum-real", 0xFFFFE4C4 }, { "drum-elec", 0xFF778899 },
        { "synth", 0xFF4CACA1 },     { "guit-dist", 0xFFCD5C5C },  { "guit-crunch", 0xFFDB7093 },
        { "guit-clean", 0xFFD5D4C3 },
    };
    PresetBank bank;
    // A bank that was never loaded already holds all sixteen colours.
    ASSERT_EQ (bank.categoryColours.size(), 16u);
    for (const auto& [category, argb] : expected)
    {
        const auto it = bank.categoryColours.find (category);
        ASSERT_NE (it, bank.categoryColours.end()) << category;
        EXPECT_EQ (it->second.getARGB(), argb) << category;
    }
}

TEST (PresetBank, FactoryPresetsAreNamedCategorisedAndAudible)
{
    PresetBank bank;
    bank.Load (FactoryFile());
    // One less than Count(), to leave out "default".
    const int presets = bank.Count() - 1;
    EXPECT_GE (presets, 32);
    EXPECT_LE (presets, 48);

    // A preset counts as audible if any of these mix parameters has a value above zero.
    const char* const mixes[] = { "zoomer.mix", "phaser.mix", "voice.mix", "chorus.mix", "reverb.mix" };
    std::set<std::string> categoriesUsed, namesSeen;
    // Starts at 1 to skip "default", whose state has no PARAM children.
    for (int i = 1; i < bank.Count(); ++i)
    {
        const auto& [name, xml] = bank.entries[(size_t) i];
        SCOPED_TRACE (name);
        EXPECT_TRUE (bank.ProgramName (i).isNotEmpty());
        EXPECT_FALSE (bank.displayNames[(size_t) i].empty());
        EXPECT_TRUE (namesSeen.insert (name).second) << "duplicate name";
        // All sixteen colour keys are non-empty, so this also rejects a preset without a category.
        EXPECT_EQ (bank.categoryColours.count (bank.categories[(size_t) i]), 1u);
        categoriesUsed.insert (bank.categories[(size_t) i]);

        auto state = juce::parseXML (juce::String::fromUTF8 (xml.c_str()));
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getTagName(), "filigree");
        std::set<juce::String> ids;
        bool anyMix = false;
        for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            ids.insert (id);
            for (auto* mix : mixes)
                if (id == mix && param->getDoubleAttribute ("value") > 0.0)
                    anyMix = true;
            // A preset must never switch bypass on.
            if (id == "bypass")
            {
                EXPECT_EQ (param->getDoubleAttribute ("value"), 0.0);
            }
        }
        // The set removes repeats, so a repeated id or a missing parameter both drop the count
        // below 23.
        EXPECT_EQ (ids.size(), 23u);
        EXPECT_TRUE (anyMix) << "no effect mixed in";
    }
    EXPECT_EQ (categoriesUsed.size(), 16u);
}

TEST (PresetBank, BuildCopiesTheFactoryFileForInstalling)
{
    // FILIGREE_BINARY_DIR is the build tree; the copy must match the source file's text exactly.
    const auto built = juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/filigree.presets");
    ASSERT_TRUE (built.existsAsFile());
    EXPECT_EQ (built.loadFileAsString(), FactoryFile().loadFileAsString());
}

// A presets file past its cap gives only "default", as any unreadable one,
// and the log names the file and why.
TEST (PresetBank, AFileOverItsCapIsNamedInTheLog)
{
    const auto folder = filigree::test::MakeUniqueTempFolder ("presets-");
    const auto file = folder.getChildFile ("filigree.presets");
    // "<presets>" is 9 bytes and "</presets>" is 10. With cap−18 spaces the total is cap+1, one
    // byte too many.
    const std::string bytes = "<presets>" + std::string ((size_t) stillwater::kPresetsFileCap - 18, ' ') + "</presets>";
    ASSERT_EQ (bytes.size(), stillwater::kPresetsFileCap + 1);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    PresetBank bank;
    // Collects log lines while in scope. It is created just before Load, so the single expected
    // line comes from the load alone.
    filigree::test::ScopedCapture capture;
    bank.Load (file);

    ExpectOnlyDefault (bank, "one byte over the cap");
    ASSERT_EQ (capture.lines.size(), 1);
    EXPECT_TRUE (capture.lines[0].contains (file.getFullPathName()));
    EXPECT_TRUE (capture.lines[0].contains ("larger than"));
    folder.deleteRecursively();
}
