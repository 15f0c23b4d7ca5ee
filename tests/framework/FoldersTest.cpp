/*
 * Checks the data-folder and resource-folder lookups inside a TempHome. DataFolder creates the
 * config base, stillwater and filigree levels one by one. When a level cannot be used it returns
 * an empty File, sets code 5 and logs a line. UsableDataFolder only looks, and ResourceFolder
 * searches the data home and then XDG_DATA_DIRS, setting code 4 when the folder is missing. Since
 * tests run as root, a level is blocked by putting a plain file where a folder belongs.
 */
#include "framework/Folders.h"
#include "framework/Log.h"

#include "support/TempHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using filigree::test::CapturingLogger;
using filigree::test::TempHome;

namespace
{
struct FoldersTest : ::testing::Test
{
    CapturingLogger capture;
    void SetUp() override { stillwater::ForwardingLogger::Instance().Install (&capture); }
    void TearDown() override { stillwater::ForwardingLogger::Instance().Uninstall(); }
};

// Removes whatever is at f, makes sure the parent exists and writes a file there. A later lookup
// then finds a file where it wants a folder.
void ReplaceWithFile (const juce::File& f)
{
    f.deleteRecursively();
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("not a folder");
}
} // namespace

TEST_F (FoldersTest, DataFolderIsCreatedLevelByLevel)
{
    TempHome home;
    stillwater::Errors errors;
    const auto folder = stillwater::DataFolder (errors);
    EXPECT_EQ (folder, home.DataFolder());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (errors.Get(), 0);
    EXPECT_TRUE (capture.lines.isEmpty());
}

TEST_F (FoldersTest, MissingConfigBaseIsCreatedPrivate)
{
    TempHome home;
    home.ConfigBase().deleteRecursively();
    stillwater::Errors errors;
    EXPECT_TRUE (stillwater::DataFolder (errors).isDirectory());
    EXPECT_EQ (errors.Get(), 0);
    struct stat info {};
    ASSERT_EQ (::stat (home.ConfigBase().getFullPathName().toRawUTF8(), &info), 0);
    // Only the permission bits are compared: 0700, owner only.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
}

// Tests run as root, so a folder is made unusable by putting a file in its place.
TEST_F (FoldersTest, UnusableDataFolderLevelsGiveCode5AndTheirMessage)
{
    struct Case
    {
        const char* blocked; // path below the temp root that becomes a file
        const char* message; // with {} for that path
    };
    // One case per level. Blocking the config base gives the special-folder message, and blocking
    // a lower level gives the not-writable one, including its trailing space.
    const Case cases[] = {
        { "config", "Couldn't access special folder {}" },
        { "config/stillwater", "Data folder {} not writable " },
        { "config/stillwater/filigree", "Data folder {} not writable " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blocked);
        TempHome home;
        capture.lines.clear();
        const auto blocked = home.Root().getChildFile (c.blocked);
        ReplaceWithFile (blocked);
        stillwater::Errors errors;
        // An empty File is how the lookup reports that it has no folder.
        EXPECT_EQ (stillwater::DataFolder (errors), juce::File());
        EXPECT_EQ (errors.Get(), 5);
        EXPECT_TRUE (capture.lines.contains (juce::String (c.message).replace ("{}", blocked.getFullPathName())))
            << capture.lines.joinIntoString ("|");
        // The failed lookup leaves the blocking file in place rather than removing it to make
        // room.
        EXPECT_TRUE (blocked.existsAsFile()); // nothing stored is lost
    }
}

// One load looks the data folder up again and again (log, settings, each
// instance, each preparation): a problem is logged once, and again only after
// the folder was usable in between.
TEST_F (FoldersTest, AFolderProblemIsLoggedOnceUntilTheFolderIsUsableAgain)
{
    TempHome home;
    const auto blocked = home.DataFolder();
    const auto line = "Data folder " + blocked.getFullPathName() + " not writable ";
    // Counts exact copies of the line, so an extra line logged for the same folder would show.
    const auto count = [&] { return (int) std::count (capture.lines.begin(), capture.lines.end(), line); };

    ReplaceWithFile (blocked);
    // Each lookup gets a new Errors, so only the lookup's own state can keep the line from
    // repeating.
    for (int lookup = 0; lookup < 5; ++lookup)
    {
        stillwater::Errors errors;
        EXPECT_EQ (stillwater::DataFolder (errors), juce::File());
        EXPECT_EQ (errors.Get(), 5); // every record still gets its code
    }
    EXPECT_EQ (count(), 1) << capture.lines.joinIntoString ("|");

    // With the file gone the lookup creates the folder again. That usable lookup lets the next
    // failure log once more, so the count reaches 2.
    blocked.deleteFile();
    stillwater::Errors errors;
    EXPECT_EQ (stillwater::DataFolder (errors), blocked);
    ReplaceWithFile (blocked);
    EXPECT_EQ (stillwater::DataFolder (errors), juce::File());
    EXPECT_EQ (count(), 2);
}

// The quiet lookup of the file watch: the folder only when every level is
// already usable, with nothing created and nothing logged.
TEST_F (FoldersTest, UsableDataFolderOnlyLooks)
{
    // Each level is blocked in turn after the whole folder was made usable, so the empty result
    // comes from that level alone.
    const char* const blocked[] = { "config", "config/stillwater", "config/stillwater/filigree" };
    for (const auto* path : blocked)
    {
        SCOPED_TRACE (path);
        TempHome home;
        home.DataFolder().createDirectory();
        EXPECT_EQ (stillwater::UsableDataFolder(), home.DataFolder());
        ReplaceWithFile (home.Root().getChildFile (path));
        EXPECT_EQ (stillwater::UsableDataFolder(), juce::File());
    }
    // Without a config base the quiet lookup creates nothing, which exists() confirms, and logs
    // nothing.
    TempHome home;
    home.ConfigBase().deleteRecursively();
    EXPECT_EQ (stillwater::UsableDataFolder(), juce::File());
    EXPECT_FALSE (home.ConfigBase().exists());
    EXPECT_TRUE (capture.lines.isEmpty());
}

TEST_F (FoldersTest, ConfigBaseThatCannotBeCreated)
{
    TempHome home;
    const auto file = home.Root().getChildFile ("plain");
    file.replaceWithText ("x");
    // The config base would lie below a plain file, so it can never be created: code 5.
    setenv ("XDG_CONFIG_HOME", file.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    stillwater::Errors errors;
    EXPECT_EQ (stillwater::DataFolder (errors), juce::File());
    EXPECT_EQ (errors.Get(), 5);
}

TEST_F (FoldersTest, RelativeXdgPathsAreIgnored)
{
    TempHome home;
    // A relative XDG_CONFIG_HOME is skipped, and the base falls back to .config under the home
    // folder.
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (stillwater::ConfigBase(), home.Home().getChildFile (".config"));
}

TEST_F (FoldersTest, ResourceFolderLookup)
{
    {
        TempHome home;
        stillwater::Errors errors;
        EXPECT_EQ (stillwater::ResourceFolder (errors), home.ResourceFolder());
        EXPECT_EQ (errors.Get(), 0);
    }
    {
        // Missing under $XDG_DATA_HOME: the system-wide entries are searched next.
        TempHome home (false);
        const auto system = home.Root().getChildFile ("system");
        system.getChildFile ("stillwater/filigree").createDirectory();
        // The relative entry in XDG_DATA_DIRS is skipped and the absolute one after it is
        // searched.
        setenv ("XDG_DATA_DIRS", ("relative:" + system.getFullPathName()).toRawUTF8(), 1);
        stillwater::Errors errors;
        EXPECT_EQ (stillwater::ResourceFolder (errors), system.getChildFile ("stillwater/filigree"));
        EXPECT_EQ (errors.Get(), 0);
    }
    {
        // Neither the data home nor any system entry holds the folder: code 4.
        TempHome home (false);
        stillwater::Errors errors;
        EXPECT_EQ (stillwater::ResourceFolder (errors), juce::File());
        EXPECT_EQ (errors.Get(), 4);
    }
    {
        TempHome home (false);
        // A file where the resource folder should be counts as missing, with the same code 4.
        ReplaceWithFile (home.ResourceFolder());
        stillwater::Errors errors;
        EXPECT_EQ (stillwater::ResourceFolder (errors), juce::File());
        EXPECT_EQ (errors.Get(), 4);
    }
}
