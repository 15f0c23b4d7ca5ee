/*
 * Takes a non-blocking flock on a descriptor the caller owns, retrying with doubling sleeps until
 * a deadline. It then tells the shared LockStall whether it got the lock, so later takers can skip
 * the wait.
 */
#include "framework/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <thread>

namespace stillwater
{
FileLock::FileLock (int fileDescriptor, Kind kind, std::chrono::milliseconds limit, LockStall& stall)
    : fd (fileDescriptor)
{
    // A remembered stall makes the limit zero, so the deadline is now and only one try is made.
    TryUntil (kind, std::chrono::steady_clock::now() + stall.Limit (limit));
    stall.Note (held);
}

void FileLock::TryUntil (Kind kind, std::chrono::steady_clock::time_point deadline)
{
    const int operation = (kind == Kind::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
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
        // The pauses run 20, 40, 80, 160, 320 and 640 µs, then 1000 µs each.
        pause = std::min (pause * 2, std::chrono::microseconds (1000));
    }
}

FileLock::~FileLock()
{
    if (held)
        ::flock (fd, LOCK_UN);
}
} // namespace stillwater
