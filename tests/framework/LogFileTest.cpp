// The log file shared by every instance: the trim and banner of a new
// instance ordered with every line, the trim done in place as JUCE's rule
// has it, and lines logged while no log file is installed kept for the next one.
#include "framework/Log.h"

#include "support/LogLines.h"
#include "support/HeldLock.h"
#include "support/Seconds.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <fmt/format.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using filigree::test::IsBannerLine;
using filigree::test::LineOf;
using filigree::test::LinesOf;
using filigree::test::HeldLock;
using filigree::test::MakeUniqueTempFolder;
using filigree::test::SecondsOf;
using stillwater::ForwardingLogger;

// New instances open the file (trim, banner) while others log: whatever the
// trim keeps is whole lines, and nothing logged after it goes missing.
TEST (LogFile, TrimAndBannerOfNewInstancesNeverCutOrDropALine)
{
    constexpr int kLines = 3000;
    const auto folder = MakeUniqueTempFolder ("filigree-log-");
    const auto file = folder.getChildFile ("filigree.log");
    const auto log = ForwardingLogger::Instance().Open (file);
    ForwardingLogger::Instance().Install (log.get());

    std::atomic<bool> go { false };
    std::atomic<int> writing { 2 };
    std::atomic<int> opened { 0 };
    auto writer = [&] (int w) {
        while (! go.load())
            std::this_thread::yield();
        for (int i = 0; i < kLines; ++i)
            stillwater::Log (LineOf (w, i));
        --writing;
    };
    std::thread a (writer, 0), b (writer, 1);
    std::thread opener ([&] {
        while (! go.load())
            std::this_thread::yield();
        while (writing.load() > 0)
        {
            ForwardingLogger::Instance().Open (file);
            ++opened;
        }
    });
    go = true;
    a.join();
    b.join();
    opener.join();
    ForwardingLogger::Instance().Uninstall();
    ASSERT_GT (opened.load(), 0);

    // Each writer's lines in the file run on without a gap to its last one
    // (all of them may have been trimmed away).
    int next[2] = { -1, -1 };
    auto lines = LinesOf (file);
    ASSERT_FALSE (lines.empty());
    if (lines.front().rfind ("\n", 0) == 0) // the trim may start between a line's two end bytes
        lines.front().erase (0, 1);
    for (const auto& line : lines)
    {
        if (IsBannerLine (line))
            continue;
        int w = -1, i = -1;
        ASSERT_EQ (std::sscanf (line.c_str(), "writer %d line %d", &w, &i), 2) << line;
        ASSERT_TRUE (w == 0 || w == 1) << line;
        ASSERT_EQ (line, LineOf (w, i));
        if (next[w] >= 0)
        {
            ASSERT_EQ (i, next[w]) << "writer " << w;
        }
        next[w] = i + 1;
    }
    EXPECT_TRUE (next[0] == kLines || next[0] == -1);
    EXPECT_TRUE (next[1] == kLines || next[1] == -1);
    EXPECT_NE (next[0] + next[1], -2);
    folder.deleteRecursively();
}

TEST (LogFile, LinesWithoutALogFileGoToStandardErrorAndTheLatestReachTheNextOne)
{
    const auto folder = MakeUniqueTempFolder ("filigree-log-");
    {
        // Whatever earlier tests left kept goes elsewhere.
        const auto drain = ForwardingLogger::Instance().Open (folder.getChildFile ("drain.log"));
        ForwardingLogger::Instance().InstallLogFile (drain.get());
        ForwardingLogger::Instance().Uninstall();
    }
    constexpr int kLogged = 200;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < kLogged; ++i)
        stillwater::Log (fmt::format ("early line {}.", i));
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (err.find ("early line 0."), std::string::npos);
    EXPECT_NE (err.find ("early line 199."), std::string::npos);

    const auto file = folder.getChildFile ("filigree.log");
    const auto log = ForwardingLogger::Instance().Open (file);
    ForwardingLogger::Instance().InstallLogFile (log.get());
    stillwater::Log ("after install");
    ForwardingLogger::Instance().Uninstall();

    const auto lines = LinesOf (file);
    std::vector<std::string> early;
    for (const auto& line : lines)
        if (line.rfind ("early line ", 0) == 0)
            early.push_back (line);
    ASSERT_EQ (early.size(), ForwardingLogger::kKeptLines);
    EXPECT_EQ (early.front(), fmt::format ("early line {}.", kLogged - (int) ForwardingLogger::kKeptLines));
    EXPECT_EQ (early.back(), "early line 199.");
    EXPECT_EQ (lines.back(), "after install");
    folder.deleteRecursively();
}

// Opening a long log keeps what JUCE's file logger kept (its last kTrimBytes
// from the first line break in them; all of it when a NUL byte or the end
// comes first), but in the same file: a process that appends to it meanwhile
// writes to the file that stays, not to one about to be replaced. A process
// that hangs holding the file's lock holds up a trim or a line only so long.
TEST (LogFile, OpeningTrimsInPlaceAndKeepsWhatJucesTrimKept)
{
    constexpr size_t kTrim = (size_t) ForwardingLogger::kTrimBytes;
    std::string lfLines, crlfLines;
    for (int i = 0; lfLines.size() < 200000; ++i)
        lfLines += fmt::format ("old line {}\n", i);
    for (int i = 0; crlfLines.size() < 200000; ++i)
        crlfLines += fmt::format ("old line {}\r\n", i);
    auto nulAtTheCut = lfLines;
    nulAtTheCut[nulAtTheCut.size() - kTrim] = '\0';
    struct
    {
        const char* name;
        std::string bytes;
        bool lockedByAHungProcess = false;
    } const cases[] = {
        { "short", "one\r\ntwo\r\n" },
        { "exactly the trim size", std::string (kTrim - 1, 'x') + "\n" },
        { "line feeds", lfLines },
        { "carriage returns and line feeds", crlfLines },
        { "a line break right at the cut", "x\n" + std::string (kTrim - 1, 'y') },
        { "a line break just past the cut", "xy\n" + std::string (kTrim - 2, 'z') },
        { "a NUL byte at the cut", nulAtTheCut },
        { "no line break after the cut", std::string (kTrim + 5000, 'w') },
        { "locked by a process that hangs: left as it is", lfLines, true },
    };
    const auto folder = MakeUniqueTempFolder ("filigree-log-");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("filigree.log");
        const auto path = file.getFullPathName().toStdString();
        const auto reference = folder.getChildFile ("reference.log");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        ASSERT_TRUE (reference.replaceWithData (c.bytes.data(), c.bytes.size()));
        if (! c.lockedByAHungProcess)
            juce::FileLogger::trimFileSize (reference, ForwardingLogger::kTrimBytes);
        juce::MemoryBlock kept;
        ASSERT_TRUE (reference.loadFileAsData (kept));
        struct stat before {}, after {};
        ASSERT_EQ (::stat (path.c_str(), &before), 0);
        std::optional<HeldLock> holder;
        if (c.lockedByAHungProcess)
        {
            holder.emplace (file, LOCK_EX);
            ASSERT_TRUE (holder->Held());
        }

        std::unique_ptr<stillwater::LogFile> log;
        std::string logged = "\r\n"; // the banner's last line
        EXPECT_LT (SecondsOf ([&] {
                       log = ForwardingLogger::Instance().Open (file);
                       ForwardingLogger::Instance().Install (log.get());
                       for (int i = 0; i < 10; ++i)
                       {
                           const auto line = fmt::format ("line {} after the banner", i);
                           stillwater::Log (line);
                           logged += line + "\r\n";
                       }
                       ForwardingLogger::Instance().Uninstall();
                   }),
                   10.0);
        ASSERT_NE (log, nullptr);
        holder.reset();
        ASSERT_EQ (::stat (path.c_str(), &after), 0);
        EXPECT_EQ (after.st_ino, before.st_ino);
        juce::MemoryBlock now;
        ASSERT_TRUE (file.loadFileAsData (now));
        const std::string text (static_cast<const char*> (now.getData()), now.getSize());
        const std::string expected (static_cast<const char*> (kept.getData()), kept.getSize());
        ASSERT_GE (text.size(), expected.size());
        EXPECT_TRUE (text.compare (0, expected.size(), expected) == 0);
        EXPECT_EQ (text.substr (expected.size(), 62), "\r\n" + std::string (58, '*') + "\r\n");
        EXPECT_TRUE (text.size() >= logged.size() && text.compare (text.size() - logged.size(), logged.size(), logged) == 0);
    }
    folder.deleteRecursively();
}

// A process stuck while holding the log file's lock: a log that needs no trim
// opens without waiting for the lock, and a long one holds up the first trim
// only; neither the lines nor later openings wait for it again until the
// lock is had at once, and then the long log is trimmed as before.
TEST (LogFile, AStuckPeerHoldsUpOneTrimAndNoShortLog)
{
    const auto folder = MakeUniqueTempFolder ("filigree-log-");

    // A peer stuck in the middle of a line holds the lock shared: a trim
    // would wait for it, the banner need not.
    const auto shortLog = folder.getChildFile ("short.log");
    ASSERT_TRUE (shortLog.replaceWithText ("one\r\ntwo\r\n"));
    {
        const HeldLock line (shortLog, LOCK_SH);
        ASSERT_TRUE (line.Held());
        EXPECT_LT (SecondsOf ([&] { ForwardingLogger::Instance().Open (shortLog); }), 0.5);
    }

    const auto longLog = folder.getChildFile ("filigree.log");
    std::string lines;
    for (int i = 0; lines.size() < 200000; ++i)
        lines += fmt::format ("old line {}\r\n", i);
    ASSERT_TRUE (longLog.replaceWithData (lines.data(), lines.size()));
    HeldLock holder (longLog, LOCK_EX);
    ASSERT_TRUE (holder.Held());
    std::unique_ptr<stillwater::LogFile> log;
    EXPECT_GE (SecondsOf ([&] { log = ForwardingLogger::Instance().Open (longLog); }), 1.4);
    ForwardingLogger::Instance().Install (log.get());
    EXPECT_LT (SecondsOf ([&] {
                   stillwater::Log ("a line while the peer is stuck");
                   ForwardingLogger::Instance().Open (longLog);
               }),
               0.5);
    EXPECT_GT (longLog.getSize(), (juce::int64) lines.size());
    holder.Release();

    stillwater::Log ("a line once the peer is gone");
    ForwardingLogger::Instance().Uninstall();
    ForwardingLogger::Instance().Open (longLog);
    EXPECT_LT (longLog.getSize(), ForwardingLogger::kTrimBytes + 1000);
    folder.deleteRecursively();
}
