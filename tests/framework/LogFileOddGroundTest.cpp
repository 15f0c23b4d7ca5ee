// Whatever stands at the log path: anything but a regular file (or a link to
// one) gives the instance no log file and one line on standard error, at
// once, and is left as it was. A huge sparse log is just a long log.
#include "framework/Log.h"

#include "support/Children.h"
#include "support/ForkTogether.h"
#include "support/OddFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace filigree::test;
using stillwater::ForwardingLogger;

namespace
{
// The child's exit code when it was given a log file.
constexpr int kOpened = 3;

// What stands at `path`, without following a link.
std::string Standing (const juce::File& path)
{
    struct stat st {};
    const auto p = path.getFullPathName().toStdString();
    if (::lstat (p.c_str(), &st) != 0)
        return "nothing";
    if (S_ISLNK (st.st_mode))
    {
        char target[4096] {};
        const auto n = ::readlink (p.c_str(), target, sizeof (target) - 1);
        return "a link to " + std::string (target, n > 0 ? (size_t) n : 0);
    }
    if (S_ISDIR (st.st_mode))
        return "a folder of " + std::to_string (path.getNumberOfChildFiles (juce::File::findFilesAndDirectories)) + " entries";
    if (S_ISFIFO (st.st_mode))
        return "a FIFO";
    return S_ISREG (st.st_mode) ? "a regular file" : "something else";
}

std::vector<juce::String> NonEmptyLines (const juce::String& text)
{
    std::vector<juce::String> lines;
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.isNotEmpty())
            lines.push_back (line);
    return lines;
}

// Opens the log with `odd` at its path, in a child: a FIFO that blocks the
// open must fail the test, not hang it.
void OpenOnOddGround (const odd_file_t& odd)
{
    SCOPED_TRACE (odd.name);
    const auto folder = MakeUniqueTempFolder ("filigree-log-");
    const auto file = folder.getChildFile ("filigree.log");
    const auto err = folder.getChildFile ("stderr");
    ASSERT_TRUE (PlaceOddFile (odd.kind, file));
    const bool regular = odd.kind == Odd::sparseHuge;
    // Lines past the hole, so that the trim has a line break to cut at.
    std::string tail;
    if (regular)
    {
        for (int i = 0; tail.size() < 200000; ++i)
            tail += "line " + std::to_string (i) + "\r\n";
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && out.write (tail.data(), tail.size()));
    }
    const auto before = Standing (file);

    const auto start = std::chrono::steady_clock::now();
    const auto children = ForkTogether (1, [&] (int) {
        const int fd = ::open (err.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2 (fd, STDERR_FILENO) < 0)
            ::_exit (1);
        const auto log = ForwardingLogger::Instance().Open (file);
        ::_exit (log != nullptr ? kOpened : 0);
    });
    ASSERT_EQ (children.size(), 1u);
    int status = 0;
    const bool ended = WaitForChild (children[0], std::chrono::seconds (10), status);
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 2.0);
    ASSERT_TRUE (ended) << "opening the log hung";
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), regular ? kOpened : 0);

    const auto said = NonEmptyLines (err.loadFileAsString());
    if (regular)
    {
        EXPECT_TRUE (said.empty()) << said.front();
        const auto cut = tail.find_first_of ("\r\n", tail.size() - (size_t) ForwardingLogger::kTrimBytes);
        const auto text = file.loadFileAsString().toStdString();
        EXPECT_EQ (text.substr (0, tail.size() - cut), tail.substr (cut));
        EXPECT_NE (text.find ("Log started: ", tail.size() - cut), std::string::npos);
    }
    else
    {
        EXPECT_EQ (said.size(), 1u);
        EXPECT_TRUE (! said.empty() && said[0].contains (file.getFullPathName()));
    }
    EXPECT_EQ (Standing (file), before);
    EXPECT_FALSE (file.getSiblingFile ("filigree.log.nowhere").exists());
    folder.deleteRecursively();
}
} // namespace

TEST (LogFile, OddThingsAtTheLogPathGiveNoLogFileAtOnceAndSaySoOnce)
{
    for (const auto& odd : OddFiles())
        OpenOnOddGround (odd);
}
