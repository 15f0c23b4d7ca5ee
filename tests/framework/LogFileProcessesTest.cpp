// The log file shared by host processes: every line appended whole, and a
// new instance's trim of a long log losing no line another process appends.
#include "framework/Log.h"

#include "support/ForkTogether.h"
#include "support/LogLines.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fmt/format.h>
#include <map>
#include <new>
#include <sys/mman.h>

using filigree::test::AllExitCleanly;
using filigree::test::ForkTogether;
using filigree::test::IsBannerLine;
using filigree::test::LineOf;
using filigree::test::LinesOf;
using filigree::test::MakeUniqueTempFolder;
using stillwater::ForwardingLogger;

namespace
{
constexpr auto kChildrenLimit = std::chrono::seconds (20);

// Lines each child has written, in memory both children share.
struct written_t
{
    std::atomic<int> lines[2];
};

// What one round of the many-process test left missing or broken.
struct round_losses_t
{
    int banners = 0;
    int lines = 0;
    int stray = 0; // cut, run together or there twice
};

// Counts, in the file's lines after the round's start, what the round's
// processes appended and is not there once and whole. All of the file counts
// when the start itself is gone.
round_losses_t LossesOfRound (const juce::File& file, const std::string& start, int processes, int lines, int round)
{
    const auto all = LinesOf (file);
    auto at = std::find (all.begin(), all.end(), start);
    EXPECT_NE (at, all.end()) << "the log lost " << start;
    at = at == all.end() ? all.begin() : at + 1;
    int banners = 0;
    std::map<std::string, int> seen;
    for (; at != all.end(); ++at)
    {
        banners += at->rfind ("Log started: ", 0) == 0 ? 1 : 0;
        if (! IsBannerLine (*at))
            ++seen[*at];
    }
    round_losses_t losses;
    losses.banners = std::max (processes - banners, 0);
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < lines; ++i)
        {
            const auto it = seen.find (LineOf (p, round * 1000 + i));
            losses.lines += it == seen.end() ? 1 : 0;
            if (it != seen.end() && --it->second == 0)
                seen.erase (it);
        }
    for (const auto& [line, count] : seen)
        losses.stray += count;
    return losses;
}
} // namespace

// Lines written over one another show only while both processes really
// run at once: each goes on until both have written kLines, so the later one
// to start writes all of its lines while the other writes too.
TEST (LogFile, TwoProcessesAppendAtOnceAndEveryLineArrivesWhole)
{
    constexpr int kLines = 20000;
    constexpr int kMostLines = 5 * kLines; // should the other never start
    const auto folder = MakeUniqueTempFolder ("filigree-log-");
    const auto file = folder.getChildFile ("filigree.log");
    const auto log = ForwardingLogger::Instance().Open (file);
    ASSERT_NE (log, nullptr);
    static_assert (std::atomic<int>::is_always_lock_free);
    void* shared = ::mmap (nullptr, sizeof (written_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE (shared, MAP_FAILED);
    auto& written = (new (shared) written_t {})->lines;

    const auto children = ForkTogether (2, [&] (int c) {
        ForwardingLogger::Instance().Install (log.get());
        for (int i = 0; i < kMostLines && (i < kLines || written[1 - c].load() < kLines); ++i)
        {
            stillwater::Log (LineOf (c, i));
            written[c].store (i + 1);
        }
    });
    ASSERT_EQ (children.size(), 2u);
    EXPECT_TRUE (AllExitCleanly (children, kChildrenLimit));

    std::map<std::string, int> seen;
    for (const auto& line : LinesOf (file))
        if (! IsBannerLine (line))
            ++seen[line];
    int missing = 0;
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GE (written[c].load(), kLines);
        for (int i = 0; i < written[c].load(); ++i)
            missing += seen.erase (LineOf (c, i)) == 0 ? 1 : 0;
    }
    EXPECT_EQ (missing, 0);
    EXPECT_TRUE (seen.empty()) << seen.size() << " lines cut or run together";
    ::munmap (shared, sizeof (written_t));
    folder.deleteRecursively();
}

// Hosts scanning plug-ins start many processes at once, each opening the log
// (trim, banner) while the others append. Each round starts past the trim
// size, and what a round appends is far less than a trim keeps: so every
// banner and line of the round must be in the file once, whole.
TEST (LogFile, ManyProcessesOpeningALongLogAtOnceLoseNoLine)
{
    constexpr int kProcesses = 8;
    constexpr int kRounds = 40;
    constexpr int kLines = 40;
    const auto folder = MakeUniqueTempFolder ("filigree-log-");
    const auto file = folder.getChildFile ("filigree.log");
    const auto path = file.getFullPathName().toStdString();
    std::string filler;
    for (int i = 0; (long long) filler.size() < ForwardingLogger::kTrimBytes + 65536; ++i)
        filler += fmt::format ("filler {} {}\r\n", i, std::string (60, '.'));

    round_losses_t lost;
    for (int round = 0; round < kRounds; ++round)
    {
        const auto start = fmt::format ("round {}", round);
        ASSERT_TRUE (stillwater::AppendWhole (path, filler + start + "\r\n"));
        const auto sizeBefore = file.getSize();

        const auto children = ForkTogether (kProcesses, [&] (int p) {
            const auto log = ForwardingLogger::Instance().Open (file);
            ForwardingLogger::Instance().Install (log.get());
            for (int i = 0; i < kLines; ++i)
                stillwater::Log (LineOf (p, round * 1000 + i));
        });
        ASSERT_EQ (children.size(), (size_t) kProcesses);
        ASSERT_TRUE (AllExitCleanly (children, kChildrenLimit)) << start;

        const auto losses = LossesOfRound (file, start, kProcesses, kLines, round);
        lost.banners += losses.banners;
        lost.lines += losses.lines;
        lost.stray += losses.stray;
        // What the round appended is less than the filler: it was trimmed.
        EXPECT_LT (file.getSize(), sizeBefore) << start;
    }
    EXPECT_EQ (lost.banners, 0) << "of " << kRounds * kProcesses;
    EXPECT_EQ (lost.lines, 0) << "of " << kRounds * kProcesses * kLines;
    EXPECT_EQ (lost.stray, 0);
    folder.deleteRecursively();
}
