#include "framework/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <thread>

namespace stillwater
{
FileLock::FileLock (int fileDescriptor, Kind kind, std::chrono::milliseconds limit) : fd (fileDescriptor)
{
    const int operation = (kind == Kind::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Short pauses first: the lock is held for one write or one trim.
    auto pause = std::chrono::microseconds (20);
    for (;;)
    {
        if (::flock (fd, operation) == 0)
        {
            held = true;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for (pause);
        pause = std::min (pause * 2, std::chrono::microseconds (1000));
    }
}

FileLock::~FileLock()
{
    if (held)
        ::flock (fd, LOCK_UN);
}
} // namespace stillwater
