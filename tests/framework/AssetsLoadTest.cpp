/*
 * Checks how packed image archives load into Assets sets. Covered: the rules that turn entry paths
 * into image names, the decode-thread capacity formula, placeholder lookups, merging, bad or odd
 * archives, and the per-resolution and shared JPEG sets. Helpers encode PNG and JPEG images in
 * memory and write them as zip entries into a per-test temporary folder. SharedSetsReset empties
 * the process-wide sets and removes any decode override, so tests do not see each other's state.
 * Tests that may hang or read without end run their load through ResultInChild with kLoadBound and
 * compare a one-line text summary built by Describe.
 */
#include "framework/Assets.h"
#include "framework/ImageDecode.h"
#include "support/Children.h"
#include "support/OddFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using stillwater::Assets;
using stillwater::Errors;

namespace
{
// Fills a w×h ARGB software image with one colour and returns its PNG bytes; the stream is flushed
// before the block is returned so the encoded bytes are already in it.
juce::MemoryBlock PngOfSize (int w, int h, juce::Colour colour = juce::Colours::red)
{
    juce::Image img (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    img.clear (img.getBounds(), colour);
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    juce::PNGImageFormat().writeImageToStream (img, out);
    out.flush();
    return block;
}

// The image is cleared at creation and never painted, so the JPEG is all black, which is why the
// link row later expects pixel ff000000 for b.
juce::MemoryBlock JpgOfSize (int w, int h)
{
    juce::Image img (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    juce::JPEGImageFormat().writeImageToStream (img, out);
    out.flush();
    return block;
}

// Copies the text without its terminating zero, for entries whose bytes are plainly not an image.
juce::MemoryBlock Bytes (const char* text) { return juce::MemoryBlock (text, strlen (text)); }

// A folder of its own per test, removed afterwards.
struct TempFolder
{
    // Each instance gets its own folder from MakeUniqueTempFolder; the destructor deletes it with
    // everything the test wrote inside.
    juce::File dir = filigree::test::MakeUniqueTempFolder ("assets-test-");
    ~TempFolder() { dir.deleteRecursively(); }
};

using Entry = std::pair<juce::String, juce::MemoryBlock>;

// Writes all entries with time zero and one compression level (9 by default, 0 stores them
// uncompressed); an ASSERT failure here returns from WriteZip only, not from the calling test.
void WriteZip (const juce::File& file, const std::vector<Entry>& entries, int compression = 9)
{
    juce::ZipFile::Builder builder;
    for (const auto& [path, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data, true), compression, path, juce::Time (0));
    // The old file is deleted first so the output stream starts from an empty file rather than
    // writing into an existing archive.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
}

// Empties the process-wide sets so that every test starts as a fresh process.
struct SharedSetsReset
{
    SharedSetsReset() { Clear(); }
    // The destructor also sets an empty decode override, so a lambda that captured a finished
    // test's locals is never called again.
    ~SharedSetsReset() { Clear(); stillwater::detail::SetDecodeOverride ({}); }
    static void Clear()
    {
        stillwater::resolution_assets.clear();
        stillwater::shared_jpg_assets.images.clear();
        stillwater::shared_jpg_assets.names.clear();
    }
};

} // namespace

TEST (AssetsNames, ImageNameComesFromTheLastPathComponent)
{
    const std::pair<const char*, const char*> cases[] = {
        { "S/knobs/big.png", "big" },
        { "Slogo.dark.png", "Slogo.dark" },
        { "Sfoo.PNG", "Sfoo" },
        { "Spng", "" },
        { "S/noextension_png", "" },
        { "S\\win\\dial.png", "dial" },
        { "S/a.b/c", "" },
        { "S/../../evil.png", "evil" },
        { "S/.png", "" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ (stillwater::ImageNameFromPath (path), juce::String (name)) << path;
}

// The prefix must match the start of the path exactly and the suffix the end in any case, with no
// separator needed: S/noextension_png matches suffix png, and an empty prefix matches every path.
TEST (AssetsNames, PrefixIsCaseSensitiveAndSuffixIsNot)
{
    struct Case { const char* path; const char* prefix; const char* suffix; bool match; };
    const Case cases[] = {
        { "S/a.png", "S", "png", true },
        { "S/a.PNG", "S", "png", true },
        { "s/a.png", "S", "png", false },
        { "S/readme.txt", "S", "png", false },
        { "M/a.png", "S", "png", false },
        { "jpg/b.jpg", "jpg", "jpg", true },
        { "jpg/b.JPG", "jpg", "jpg", true },
        { "JPG/b.jpg", "jpg", "jpg", false },
        { "S/noextension_png", "S", "png", true },
        { "anything.png", "", "png", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stillwater::EntryMatches (c.path, c.prefix, c.suffix), c.match) << c.path << " " << c.prefix;
}

// These cases pin DecodeCapacity to cores minus one, clamped to 2..8: 4 cores give 3, 9 give 8,
// and 3 or fewer, including 0 and -1, give 2.
TEST (AssetsCapacity, ClampedCoreCountLessOne)
{
    const std::pair<int, int> cases[] = { { -1, 2 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 3 },
                                          { 8, 7 }, { 9, 8 }, { 16, 8 }, { 128, 8 } };
    for (const auto& [cores, capacity] : cases)
        EXPECT_EQ (stillwater::DecodeCapacity (cores), capacity) << cores;
}

// A default Assets holds a 64×64 ARGB placeholder whose pixels are fully transparent, and GetImage
// hands out a reference to that very object for names it lacks.
TEST (AssetsLookup, PlaceholderStoredImageAndMissingName)
{
    Errors errors;
    Assets set;
    EXPECT_EQ (set.placeholder.getWidth(), 64);
    EXPECT_EQ (set.placeholder.getHeight(), 64);
    EXPECT_EQ (set.placeholder.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (set.placeholder.getPixelAt (10, 10), juce::Colour (0x00000000));

    // An empty set answers with the placeholder and no error.
    EXPECT_TRUE (&set.GetImage ("ui", errors) == &set.placeholder);
    EXPECT_EQ (errors.Get(), 0);

    juce::Image ui (juce::Image::ARGB, 4, 3, true);
    set.images["ui"] = ui;
    EXPECT_TRUE (set.GetImage ("ui", errors) == ui);
    EXPECT_EQ (errors.Get(), 0);

    // Names are exact: another case is a missing name.
    EXPECT_TRUE (&set.GetImage ("UI", errors) == &set.placeholder);
    // A miss in a set that holds images records code 3, unlike the miss in the empty set above.
    EXPECT_EQ (errors.Get(), 3);

    // The pointer form takes nullptr and records nothing; with a pointer, the miss on logo puts
    // code 3 into other.
    Errors other;
    const Assets& readOnly = set;
    EXPECT_TRUE (readOnly.GetImage ("ui", &other) == ui);
    EXPECT_TRUE (&set.GetImage ("logo", nullptr) == &set.placeholder);
    EXPECT_TRUE (&set.GetImage ("logo", &other) == &set.placeholder);
    EXPECT_EQ (other.Get(), 3);
}

// The shared load reads the archive in the folder, fills the S, M and L sets from those prefixes
// and the shared JPEG set from jpg, and calls back once per set; the calls vector shows the order
// as resolutions 0, 1, 2 and then 99 for the JPEG set.
TEST (AssetsLoad, FourSetsFromOneArchiveInCallbackOrder)
{
    SharedSetsReset reset;
    TempFolder tmp;
    WriteZip (tmp.dir.getChildFile ("filigree.pak"),
              { { "S/a.png", PngOfSize (2, 1) }, { "M/a.png", PngOfSize (4, 2) },
                { "L/a.png", PngOfSize (8, 4) }, { "jpg/b.jpg", JpgOfSize (5, 5) } });

    Errors errors;
    std::vector<int> calls;
    {
        const std::lock_guard<std::mutex> lock (stillwater::instance_mutex);
        stillwater::LoadSharedImageSets (tmp.dir, errors, [&] (stillwater::Resolution r, Assets& set)
        {
            calls.push_back (r);
            EXPECT_FALSE (set.images.empty());
        });
    }
    EXPECT_EQ (errors.Get(), 0);
    EXPECT_EQ (calls, (std::vector<int> { 0, 1, 2, 99 }));

    // Widths 2, 4 and 8 are those of the S, M and L entries, so each set must hold its own
    // prefix's image.
    const int widths[] = { 2, 4, 8 };
    for (int r = 0; r < 3; ++r)
    {
        auto& set = stillwater::resolution_assets.at (static_cast<stillwater::Resolution> (r));
        EXPECT_EQ (set.names, (std::vector<std::string> { "a" }));
        EXPECT_EQ (set.GetImage ("a", errors).getWidth(), widths[r]);
    }
    EXPECT_EQ (stillwater::shared_jpg_assets.names, (std::vector<std::string> { "b" }));
    EXPECT_EQ (stillwater::shared_jpg_assets.GetImage ("b", errors).getWidth(), 5);
    EXPECT_EQ (errors.Get(), 0);
}

// In one collection the later of two entries with the same name wins, so knob is 3 wide, not 2.
TEST (AssetsLoad, LaterEntryOfOneNameWinsWithinAndAcrossCollections)
{
    TempFolder tmp;
    const auto zip = tmp.dir.getChildFile ("t.pak");
    const int capacity = stillwater::DecodeCapacity (juce::SystemStats::getNumPhysicalCpus());

    // Same collection.
    WriteZip (zip, { { "S/x/knob.png", PngOfSize (2, 2) }, { "S/y/knob.png", PngOfSize (3, 3) } });
    Errors errors;
    Assets set;
    set.LoadPackedFromFolder (zip, errors, "S", "png");
    EXPECT_EQ (set.names, (std::vector<std::string> { "knob" }));
    EXPECT_EQ (set.GetImage ("knob", errors).getWidth(), 3);

    // Enough other entries between the two that they fall into different collections.
    std::vector<Entry> entries { { "S/knob.png", PngOfSize (5, 5) } };
    // Fillers f0..f(capacity) plus knob give capacity + 2 names, the duplicate knob counted once.
    for (int i = 0; i < capacity + 1; ++i)
        entries.push_back ({ "S/f" + juce::String (i) + ".png", PngOfSize (1, 1) });
    entries.push_back ({ "S/z/knob.png", PngOfSize (7, 7) });
    WriteZip (zip, entries);
    Assets second;
    second.LoadPackedFromFolder (zip, errors, "S", "png");
    // The later 7×7 entry must win even though it sits in another collection than the 5×5 one.
    EXPECT_EQ (second.GetImage ("knob", errors).getWidth(), 7);
    EXPECT_EQ (second.names.size(), static_cast<size_t> (capacity + 2));
    // Names sort as strings, so f10 comes before f2 and knob after every f name.
    EXPECT_TRUE (std::is_sorted (second.names.begin(), second.names.end()));
    EXPECT_EQ (errors.Get(), 0);
}

// Compression 0 stores the entries; the .txt entry is skipped, and the root-level Sfoo.PNG still
// matches prefix S.
TEST (AssetsLoad, SkipsOtherSuffixesAndKeepsOddNames)
{
    TempFolder tmp;
    const auto zip = tmp.dir.getChildFile ("t.pak");
    WriteZip (zip, { { "S/readme.txt", Bytes ("hello") }, { "Sfoo.PNG", PngOfSize (2, 2) },
                     { "S/noextension_png", PngOfSize (3, 3) }, { "M/other.png", PngOfSize (1, 1) } },
              0);
    Errors errors;
    Assets set;
    set.images["kept"] = juce::Image (juce::Image::ARGB, 9, 9, true);
    set.LoadPackedFromFolder (zip, errors, "S", "png");
    // Names are rebuilt from every image in the set, including kept, which was put in before the
    // load; byte order puts the empty name first and Sfoo before kept.
    EXPECT_EQ (set.names, (std::vector<std::string> { "", "Sfoo", "kept" }));
    EXPECT_EQ (set.GetImage ("Sfoo", errors).getWidth(), 2);
    // S/noextension_png matched the suffix but has no .png ending, so its 3-wide image is stored
    // under the empty name.
    EXPECT_EQ (set.GetImage ("", errors).getWidth(), 3);
    EXPECT_EQ (set.GetImage ("kept", errors).getWidth(), 9); // images the archive lacks stay
    EXPECT_EQ (errors.Get(), 0);
}

// The suffix PNG still matches the entry case-insensitively and gives it a name, but because it is
// neither png nor jpg the stored image is 64 pixels wide, the placeholder's size, rather than the
// entry's 2.
TEST (AssetsLoad, SuffixOtherThanPngOrJpgGivesPlaceholderCopies)
{
    TempFolder tmp;
    const auto zip = tmp.dir.getChildFile ("t.pak");
    WriteZip (zip, { { "S/a.PNG", PngOfSize (2, 2) } });
    Errors errors;
    Assets set;
    set.LoadPackedFromFolder (zip, errors, "S", "PNG");
    ASSERT_EQ (set.names, (std::vector<std::string> { "a" }));
    EXPECT_EQ (set.GetImage ("a", errors).getWidth(), 64);
    EXPECT_EQ (errors.Get(), 0);
}

TEST (AssetsLoad, MissingDirectoryOrUnreadableArchiveRecordsCodeTwoAndKeepsTheSet)
{
    TempFolder tmp;
    const auto garbage = tmp.dir.getChildFile ("garbage.pak");
    garbage.replaceWithText ("this is not a zip archive at all");
    const auto empty = tmp.dir.getChildFile ("empty.pak");
    empty.create();
    const auto noEntries = tmp.dir.getChildFile ("none.pak");
    WriteZip (noEntries, {});

    // An empty File, a missing path, a directory, text, a zero-byte file and a zip with no entries
    // each record code 2 and leave the prefilled image and name alone.
    const juce::File archives[] = { juce::File(), tmp.dir.getChildFile ("missing.pak"), tmp.dir, garbage, empty, noEntries };
    for (const auto& archive : archives)
    {
        Errors errors;
        Assets set;
        set.images["kept"] = juce::Image (juce::Image::ARGB, 1, 1, true);
        set.names = { "kept" };
        set.LoadPackedFromFolder (archive, errors, "S", "png");
        EXPECT_EQ (errors.Get(), 2) << archive.getFullPathName();
        EXPECT_EQ (set.images.size(), 1u);
        EXPECT_EQ (set.names, (std::vector<std::string> { "kept" }));
    }
}

// The folder exists but holds no archive: the load records code 2, still calls back for all four
// sets and creates exactly three resolution sets, each empty.
TEST (AssetsLoad, FolderWithoutArchiveMakesThreeEmptySets)
{
    SharedSetsReset reset;
    TempFolder tmp;
    Errors errors;
    int calls = 0;
    stillwater::LoadSharedImageSets (tmp.dir, errors, [&] (stillwater::Resolution, Assets&) { ++calls; });
    EXPECT_EQ (errors.Get(), 2);
    EXPECT_EQ (calls, 4);
    ASSERT_EQ (stillwater::resolution_assets.size(), 3u);
    for (auto& [r, set] : stillwater::resolution_assets)
    {
        auto& image = set.GetImage ("ui", errors);
        // Each empty set answers with its own transparent 64-wide placeholder.
        EXPECT_TRUE (&image == &set.placeholder);
        EXPECT_EQ (image.getWidth(), 64);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
    EXPECT_EQ (errors.Get(), 2); // lookups in empty sets record nothing
}

// A folder that does not exist, and an empty File with an empty callback, record no error, make no
// callback and create no set.
TEST (AssetsLoad, MissingFolderLoadsNothing)
{
    SharedSetsReset reset;
    TempFolder tmp;
    Errors errors;
    int calls = 0;
    stillwater::LoadSharedImageSets (tmp.dir.getChildFile ("nope"), errors, [&] (auto, auto&) { ++calls; });
    stillwater::LoadSharedImageSets (juce::File(), errors, {});
    EXPECT_EQ (errors.Get(), 0);
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (stillwater::resolution_assets.empty());
}

// None of these bytes decode to a valid image, yet the load records no error and still lists all
// six names; good.png shows that valid entries around them still decode.
TEST (AssetsLoad, CorruptImagesBecomeInvalidImagesWithoutError)
{
    TempFolder tmp;
    const auto zip = tmp.dir.getChildFile ("t.pak");

    auto truncated = PngOfSize (16, 16);
    truncated.setSize (truncated.getSize() / 2);

    // A PNG header that claims a million by a million pixels.
    auto huge = PngOfSize (1, 1);
    // A PNG starts with an 8-byte signature and then the IHDR length and type, so width sits at
    // offset 16 and height at 20; both get the big-endian bytes of 1,000,000.
    const uint8_t million[] = { 0x00, 0x0f, 0x42, 0x40 };
    huge.copyFrom (million, 16, 4);
    huge.copyFrom (million, 20, 4);

    // A JPEG frame header claiming 65535 x 65535.
    auto bigJpg = JpgOfSize (8, 8);
    auto* d = static_cast<uint8_t*> (bigJpg.getData());
    // Finds the FF C0 frame marker; after it come a two-byte length and a one-byte precision, so
    // p+5..p+8 are height and width, and the p + 9 bound keeps those writes inside the block.
    for (size_t p = 2; p + 9 < bigJpg.getSize(); ++p)
        if (d[p] == 0xff && d[p + 1] == 0xc0)
        {
            d[p + 5] = d[p + 6] = d[p + 7] = d[p + 8] = 0xff;
            break;
        }

    WriteZip (zip, { { "S/text.png", Bytes ("not an image") }, { "S/half.png", truncated },
                     { "S/huge.png", huge }, { "S/empty.png", {} }, { "S/bigjpg.png", bigJpg },
                     { "S/good.png", PngOfSize (2, 2) } });
    Errors errors;
    Assets set;
    set.LoadPackedFromFolder (zip, errors, "S", "png");
    EXPECT_EQ (errors.Get(), 0);
    ASSERT_EQ (set.names.size(), 6u);
    for (const char* name : { "text", "half", "huge", "empty", "bigjpg" })
        EXPECT_FALSE (set.GetImage (name, errors).isValid()) << name;
    EXPECT_TRUE (set.GetImage ("good", errors).isValid());
    EXPECT_EQ (errors.Get(), 0);
}

namespace
{
// Endless zeros of a given length: a tiny deflated entry that inflates to a lot.
struct ZeroStream : juce::InputStream
{
    explicit ZeroStream (juce::int64 n) : length (n) {}
    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return pos >= length; }
    int read (void* dest, int n) override
    {
        const auto k = static_cast<int> (std::min<juce::int64> (n, length - pos));
        memset (dest, 0, static_cast<size_t> (k));
        pos += k;
        return k;
    }
    juce::int64 getPosition() override { return pos; }
    bool setPosition (juce::int64 p) override { pos = p; return true; }
    juce::int64 length, pos = 0;
};
} // namespace

// An entry inflating to 80 MiB must give an invalid image, and entries with .. or absolute paths
// are read only by their last component without creating any file; /abs/evil2.png lacks prefix S,
// so names are only bomb and evil.
TEST (AssetsLoad, HostileArchivesNeverCrashNorWrite)
{
    TempFolder tmp;
    const auto zip = tmp.dir.getChildFile ("t.pak");

    // A bomb that inflates past the entry limit, and path tricks.
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new ZeroStream (80 * 1024 * 1024), 9, "S/bomb.png", juce::Time (0));
        builder.addEntry (new juce::MemoryInputStream (PngOfSize (2, 2), true), 9, "S/../../../tmp/evil.png", juce::Time (0));
        builder.addEntry (new juce::MemoryInputStream (PngOfSize (2, 2), true), 9, "/abs/evil2.png", juce::Time (0));
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    // Counting every file and folder under tmp before and after shows the load created nothing
    // there.
    const auto before = tmp.dir.findChildFiles (juce::File::findFilesAndDirectories, true).size();
    Errors errors;
    Assets set;
    set.LoadPackedFromFolder (zip, errors, "S", "png");
    EXPECT_EQ (errors.Get(), 0);
    EXPECT_FALSE (set.GetImage ("bomb", errors).isValid());
    EXPECT_TRUE (set.GetImage ("evil", errors).isValid());
    EXPECT_EQ (set.names, (std::vector<std::string> { "bomb", "evil" }));
    EXPECT_EQ (tmp.dir.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    EXPECT_FALSE (juce::File ("/tmp/evil.png").exists());

    // Damaged archives: every byte position overwritten in turn, in the
    // headers and the central directory alike. Each gives code 2 or some
    // images, never a crash.
    WriteZip (zip, { { "S/a.png", PngOfSize (3, 3) }, { "S/b/c.png", PngOfSize (2, 2) } }, 0);
    juce::MemoryBlock good;
    ASSERT_TRUE (zip.loadFileAsData (good));
    const auto damaged = tmp.dir.getChildFile ("damaged.pak");
    // A fixed seed gives the same damaged archives each run; every third byte gets a random value
    // and half the time the next byte becomes FF, with the index clamped to the last byte.
    juce::Random random (42);
    for (size_t p = 0; p < good.getSize(); p += 3)
    {
        auto bytes = good;
        static_cast<uint8_t*> (bytes.getData())[p] = static_cast<uint8_t> (random.nextInt (256));
        if (random.nextBool())
            static_cast<uint8_t*> (bytes.getData())[std::min (p + 1, bytes.getSize() - 1)] = 0xff;
        ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));
        Errors e;
        Assets s;
        s.LoadPackedFromFolder (damaged, e, "S", "png");
        EXPECT_TRUE (e.Get() == 0 || e.Get() == 2);
        // The archive holds two images, so no damage may produce more.
        EXPECT_LE (s.images.size(), 2u);
    }
    // Truncated at every length.
    for (size_t n = 0; n < good.getSize(); n += 7)
    {
        ASSERT_TRUE (damaged.replaceWithData (good.getData(), n));
        Errors e;
        Assets s;
        s.LoadPackedFromFolder (damaged, e, "S", "png");
        EXPECT_TRUE (e.Get() == 0 || e.Get() == 2);
    }
}

// 2 * capacity + 1 entries give more work than capacity slots, so the peak of concurrent decodes
// must reach capacity exactly and never pass it.
TEST (AssetsLoad, DecodesRunAtMostCapacityAtOnce)
{
    TempFolder tmp;
    const auto zip = tmp.dir.getChildFile ("t.pak");
    const int capacity = stillwater::DecodeCapacity (juce::SystemStats::getNumPhysicalCpus());
    std::vector<Entry> entries;
    for (int i = 0; i < 2 * capacity + 1; ++i)
        entries.push_back ({ "S/i" + juce::String (i) + ".png", PngOfSize (1, 1) });
    WriteZip (zip, entries);

    std::atomic<int> running { 0 }, most { 0 };
    // Declared after the counters so its destructor clears the override, which holds references to
    // them, before they are destroyed.
    SharedSetsReset reset;
    stillwater::detail::SetDecodeOverride ([&] (juce::InputStream&)
    {
        const int now = ++running;
        int seen = most.load();
        // compare_exchange_weak reloads seen on failure, so the loop ends once most is at least
        // now.
        while (now > seen && ! most.compare_exchange_weak (seen, now)) {}
        // The 40 ms sleep keeps each decode running long enough for others to start alongside it.
        std::this_thread::sleep_for (std::chrono::milliseconds (40));
        --running;
        return juce::Image (juce::Image::ARGB, 1, 1, true);
    });
    Errors errors;
    Assets set;
    set.LoadPackedFromFolder (zip, errors, "S", "png");
    EXPECT_EQ (set.names.size(), entries.size());
    EXPECT_EQ (most.load(), capacity);
    EXPECT_EQ (running.load(), 0);
}

// Only the second decode to start throws; the load still records code 2 and calls back for all
// four sets.
TEST (AssetsLoad, ThrowingDecodeRecordsCodeTwoAndReleasesTheMutex)
{
    SharedSetsReset reset;
    TempFolder tmp;
    std::vector<Entry> entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back ({ "S/i" + juce::String (i) + ".png", PngOfSize (1, 1) });
    WriteZip (tmp.dir.getChildFile ("filigree.pak"), entries);

    std::atomic<int> started { 0 };
    stillwater::detail::SetDecodeOverride ([&] (juce::InputStream&) -> juce::Image
    {
        if (++started == 2)
            throw std::runtime_error ("decoder failed");
        return juce::Image (juce::Image::ARGB, 1, 1, true);
    });

    Errors errors;
    int calls = 0;
    {
        const std::lock_guard<std::mutex> lock (stillwater::instance_mutex);
        stillwater::LoadSharedImageSets (tmp.dir, errors, [&] (auto, auto&) { ++calls; });
    }
    EXPECT_EQ (errors.Get(), 2);
    EXPECT_EQ (calls, 4);
    // try_lock succeeding shows the mutex was left unlocked after the guard's scope; it is
    // unlocked again at once.
    ASSERT_TRUE (stillwater::instance_mutex.try_lock());
    stillwater::instance_mutex.unlock();
    for (auto& [r, set] : stillwater::resolution_assets)
    {
        // Whatever each set kept, every name has an image and the names stay sorted.
        EXPECT_EQ (set.names.size(), set.images.size());
        EXPECT_TRUE (std::is_sorted (set.names.begin(), set.names.end()));
    }
}

namespace
{
// A load that hangs or reads without end fails its test after this.
constexpr auto kLoadBound = std::chrono::seconds (10);
// Compared in place of a result when ResultInChild returns none, so such a run fails with this
// text in the message.
constexpr const char* kNoResult = "(hung, crashed or ran out of memory)";

// Every image of a set in name order: " name=WxH/ARGB of the top left pixel".
std::string Describe (const Assets& set)
{
    std::string text;
    for (const auto& name : set.names)
    {
        const auto& image = set.images.at (juce::String (name));
        text += " " + name + "=" + std::to_string (image.getWidth()) + "x" + std::to_string (image.getHeight()) + "/"
              + juce::String::toHexString ((int) image.getPixelAt (0, 0).getARGB()).toStdString();
    }
    return text;
}

// The error code and the four shared sets after loading them afresh from `folder`.
std::string LoadSharedSets (const juce::File& folder)
{
    SharedSetsReset::Clear();
    Errors errors;
    {
        const std::lock_guard<std::mutex> lock (stillwater::instance_mutex);
        stillwater::LoadSharedImageSets (folder, errors, {});
    }
    auto& sets = stillwater::resolution_assets;
    return "code " + std::to_string (errors.Get()) + "; S" + Describe (sets[stillwater::kResolutionS])
         + "; M" + Describe (sets[stillwater::kResolutionM]) + "; L" + Describe (sets[stillwater::kResolutionL])
         + "; jpg" + Describe (stillwater::shared_jpg_assets);
}
} // namespace

// Every odd file kind placed at the archive path must give code 2 and four empty sets, while a
// symlink to a valid archive loads that archive's four images.
TEST (AssetsLoad, OddThingsAtTheArchivePathRecordCodeTwoAndALinkLoadsAsItsFile)
{
    using filigree::test::Odd;
    filigree::test::TempHome home;
    const auto pak = home.ResourceFolder().getChildFile ("filigree.pak");
    const auto valid = home.Root().getChildFile ("valid.pak");
    WriteZip (valid, { { "S/a.png", PngOfSize (2, 1, juce::Colours::red) },
                       { "M/a.png", PngOfSize (4, 2, juce::Colour (0xff00ff00)) },
                       { "L/a.png", PngOfSize (8, 4, juce::Colours::blue) },
                       { "jpg/b.jpg", JpgOfSize (5, 5) } });

    struct row_t
    {
        std::string name;
        std::optional<Odd> odd; // none: a link to the valid archive
        std::string expected;
    };
    std::vector<row_t> rows;
    for (const auto& odd : filigree::test::OddFiles())
        rows.push_back ({ odd.name, odd.kind, "code 2; S; M; L; jpg" });
    rows.push_back ({ "a link to a valid archive", std::nullopt,
                      "code 0; S a=2x1/ffff0000; M a=4x2/ff00ff00; L a=8x4/ff0000ff; jpg b=5x5/ff000000" });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // std::filesystem::remove deletes a symlink itself, not its target, so valid.pak survives
        // each row.
        std::filesystem::remove (pak.getFullPathName().toStdString());
        if (row.odd)
        {
            ASSERT_TRUE (filigree::test::PlaceOddFile (*row.odd, pak));
        }
        else
        {
            ASSERT_EQ (::symlink (valid.getFullPathName().toRawUTF8(), pak.getFullPathName().toRawUTF8()), 0);
        }
        const auto loaded = filigree::test::ResultInChild ([&] { return LoadSharedSets (home.ResourceFolder()); }, kLoadBound);
        EXPECT_EQ (loaded.value_or (kNoResult), row.expected);
    }
}

// During the first decode the override renames the archive away and puts a FIFO at its path; the
// last entry, opened after that, must still come from the original archive, and opening the FIFO
// for reading would block until kLoadBound ends the run.
TEST (AssetsLoad, AFifoSwappedInForTheArchiveDuringTheLoadIsNeverOpened)
{
    TempFolder tmp;
    const auto zip = tmp.dir.getChildFile ("t.pak");
    const int capacity = stillwater::DecodeCapacity (juce::SystemStats::getNumPhysicalCpus());
    // More entries than decode at once: the last one is opened after the swap.
    std::vector<Entry> entries;
    std::map<std::string, std::string> images; // in name order, as a set lists them
    for (int i = 0; i <= capacity; ++i)
    {
        const auto name = "f" + std::to_string (i);
        entries.push_back ({ juce::String ("S/" + name + ".png"), PngOfSize (i + 1, 1) });
        images[name] = " " + name + "=" + std::to_string (i + 1) + "x1/ffff0000";
    }
    WriteZip (zip, entries);
    std::string expected = "code 0;";
    for (const auto& [name, image] : images)
        expected += image;

    const auto loaded = filigree::test::ResultInChild ([&]
    {
        const auto path = zip.getFullPathName().toStdString();
        std::atomic<bool> swapped { false };
        stillwater::detail::SetDecodeOverride ([&swapped, path] (juce::InputStream& in)
        {
            // exchange lets only the first decode swap; if rename or mkfifo fails, the throw makes
            // the load record code 2 and the comparison fails.
            if (! swapped.exchange (true)
                && (::rename (path.c_str(), (path + ".moved").c_str()) != 0 || ::mkfifo (path.c_str(), 0644) != 0))
                throw std::runtime_error ("could not put a FIFO in place");
            juce::MemoryBlock data;
            in.readIntoMemoryBlock (data);
            // Decoding the real bytes keeps the widths, so Describe can tell every entry apart.
            return stillwater::DecodeImageData (data.getData(), data.getSize());
        });
        Errors errors;
        Assets set;
        set.LoadPackedFromFolder (zip, errors, "S", "png");
        return "code " + std::to_string (errors.Get()) + ";" + Describe (set);
    }, kLoadBound);
    EXPECT_EQ (loaded.value_or (kNoResult), expected);
}

// Writes value as four little-endian bytes from at; the block must already hold at + 4 bytes.
void PutLittleEndian32 (juce::MemoryBlock& block, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        block[at + i] = (char) ((value >> (8 * i)) & 0xff);
}

// JUCE reads the whole central directory, and the whole file when it finds no
// end record, into memory at once: an archive that would make that read huge
// is broken, and archives JUCE reads in its usual ways still load.
TEST (AssetsLoad, ArchivesWhoseDirectoryReadWouldBeHugeRecordCodeTwo)
{
    TempFolder tmp;
    const auto pak = tmp.dir.getChildFile ("t.pak");
    WriteZip (pak, { { "S/a.png", PngOfSize (2, 1) } });
    juce::MemoryBlock valid;
    ASSERT_TRUE (pak.loadFileAsData (valid));
    // A zip without a comment ends in the 22-byte end-of-central-directory record, whose bytes
    // 16..19 hold the directory's offset from the file start.
    const auto end = valid.getSize() - 22; // the end record, without a comment
    const auto directory = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (valid.getData()) + end + 16);

    // Writes tail so it ends exactly at bytes; the gap before it is never written, so the file can
    // be large without filling the disk.
    const auto sparse = [&] (uint64_t bytes, const juce::MemoryBlock& tail)
    {
        pak.deleteFile();
        juce::FileOutputStream out (pak);
        out.setPosition ((juce::int64) (bytes - tail.getSize()));
        out.write (tail.getData(), tail.getSize());
    };
    // An end record that names a directory at the start of a large file.
    juce::MemoryBlock farRecord (static_cast<const char*> (valid.getData()) + end, 22);
    // With the record at the end of a 100 MiB file, offset 4 makes the directory span almost the
    // whole file.
    PutLittleEndian32 (farRecord, 16, 4);
    // The directory offset pointing just past the header (JUCE corrects it) and
    // a comment after the end record: both still JUCE's own archives.
    auto offByFour = valid;
    PutLittleEndian32 (offByFour, end + 16, (uint32_t) directory + 4);
    auto withComment = valid;
    const char comment[] = "a comment";
    // Byte 20 of the record is the low byte of the comment length; the nine comment bytes are
    // appended after the record.
    static_cast<char*> (withComment.getData())[end + 20] = (char) (sizeof (comment) - 1);
    withComment.append (comment, sizeof (comment) - 1);

    struct row_t
    {
        const char* name;
        std::function<void()> place;
        bool loads;
    };
    // The 3 GiB file ends in one zero byte and has no end record, so finding the directory would
    // mean reading the whole file.
    const row_t rows[] = {
        { "3 GiB of nothing", [&] { sparse (3ull << 30, juce::MemoryBlock (1)); }, false },
        { "a directory 100 MiB long", [&] { sparse (100ull << 20, farRecord); }, false },
        { "the directory offset off by four", [&] { pak.replaceWithData (offByFour.getData(), offByFour.getSize()); }, true },
        { "a comment after the end record", [&] { pak.replaceWithData (withComment.getData(), withComment.getSize()); }, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        row.place();
        const auto loaded = filigree::test::ResultInChild (
            [&]
            {
                Errors errors;
                Assets set;
                set.LoadPackedFromFolder (pak, errors, "S", "png");
                return "code " + std::to_string (errors.Get()) + ", " + std::to_string (set.names.size()) + " images";
            },
            kLoadBound, 1ull << 30);
        // A row that loads gives code 0 and its one image; a refused row gives code 2 and none.
        EXPECT_EQ (loaded.value_or (kNoResult), row.loads ? "code 0, 1 images" : "code 2, 0 images");
    }
}
