#include "support/Children.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace filigree::test
{
bool WaitForChild (pid_t pid, std::chrono::milliseconds limit, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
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
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return false;
}

bool ExitedCleanly (int status) { return WIFEXITED (status) && WEXITSTATUS (status) == 0; }
} // namespace filigree::test
