/*
 * Runs test bodies in forked children with a time and memory limit. ResultInChild opens a pipe and
 * forks. The child caps its address space at what is mapped now plus the budget, runs the body,
 * writes the returned string into the pipe and exits 0, or exits 1 if it throws or the write
 * fails. The parent drains the pipe until end-of-file or the deadline, then WaitForChild reaps the
 * child, killing it if it is late. Only a clean exit yields the result.
 */
#include "support/Children.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace filigree::test
{
namespace
{
// The address space this process has mapped now, in bytes.
uint64_t MappedBytes()
{
    // The first field of statm is the total program size in pages. If the file cannot be read the
    // count is 0, and the limit becomes the budget alone.
    unsigned long pages = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose (statm);
    }
    return (uint64_t) pages * (uint64_t) ::sysconf (_SC_PAGESIZE);
}

[[noreturn]] void RunChild (const std::function<std::string()>& body, int out, uint64_t memoryBudget)
{
    // Only the soft limit is set. For example, with 300 MB mapped and the default 2 GiB budget,
    // allocations past about 2.3 GB fail, the throw is caught and the child exits 1.
    const rlimit limit { MappedBytes() + memoryBudget, RLIM_INFINITY };
    ::setrlimit (RLIMIT_AS, &limit);
    try
    {
        const auto result = body();
        for (size_t done = 0; done < result.size();)
        {
            const auto n = ::write (out, result.data() + done, result.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A failed or zero-length write exits 1, so the parent throws away a partial result.
            if (n <= 0)
                ::_exit (1);
            done += (size_t) n;
        }
        ::_exit (0);
    }
    catch (...)
    {
        ::_exit (1);
    }
}
} // namespace

bool WaitForChild (pid_t pid, std::chrono::milliseconds limit, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        // WNOHANG polling every 2 ms until the deadline, retrying on EINTR.
        const pid_t done = ::waitpid (pid, &status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    ::kill (pid, SIGKILL);
    // The blocking wait after SIGKILL reaps the child so no zombie is left. Status then holds the
    // kill.
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return false;
}

bool ExitedCleanly (int status) { return WIFEXITED (status) && WEXITSTATUS (status) == 0; }

std::optional<std::string> ResultInChild (const std::function<std::string()>& body,
                                          std::chrono::milliseconds limit, uint64_t memoryBudget)
{
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    // The child closes the read end, so once its write end closes the parent sees end-of-file.
    if (pid == 0)
    {
        ::close (pipeEnds[0]);
        RunChild (body, pipeEnds[1], memoryBudget);
    }
    ::close (pipeEnds[1]);
    if (pid < 0)
    {
        ::close (pipeEnds[0]);
        return std::nullopt;
    }

    // Read while the child runs: a result larger than the pipe holds must not
    // stall it.
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit;
    std::string result;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - clock::now()).count();
        if (left <= 0)
            break;
        pollfd ready { pipeEnds[0], POLLIN, 0 };
        // Each poll waits at most 1000 ms, so the deadline is checked again at least once a
        // second.
        const int polled = ::poll (&ready, 1, (int) std::min<long long> (left, 1000));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            break;
        if (polled == 0)
            continue;
        char chunk[4096];
        const auto n = ::read (pipeEnds[0], chunk, sizeof (chunk));
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means the child closed its end (it exited). A failed read ends the loop as
        // well.
        if (n <= 0)
            break;
        result.append (chunk, (size_t) n);
    }
    ::close (pipeEnds[0]);

    // The time left (never negative), plus 500 ms, goes to the reap.
    const auto left = std::max (deadline - clock::now(), clock::duration::zero());
    int status = 0;
    // A child that closed its end has little left to do: a moment more to exit.
    if (! WaitForChild (pid, std::chrono::duration_cast<std::chrono::milliseconds> (left) + std::chrono::milliseconds (500), status)
        || ! ExitedCleanly (status))
        return std::nullopt;
    return result;
}
} // namespace filigree::test
