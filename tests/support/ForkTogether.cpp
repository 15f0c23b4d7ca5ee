/*
 * Forks children that block reading a pipe until the parent closes its write end, so they all
 * start their bodies together, each pinned to one CPU when the process may use two or more.
 * AllExitCleanly then waits for them against one shared deadline.
 */
#include "support/ForkTogether.h"

#include "support/Children.h"

#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <unistd.h>

namespace filigree::test
{
namespace
{
// Children left to share one CPU take turns, and a race between them would
// seldom show: each goes to a CPU of its own while there are enough.
void PinToACpuOfItsOwn (int index)
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (::sched_getaffinity (0, sizeof (allowed), &allowed) != 0 || CPU_COUNT (&allowed) < 2)
        return;
    // Wraps over the allowed CPUs: with CPUs 0, 2 and 4 allowed, index 4 gives nth 1, so CPU 0 is
    // skipped and the child is pinned to CPU 2.
    int nth = index % CPU_COUNT (&allowed);
    for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (! CPU_ISSET (cpu, &allowed) || nth-- > 0)
            continue;
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (cpu, &one);
        ::sched_setaffinity (0, sizeof (one), &one);
        return;
    }
}
} // namespace

std::vector<pid_t> ForkTogether (int count, const std::function<void (int index)>& body)
{
    std::vector<pid_t> children;
    int gate[2];
    if (::pipe (gate) != 0)
        return children;
    for (int index = 0; index < count; ++index)
    {
        const pid_t pid = ::fork();
        if (pid < 0)
            break;
        if (pid == 0)
        {
            ::close (gate[1]);
            PinToACpuOfItsOwn (index);
            char byte = 0;
            // This read returns 0 only once every write end is closed, which the parent does after
            // the loop; each child closes its own copy first, or it would wait forever.
            while (::read (gate[0], &byte, 1) < 0 && errno == EINTR)
                continue;
            body (index);
            ::_exit (0);
        }
        children.push_back (pid);
    }
    ::close (gate[0]);
    ::close (gate[1]);
    return children;
}

bool AllExitCleanly (const std::vector<pid_t>& children, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool clean = true;
    for (const auto pid : children)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        int status = 0;
        // clean comes last so that one failed child does not stop the later ones from being waited
        // for.
        clean = WaitForChild (pid, std::max (left, std::chrono::milliseconds (0)), status) && ExitedCleanly (status) && clean;
    }
    return clean;
}
} // namespace filigree::test
