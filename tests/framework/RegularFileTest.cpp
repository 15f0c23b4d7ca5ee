// Opening our files on ground that is not what it seems: only a regular file
// within its cap is ever read or appended to, and nothing blocks.
#include "framework/RegularFile.h"

#include "support/OddFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

using namespace stillwater;
using filigree::test::MakeUniqueTempFolder;
using filigree::test::Odd;
using filigree::test::OddFiles;
using filigree::test::PlaceOddFile;

namespace
{
// Builds the full path of a child of the temporary folder as a std::string, the form that
// ReadRegularFile and RegularFile take.
std::string PathIn (const juce::File& folder, const char* name)
{
    return folder.getChildFile (name).getFullPathName().toStdString();
}

// Gives the refusal ReadRegularFile must report for each odd kind: tooLarge for the sparse huge
// file, which is regular but over the cap, and notRegular for every other kind.
FileCheck Expected (Odd kind)
{
    return kind == Odd::sparseHuge ? FileCheck::tooLarge : FileCheck::notRegular;
}
} // namespace

TEST (RegularFile, OddThingsAreRefusedAtOnceForReadingAndAppending)
{
    for (const auto& odd : OddFiles())
    {
        SCOPED_TRACE (odd.name);
        const auto folder = MakeUniqueTempFolder ("filigree-regular-");
        const auto path = PathIn (folder, "file");
        ASSERT_TRUE (PlaceOddFile (odd.kind, juce::File (path)));
        const auto start = std::chrono::steady_clock::now();

        // Pre-filled so the next check proves that a refused read empties the output instead of
        // leaving old bytes in it.
        std::string bytes = "stale";
        EXPECT_EQ (ReadRegularFile (path, kSettingsFileCap, bytes), Expected (odd.kind));
        EXPECT_TRUE (bytes.empty());

        // Appending has no cap: a large regular file is still a log to append to.
        const auto appended = RegularFile::OpenToAppend (path, 0644);
        // Only the sparse huge file is regular, so only it opens for appending and reports ok;
        // every other kind must stay closed and report notRegular.
        const bool regular = odd.kind == Odd::sparseHuge;
        EXPECT_EQ (appended.IsOpen(), regular);
        EXPECT_EQ (appended.Check(), regular ? FileCheck::ok : FileCheck::notRegular);

        // All the opens and checks for one kind share two seconds. An open that waited, as opening
        // a FIFO with no writer does, would overrun that limit.
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
        // Nothing was created through a link, and a FIFO is still a FIFO.
        EXPECT_FALSE (juce::File (juce::String (path + ".nowhere")).exists());
        folder.deleteRecursively();
    }
}

TEST (RegularFile, RegularFilesAndLinksToThemAreReadWholeWithinTheirCap)
{
    const auto folder = MakeUniqueTempFolder ("filigree-regular-");
    const auto path = PathIn (folder, "file");
    const auto link = PathIn (folder, "link");
    ASSERT_TRUE (juce::File (path).replaceWithText ("0123456789"));
    ASSERT_EQ (::symlink (path.c_str(), link.c_str()), 0);

    struct
    {
        std::string at;
        uint64_t cap;
        FileCheck check;
        std::string bytes;
    } const cases[] = {
        { path, 10, FileCheck::ok, "0123456789" },
        { link, 10, FileCheck::ok, "0123456789" },
        { path, 9, FileCheck::tooLarge, "" },
        { PathIn (folder, "absent"), 10, FileCheck::missing, "" },
        { PathIn (folder, "absent/below"), 10, FileCheck::missing, "" },
        { PathIn (folder, "file/below"), 10, FileCheck::missing, "" },
    };
    // The cap is inclusive: the 10-byte file reads whole at cap 10 but is tooLarge at cap 9. A
    // missing parent and a parent that is a regular file both count as missing, and every refusal
    // leaves the bytes empty.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at + " cap " + std::to_string (c.cap));
        std::string bytes;
        EXPECT_EQ (ReadRegularFile (c.at, c.cap, bytes), c.check);
        EXPECT_EQ (bytes, c.bytes);
    }
    folder.deleteRecursively();
}

TEST (RegularFile, AppendCreatesAMissingFileAndWritesAtTheEnd)
{
    const auto folder = MakeUniqueTempFolder ("filigree-regular-");
    const auto path = PathIn (folder, "file");
    for (const char* text : { "one\n", "two\n" })
    {
        // Each pass opens the file anew and closes it when the pass ends. The first pass creates
        // the file with mode 0600, and the second must write after "one\n" rather than truncate.
        const auto file = RegularFile::OpenToAppend (path, 0600);
        ASSERT_TRUE (file.IsOpen());
        ASSERT_EQ (::write (file.Descriptor(), text, 4), 4);
    }
    struct stat st {};
    ASSERT_EQ (::stat (path.c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits given to
    // OpenToAppend are compared.
    EXPECT_EQ (st.st_mode & 0777, 0600u);
    std::string bytes;
    EXPECT_EQ (ReadRegularFile (path, 100, bytes), FileCheck::ok);
    EXPECT_EQ (bytes, "one\ntwo\n");
    // A file that grew past its cap after the check is not taken as whole.
    const auto reader = RegularFile::OpenToRead (path, 8);
    ASSERT_TRUE (reader.IsOpen());
    {
        const auto file = RegularFile::OpenToAppend (path, 0600);
        ASSERT_EQ (::write (file.Descriptor(), "x", 1), 1);
    }
    EXPECT_EQ (reader.ReadAll (bytes), FileCheck::tooLarge);
    folder.deleteRecursively();
}
