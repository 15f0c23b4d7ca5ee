#pragma once
// An advisory lock (flock) on an open file that is waited for only so long:
// a process stopped while it holds the lock must never stall the others for
// ever. The lock belongs to the open file description, so every descriptor
// opened on its own takes its turn, in this process as in any other. Plain POSIX.
#include <atomic>
#include <chrono>

namespace stillwater
{
// What the takers of one lock in a process remember: that a wait ran out.
// Until a try gets the lock at once again, later tries do not wait, so a
// process stuck holding the lock costs this process one wait, not one per
// access.
class LockStall
{
public:
    std::chrono::milliseconds Limit (std::chrono::milliseconds wait) const
    {
        return stalled.load() ? std::chrono::milliseconds (0) : wait;
    }
    void Note (bool held) { stalled.store (! held); }

private:
    std::atomic<bool> stalled { false };
};

class FileLock
{
public:
    enum class Kind
    {
        shared,
        exclusive,
    };

    // Tries for the lock until `limit` has passed, or once when `stall`
    // remembers a wait that ran out; Held() tells whether it was had.
    FileLock (int fd, Kind kind, std::chrono::milliseconds limit, LockStall& stall);
    ~FileLock();
    FileLock (const FileLock&) = delete;
    FileLock& operator= (const FileLock&) = delete;

    bool Held() const { return held; }

private:
    void TryUntil (Kind kind, std::chrono::steady_clock::time_point deadline);

    int fd;
    bool held = false;
};
} // namespace stillwater
