/*
 * Checks how GlobalSettings loads and saves filigree.xml in the data folder. Reload turns the nine
 * known keys into fields and writes back any keys that are missing, while keeping stored strings
 * and unknown keys as they are. A file it cannot read completely is first moved to
 * filigree.xml.rejected, and a write that would grow the file past kSettingsFileCap is refused.
 * The helpers write PROPERTIES/VALUE XML and read the result back through StoredSettings.
 */
#include "framework/GlobalSettings.h"
#include "framework/Log.h"
#include "framework/RegularFile.h"

#include "support/SettingsOnDisk.h"
#include "support/TempHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

using filigree::test::TempHome;

namespace
{
// The nine keys a load stores. Tests compare the stored count against 9 and check each key by
// name.
const char* const kKeys[] = { "quality", "render_hq", "scaling", "gfx_renderer", "gfx_reduce",
                              "gfx_60fps", "automute", "update_check", "last_version_run" };

juce::File SettingsFile (const TempHome& home) { return home.DataFolder().getChildFile ("filigree.xml"); }

// Builds a PROPERTIES root with one VALUE per pair, holding name and val attributes. If the write
// fails, the ASSERT fails the test but only returns from this helper.
void WriteSettings (const TempHome& home, const std::vector<std::pair<std::string, std::string>>& values)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [key, value] : values)
    {
        auto* v = root.createNewChildElement ("VALUE");
        v->setAttribute ("name", juce::String (key));
        v->setAttribute ("val", juce::String (value));
    }
    home.DataFolder().createDirectory();
    ASSERT_TRUE (root.writeTo (SettingsFile (home)));
}

// Maps each stored name to its val string, so raw text can be compared with the loaded fields.
std::map<std::string, std::string> ReadBack (const TempHome& home)
{
    return filigree::test::StoredSettings (SettingsFile (home));
}

// A copy of the nine fields that outlives the GlobalSettings object, so several loads can be
// compared.
struct Loaded
{
    int quality, scaling, gfx_renderer, last_version_run;
    bool render_hq, gfx_reduce, gfx_60fps, automute, update_check;
};

// Each call builds a new GlobalSettings and reloads from disk, so every Load reads the file as it
// is now. It also writes any missing keys, and expects no error code.
Loaded Load()
{
    stillwater::Errors errors;
    stillwater::GlobalSettings s (&errors);
    s.Reload();
    EXPECT_EQ (errors.Get(), 0);
    return { s.quality, s.scaling, s.gfx_renderer, s.last_version_run, s.render_hq,
             s.gfx_reduce, s.gfx_60fps, s.automute, s.update_check };
}
} // namespace

TEST (GlobalSettings, FirstStartWritesAllNineDefaults)
{
    TempHome home;
    const auto s = Load();
    EXPECT_EQ (s.quality, 0);
    EXPECT_EQ (s.scaling, 0);
    EXPECT_EQ (s.gfx_renderer, 0);
    EXPECT_EQ (s.last_version_run, 0);
    EXPECT_FALSE (s.render_hq);
    EXPECT_FALSE (s.gfx_reduce);
    EXPECT_TRUE (s.gfx_60fps);
    EXPECT_TRUE (s.automute);
    EXPECT_TRUE (s.update_check);
    const auto stored = ReadBack (home);
    // A first start writes all nine keys, with booleans stored as "1" or "0".
    EXPECT_EQ (stored.size(), 9u);
    for (const auto* key : kKeys)
        EXPECT_EQ (stored.count (key), 1u) << key;
    EXPECT_EQ (stored.at ("gfx_60fps"), "1");
    EXPECT_EQ (stored.at ("quality"), "0");
}

TEST (GlobalSettings, StoredValuesAreNormalisedButKept)
{
    struct Case
    {
        const char* key;
        const char* stored;
        int (*field) (const Loaded&);
        int expected;
    };
    // In these cases 7 and -1 are out of range for quality and become 0, and "2abc" is read from
    // its leading digits as 2. Scaling keeps 3 and drops 4. "off" and "" read as false, and "5" as
    // true. The oversized number only has to load as nonzero.
    const Case cases[] = {
        { "quality", "7", [] (const Loaded& l) { return l.quality; }, 0 },
        { "quality", "2", [] (const Loaded& l) { return l.quality; }, 2 },
        { "quality", "2abc", [] (const Loaded& l) { return l.quality; }, 2 },
        { "quality", "-1", [] (const Loaded& l) { return l.quality; }, 0 },
        { "scaling", "3", [] (const Loaded& l) { return l.scaling; }, 3 },
        { "scaling", "4", [] (const Loaded& l) { return l.scaling; }, 0 },
        { "gfx_renderer", "-1", [] (const Loaded& l) { return l.gfx_renderer; }, 0 },
        { "gfx_renderer", "1", [] (const Loaded& l) { return l.gfx_renderer; }, 1 },
        { "automute", "off", [] (const Loaded& l) { return (int) l.automute; }, 0 },
        { "automute", "", [] (const Loaded& l) { return (int) l.automute; }, 0 },
        { "update_check", "0", [] (const Loaded& l) { return (int) l.update_check; }, 0 },
        { "render_hq", "5", [] (const Loaded& l) { return (int) l.render_hq; }, 1 },
        { "last_version_run", "99999999999", [] (const Loaded& l) { return (int) (l.last_version_run != 0); }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.key) + "=" + c.stored);
        TempHome home;
        WriteSettings (home, { { c.key, c.stored } });
        EXPECT_EQ (c.field (Load()), c.expected);
        const auto stored = ReadBack (home);
        // The stored string stays as written even when the field was normalised, and the other
        // eight keys are added beside it.
        EXPECT_EQ (stored.at (c.key), c.stored);
        EXPECT_EQ (stored.size(), 9u);
    }
}

TEST (GlobalSettings, KeysDifferingInCaseCountAsMissing)
{
    TempHome home;
    // Keys are matched with case: QUALITY and Automute stay as unknown entries, so the defaults
    // come in beside them and the count reaches 11.
    WriteSettings (home, { { "QUALITY", "2" }, { "Automute", "0" } });
    const auto s = Load();
    EXPECT_EQ (s.quality, 0);
    EXPECT_TRUE (s.automute);
    const auto stored = ReadBack (home);
    EXPECT_EQ (stored.at ("QUALITY"), "2");
    EXPECT_EQ (stored.at ("Automute"), "0");
    EXPECT_EQ (stored.at ("quality"), "0");
    EXPECT_EQ (stored.size(), 11u);
}

TEST (GlobalSettings, SetAndSaveIsOnDiskAtOnceForTheNextReader)
{
    TempHome home;
    {
        stillwater::SettingsAccess access;
        stillwater::GlobalSettings::FileOptions (access, nullptr);
        // Reading back while the access still exists proves that SetAndSave is on disk at once and
        // not only when the access goes.
        stillwater::GlobalSettings::SetAndSave (access, "quality", 1);
        EXPECT_EQ (ReadBack (home).at ("quality"), "1"); // before the access goes
    }
    EXPECT_EQ (Load().quality, 1);
}

// A file that is not read completely is moved aside (replacing an older one)
// before the defaults are written: the user's bytes survive for support.
TEST (GlobalSettings, UnreadableFilesAreSetAsideBeforeTheDefaultsAreWritten)
{
    const std::string quality2 = "<VALUE name=\"quality\" val=\"2\"/>";
    // Several files hold a readable quality of 2, so a partial read would show up as quality 2
    // instead of the default 0.
    const std::string files[] = {
        "quality=2\nautomute=0\n",                                  // not XML
        "\x01\x02 not xml at all",                                  // not text
        "   \n\t",                                                  // only white space
        "<!-- only a comment -->",
        "<PROPERTIES>" + quality2,                                  // cut off after an element
        "<PROPERTIES><VALUE name=\"quality\" val=\"2\"",            // cut off inside an element
        "<?xml version=\"1.0\"?><PROPERTIES>" + quality2 + "</PROPERT", // cut off in the closing tag
        "<PROPERTIES><VALUE name=quality val=2/></PROPERTIES>",     // JUCE quietly drops unquoted attributes
        "<PROPERTIES version=1>" + quality2 + "</PROPERTIES>",      // ... and then everything after them
        "<PROPERTIES><VALUE val=\"2\"/></PROPERTIES>",                // a value without a name
        "<SETTINGS>" + quality2 + "</SETTINGS>",                    // another root
        "<VALUE name=\"quality\" val=\"2\"/>",                      // a value as the root
        "<PROPERTIES><VALUE name=\"quality\" val=\"2\xff\"/></PROPERTIES>",         // invalid UTF-8
        "<PROPERTIES><VALUE name=\"quality\" val=\"2\"/><!-- \xc3 --></PROPERTIES>", // cut-off sequence
        "<PROPERTIES>" + quality2 + std::string (1, '\0') + "</PROPERTIES>", // a NUL byte
        // A self-referencing entity sends JUCE's parser into endless recursion.
        "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY a \"&a;&a;\">]>"
        "<PROPERTIES><VALUE name=\"quality\" val=\"&a;\"/></PROPERTIES>",
        "<!doctype x><PROPERTIES>" + quality2 + "</PROPERTIES>",
        "<PROPERTIES>" + juce::String::repeatedString ("<a>", 300000).toStdString(), // deep nesting
    };
    for (const auto& bytes : files)
    {
        SCOPED_TRACE (bytes.substr (0, 80));
        TempHome home;
        home.DataFolder().createDirectory();
        const auto rejected = home.DataFolder().getChildFile ("filigree.xml.rejected");
        // An older rejected file is put in place first, to show that the set-aside replaces it.
        ASSERT_TRUE (rejected.replaceWithText ("an older rejected file"));
        ASSERT_TRUE (SettingsFile (home).replaceWithData (bytes.data(), bytes.size()));

        filigree::test::CapturingLogger capture;
        stillwater::ForwardingLogger::Instance().Install (&capture);
        const auto s = Load();
        stillwater::ForwardingLogger::Instance().Uninstall();

        EXPECT_EQ (s.quality, 0);
        EXPECT_TRUE (s.automute);
        juce::MemoryBlock kept;
        ASSERT_TRUE (rejected.loadFileAsData (kept));
        // The rejected file holds the original bytes exactly, NUL and invalid UTF-8 included.
        EXPECT_TRUE (kept.matches (bytes.data(), bytes.size()));
        const auto stored = ReadBack (home);
        EXPECT_EQ (stored.size(), 9u);
        // A missing key compares as "" and fails cleanly, rather than letting at() throw.
        EXPECT_EQ (stored.count ("quality") != 0 ? stored.at ("quality") : "", "0");
        EXPECT_TRUE (capture.lines.contains ("Settings file " + SettingsFile (home).getFullPathName() + " not readable, set aside"))
            << capture.lines.joinIntoString ("|");
    }
}

// A file the settings reader handles (missing keys, odd values, JUCE's own
// leniencies) is read where it is, and an empty file holds nothing to keep.
TEST (GlobalSettings, ReadableAndEmptyFilesAreNeverSetAside)
{
    struct Case
    {
        std::string bytes;
        int quality;
    };
    // Readable cases: a BOM with a declaration, a lower-case root, and stray elements and text. "2
    // and more" reads as 2. A VALUE without val is passed over for the next one, giving 1. A
    // non-digit value reads as 0, and an empty root or an empty file gives defaults.
    const Case cases[] = {
        { "<PROPERTIES><VALUE name=\"quality\" val=\"2\"/></PROPERTIES>", 2 },
        { "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"quality\" val=\"2\"/>\n</PROPERTIES>\n", 2 },
        { "<properties><VALUE name=\"quality\" val=\"2\"/></properties>", 2 },
        { "<PROPERTIES><!-- note --><OTHER a=\"=\"/>text<VALUE name=\"quality\" val=\"2 and more\"/></PROPERTIES>  ", 2 },
        { "<PROPERTIES><VALUE name=\"quality\"/><VALUE name=\"quality\" val=\"1\"/></PROPERTIES>", 1 },
        { "<PROPERTIES><VALUE name=\"quality\" val=\"\xc3\xa9t\xc3\xa9\"/></PROPERTIES>", 0 },
        { "<PROPERTIES/>", 0 },
        { "", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        TempHome home;
        home.DataFolder().createDirectory();
        const auto rejected = home.DataFolder().getChildFile ("filigree.xml.rejected");
        ASSERT_TRUE (rejected.replaceWithText ("an older rejected file"));
        ASSERT_TRUE (SettingsFile (home).replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (Load().quality, c.quality);
        // The older rejected file is untouched, so nothing was set aside.
        EXPECT_EQ (rejected.loadFileAsString(), "an older rejected file");
        EXPECT_EQ (ReadBack (home).size(), 9u);
    }
}

// When the file cannot be moved aside, it is not saved over either; one that
// JUCE's parser would crash on is removed instead.
TEST (GlobalSettings, FileThatCannotBeMovedAsideIsNotSavedOver)
{
    struct Case
    {
        const char* text;
        bool keptInPlace;
    };
    // The truncated file stays exactly as written. The self-referencing entity file is removed
    // instead, and the nine defaults are written in its place.
    const Case cases[] = {
        { "<PROPERTIES><VALUE name=\"quality\" val=\"2\"", true },
        { "<!DOCTYPE PROPERTIES [<!ENTITY a \"&a;&a;\">]><PROPERTIES><VALUE name=\"quality\" val=\"&a;\"/></PROPERTIES>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        TempHome home;
        // A folder in the way of the rejected file, with something in it.
        ASSERT_TRUE (home.DataFolder().getChildFile ("filigree.xml.rejected").createDirectory());
        ASSERT_TRUE (home.DataFolder().getChildFile ("filigree.xml.rejected/x").replaceWithText ("x"));
        ASSERT_TRUE (SettingsFile (home).replaceWithText (c.text));
        EXPECT_EQ (Load().quality, 0);
        if (c.keptInPlace)
            EXPECT_EQ (SettingsFile (home).loadFileAsString(), c.text);
        else
            EXPECT_EQ (ReadBack (home).size(), 9u);
    }
}

TEST (GlobalSettings, NoDataFolderSetsCode5AndStillGivesDefaults)
{
    TempHome home;
    // A file where the stillwater folder belongs leaves no data folder: code 5, and the fields
    // still hold the defaults.
    home.ConfigBase().getChildFile ("stillwater").replaceWithText ("in the way");
    stillwater::Errors errors;
    stillwater::GlobalSettings s (&errors);
    s.Reload();
    EXPECT_EQ (errors.Get(), 5);
    EXPECT_EQ (s.quality, 0);
    EXPECT_TRUE (s.automute);
}

// The settings watch and a load take the same values from one file, so a
// running instance never plays with another quality than the next one loads.
TEST (GlobalSettings, WatchAndLoadReadEveryFileAlike)
{
    // The files use values as element text, a val attribute beside text, and repeated keys: cases
    // where the two readers could diverge.
    const std::string files[] = {
        "<PROPERTIES><VALUE name=\"quality\">1</VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"quality\"> 2 </VALUE><VALUE name=\"automute\">0</VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"scaling\"><x/></VALUE><VALUE name=\"render_hq\">1<x/></VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"quality\" val=\"1\">2</VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"quality\" val=\"2\"/><VALUE name=\"quality\" val=\"1\"/></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"quality\" val=\"2\"/><VALUE name=\"gfx_60fps\" val=\"0\"/>"
        "<VALUE name=\"last_version_run\" val=\"2386\"/></PROPERTIES>",
    };
    for (const auto& bytes : files)
    {
        SCOPED_TRACE (bytes);
        TempHome home;
        home.DataFolder().createDirectory();
        ASSERT_TRUE (SettingsFile (home).replaceWithData (bytes.data(), bytes.size()));
        stillwater::GlobalSettings peeked;
        // gfx_60fps defaults to true, so if Peek skipped that default the comparison with the
        // loaded value would fail.
        peeked.gfx_60fps = false; // so that a default the peek forgets shows
        ASSERT_TRUE (peeked.Peek (SettingsFile (home)));
        const auto loaded = Load();
        EXPECT_EQ (peeked.quality, loaded.quality);
        EXPECT_EQ (peeked.scaling, loaded.scaling);
        EXPECT_EQ (peeked.gfx_renderer, loaded.gfx_renderer);
        EXPECT_EQ (peeked.last_version_run, loaded.last_version_run);
        EXPECT_EQ (peeked.render_hq, loaded.render_hq);
        EXPECT_EQ (peeked.gfx_reduce, loaded.gfx_reduce);
        EXPECT_EQ (peeked.gfx_60fps, loaded.gfx_60fps);
        EXPECT_EQ (peeked.automute, loaded.automute);
        EXPECT_EQ (peeked.update_check, loaded.update_check);
    }
    // The first file as a user would mean it.
    TempHome home;
    home.DataFolder().createDirectory();
    ASSERT_TRUE (SettingsFile (home).replaceWithText (files[0]));
    // A value written as element text is read as the user meant it, giving quality 1.
    EXPECT_EQ (Load().quality, 1);
}

// A file within the read cap that the missing keys would push past it: the
// write is refused (said once in the log) and the file kept as it is, so the
// user's values survive every later load instead of being set aside.
TEST (GlobalSettings, AWriteNeverPushesTheFilePastTheReadCap)
{
    TempHome home;
    home.DataFolder().createDirectory();
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                             "  <VALUE name=\"update_check\" val=\"0\"/>\n  <VALUE name=\"quality\" val=\"2\"/>\n"
                             "  <VALUE name=\"notes\" val=\"";
    const std::string tail = "\"/>\n</PROPERTIES>\n";
    const auto cap = (size_t) stillwater::kSettingsFileCap;
    // The padding makes the file exactly the cap. It still holds the stored values, but adding any
    // of the missing keys would take it over.
    const auto bytes = head + std::string (cap - head.size() - tail.size(), 'n') + tail;
    ASSERT_EQ (bytes.size(), cap);
    ASSERT_TRUE (SettingsFile (home).replaceWithData (bytes.data(), bytes.size()));

    filigree::test::ScopedCapture capture;
    // Two loads in a row: the refusal must hold on both, and the log must get a single line for
    // the two of them.
    const auto first = Load(), second = Load();

    for (const auto& loaded : { first, second })
    {
        EXPECT_FALSE (loaded.update_check);
        EXPECT_EQ (loaded.quality, 2);
        EXPECT_TRUE (loaded.automute); // a missing key still takes its default
    }
    // The file was read in full, so it is not set aside either.
    EXPECT_FALSE (home.DataFolder().getChildFile ("filigree.xml.rejected").exists());
    juce::MemoryBlock now;
    ASSERT_TRUE (SettingsFile (home).loadFileAsData (now));
    // The file is still the same bytes, and the same size, as before the two loads.
    EXPECT_TRUE (now.getSize() == bytes.size() && std::memcmp (now.getData(), bytes.data(), bytes.size()) == 0);
    ASSERT_EQ (capture.lines.size(), 1) << capture.lines.joinIntoString ("\n");
    EXPECT_TRUE (capture.lines[0].contains (SettingsFile (home).getFullPathName()));
}
