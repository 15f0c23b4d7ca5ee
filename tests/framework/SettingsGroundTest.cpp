// The settings file where the ground is not what it seems: odd things at its
// path, several host processes starting at once on one damaged file, and the
// number of writes one load makes.
#include "framework/FolderLock.h"
#include "framework/GlobalSettings.h"
#include "framework/Log.h"

#include "support/Children.h"
#include "support/ForkTogether.h"
#include "support/OddFiles.h"
#include "support/SettingsOnDisk.h"
#include "support/HeldLock.h"
#include "support/Seconds.h"
#include "support/TempHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using filigree::test::Odd;
using filigree::test::TempHome;

namespace
{
using namespace std::chrono_literals;

juce::File SettingsFile (const TempHome& home) { return home.DataFolder().getChildFile ("filigree.xml"); }
juce::File Rejected (const TempHome& home) { return home.DataFolder().getChildFile ("filigree.xml.rejected"); }

std::map<std::string, std::string> ReadBack (const TempHome& home)
{
    return filigree::test::StoredSettings (SettingsFile (home));
}

struct entry_t
{
    bool exists = false;
    mode_t type = 0;
    std::string linkTarget;
};

entry_t EntryAt (const juce::File& f)
{
    entry_t e;
    struct stat st {};
    const auto path = f.getFullPathName().toStdString();
    if (::lstat (path.c_str(), &st) != 0)
        return e;
    e.exists = true;
    e.type = st.st_mode & S_IFMT;
    if (S_ISLNK (st.st_mode))
    {
        char target[PATH_MAX] {};
        const auto n = ::readlink (path.c_str(), target, sizeof (target) - 1);
        e.linkTarget.assign (target, n > 0 ? (size_t) n : 0);
    }
    return e;
}

// The log lines of a load run in a forked child, so that a load that hangs
// or reads without end fails the test instead of holding the run; nothing
// when it did.
std::optional<std::string> LoadInChildAndKeepItsLog()
{
    return filigree::test::ResultInChild (
        []
        {
            filigree::test::ScopedCapture capture;
            stillwater::Errors errors;
            stillwater::GlobalSettings settings (&errors);
            settings.Reload();
            return capture.lines.joinIntoString ("\n").toStdString();
        },
        20s, 1ull << 30);
}
} // namespace

// Whatever stands where the settings file belongs is judged quickly and kept
// aside as it is (a link moved, never its target), and the defaults take its place.
TEST (SettingsGround, OddThingsAtTheSettingsPathAreKeptAsideQuickly)
{
    for (const auto& odd : filigree::test::OddFiles())
    {
        SCOPED_TRACE (odd.name);
        TempHome home;
        home.DataFolder().createDirectory();
        ASSERT_TRUE (Rejected (home).replaceWithText ("an older rejected file"));
        ASSERT_TRUE (filigree::test::PlaceOddFile (odd.kind, SettingsFile (home)));
        const auto before = EntryAt (SettingsFile (home));

        const auto start = std::chrono::steady_clock::now();
        const auto log = LoadInChildAndKeepItsLog();
        ASSERT_TRUE (log.has_value()) << "the load hung, failed or ran out of memory";
        EXPECT_LT (std::chrono::steady_clock::now() - start, 5s);
        const auto& lines = *log;

        const auto kept = EntryAt (Rejected (home));
        EXPECT_TRUE (kept.exists);
        EXPECT_EQ (kept.type, before.type);
        EXPECT_EQ (kept.linkTarget, before.linkTarget);
        if (odd.kind == Odd::sparseHuge)
        {
            EXPECT_EQ (Rejected (home).getSize(), (juce::int64) filigree::test::kSparseHugeBytes);
        }
        EXPECT_FALSE (juce::File (SettingsFile (home).getFullPathName() + ".nowhere").exists());
        EXPECT_EQ (ReadBack (home).size(), 9u);
        EXPECT_NE (lines.find ("Settings file " + SettingsFile (home).getFullPathName().toStdString() + " not readable, set aside"),
                   std::string::npos)
            << lines;
    }
}

// A link to a readable settings file is read where it points.
TEST (SettingsGround, LinkToAReadableFileIsRead)
{
    TempHome home;
    home.DataFolder().createDirectory();
    const auto target = home.Root().getChildFile ("elsewhere.xml");
    ASSERT_TRUE (target.replaceWithText ("<PROPERTIES><VALUE name=\"quality\" val=\"2\"/></PROPERTIES>"));
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), SettingsFile (home).getFullPathName().toRawUTF8()), 0);
    stillwater::Errors errors;
    stillwater::GlobalSettings settings (&errors);
    settings.Reload();
    EXPECT_EQ (settings.quality, 2);
    EXPECT_FALSE (Rejected (home).exists());
    EXPECT_EQ (ReadBack (home).at ("quality"), "2");
}

// Nine missing keys are one write, a complete file none: the fewer writes,
// the narrower the window in which another process can meet a half-done change.
TEST (SettingsGround, OneLoadWritesTheFileAtMostOnce)
{
    struct Case
    {
        const char* name;
        std::string bytes; // empty: no file at all
        int writes;
    };
    const std::string complete = "<PROPERTIES><VALUE name=\"quality\" val=\"0\"/><VALUE name=\"scaling\" val=\"0\"/>"
                                 "<VALUE name=\"gfx_renderer\" val=\"0\"/><VALUE name=\"last_version_run\" val=\"0\"/>"
                                 "<VALUE name=\"render_hq\" val=\"0\"/><VALUE name=\"gfx_reduce\" val=\"0\"/>"
                                 "<VALUE name=\"gfx_60fps\" val=\"1\"/><VALUE name=\"automute\" val=\"1\"/>"
                                 "<VALUE name=\"update_check\" val=\"1\"/></PROPERTIES>";
    const Case cases[] = {
        { "no file", "", 1 },
        { "one key", "<PROPERTIES><VALUE name=\"quality\" val=\"2\"/></PROPERTIES>", 1 },
        { "damaged", "<PROPERTIES><VALUE", 1 },
        { "complete", complete, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        home.DataFolder().createDirectory();
        if (! c.bytes.empty())
        {
            ASSERT_TRUE (SettingsFile (home).replaceWithData (c.bytes.data(), c.bytes.size()));
        }

        // Every save lands by renaming a finished file onto the settings file.
        const int watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE (watch, 0);
        ASSERT_GE (::inotify_add_watch (watch, home.DataFolder().getFullPathName().toRawUTF8(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
        stillwater::Errors errors;
        stillwater::GlobalSettings settings (&errors);
        settings.Reload();

        int writes = 0;
        alignas (inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read (watch, buffer, sizeof (buffer))) > 0;)
            for (ssize_t at = 0; at < n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                const bool ours = event->len > 0 && std::string (event->name) == "filigree.xml";
                const bool direct = (event->mask & IN_CLOSE_WRITE) != 0; // written in place
                writes += ours && ((event->mask & IN_MOVED_TO) != 0 || direct) ? 1 : 0;
                at += (ssize_t) sizeof (inotify_event) + event->len;
            }
        ::close (watch);
        EXPECT_EQ (writes, c.writes);
        EXPECT_EQ (ReadBack (home).size(), 9u);
    }
}

// Eight host processes starting at the same moment on one home with a damaged
// settings file: whichever of them judges the file, the damaged bytes end up
// in the rejected file, whole, and the settings file holds the defaults.
TEST (SettingsGround, ProcessesStartingTogetherKeepTheDamagedFile)
{
    constexpr int kProcesses = 8;
    constexpr int kRounds = 40;
    TempHome home;
    home.DataFolder().createDirectory();
    int lost = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        const std::string damaged = "<PROPERTIES><VALUE name=\"quality\" val=\"" + std::to_string (round) + "\"";
        ASSERT_TRUE (SettingsFile (home).replaceWithData (damaged.data(), damaged.size()));

        const auto children = filigree::test::ForkTogether (kProcesses, [] (int) {
            stillwater::Errors errors;
            stillwater::GlobalSettings settings (&errors);
            settings.Reload();
        });
        ASSERT_EQ ((int) children.size(), kProcesses);
        ASSERT_TRUE (filigree::test::AllExitCleanly (children, 20s)) << "a child hung or failed";
        lost += Rejected (home).loadFileAsString().toStdString() == damaged ? 0 : 1;
        EXPECT_EQ (ReadBack (home).size(), 9u) << "round " << round;
    }
    EXPECT_EQ (lost, 0) << "of " << kRounds << " rounds";
}

// A process stuck while holding the settings folder's lock costs each other
// process one wait: later accesses try once and go on without it, until one
// gets the lock at once again, and from then on they wait as before.
TEST (SettingsGround, AStuckPeerCostsOneWaitNotOnePerAccess)
{
    using filigree::test::SecondsOf;
    TempHome home;
    home.DataFolder().createDirectory();
    const auto load = [] {
        stillwater::GlobalSettings settings;
        settings.Reload();
    };

    load(); // whatever an earlier test left, the lock is had at once here
    {
        const filigree::test::HeldLock peer (home.DataFolder(), LOCK_EX);
        ASSERT_TRUE (peer.Held());
        const double waits[] = { SecondsOf (load), SecondsOf (load), SecondsOf (load) };
        EXPECT_GE (waits[0], stillwater::FolderLock::kWaitMs / 1000.0 * 0.95);
        EXPECT_LT (waits[1], 0.5);
        EXPECT_LT (waits[2], 0.5);
        EXPECT_EQ (ReadBack (home).size(), 9u); // the access went on without the lock
    }

    load();
    filigree::test::HeldLock peer (home.DataFolder(), LOCK_EX);
    ASSERT_TRUE (peer.Held());
    stillwater::FolderLock lock;
    bool had = true;
    EXPECT_GE (SecondsOf ([&] { had = lock.Take (home.DataFolder(), 300); }), 0.28);
    EXPECT_FALSE (had);
    peer.Release();
    EXPECT_TRUE (lock.Take (home.DataFolder(), 0));
}
