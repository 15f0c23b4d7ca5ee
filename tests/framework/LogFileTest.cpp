// The log file shared by every instance and host process: lines appended
// whole, the trim and banner of a new instance ordered with every line, and
// lines logged while no log file is installed kept for the next one.
#include "framework/Log.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fmt/format.h>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using filigree::test::MakeUniqueTempFolder;
using stillwater::ForwardingLogger;

namespace
{
// Long enough that two lines written over one another would show.
std::string LineOf (int writer, int index)
{
    return fmt::format ("writer {} line {:05d} {}", writer, index, std::string (80, (char) ('a' + writer)));
}

// The file's lines, split at the line ends JUCE's logger used.
std::vector<std::string> LinesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    std::string text (static_cast<const char*> (data.getData()), data.getSize());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find ("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back (text.substr (start, end - start));
    if (start < text.size())
        lines.push_back (text.substr (start)); // an unterminated tail: never a whole line
    return lines;
}

bool IsBannerLine (const std::string& line)
{
    return line.empty() || line == std::string (58, '*') || line.rfind ("Log started: ", 0) == 0;
}
} // namespace

TEST (LogFile, TwoProcessesAppendAtOnceAndEveryLineArrivesWhole)
{
    constexpr int kLines = 2000;
    const auto folder = MakeUniqueTempFolder ("filigree-log-");
    const auto file = folder.getChildFile ("filigree.log");
    const auto log = ForwardingLogger::Instance().Open (file);

    // The children wait at a closed pipe, so both write at once.
    int gate[2];
    ASSERT_EQ (::pipe (gate), 0);
    pid_t children[2] {};
    for (int c = 0; c < 2; ++c)
    {
        children[c] = ::fork();
        if (children[c] == 0)
        {
            ::close (gate[1]);
            char byte = 0;
            while (::read (gate[0], &byte, 1) < 0 && errno == EINTR)
                continue;
            ForwardingLogger::Instance().Install (log.get());
            for (int i = 0; i < kLines; ++i)
                stillwater::Log (LineOf (c, i));
            ::_exit (0);
        }
        ASSERT_GT (children[c], 0);
    }
    ::close (gate[0]);
    ::close (gate[1]);
    for (const auto pid : children)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }

    std::map<std::string, int> seen;
    for (const auto& line : LinesOf (file))
        if (! IsBannerLine (line))
            ++seen[line];
    EXPECT_EQ (seen.size(), 2u * kLines);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kLines; ++i)
            EXPECT_EQ (seen[LineOf (c, i)], 1) << c << " " << i;
    folder.deleteRecursively();
}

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
