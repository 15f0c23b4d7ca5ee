#pragma once
// An advisory lock (flock) on an open file that is waited for only so long:
// a process stopped while it holds the lock must never stall the others for
// ever. The lock belongs to the open file description, so every descriptor
// opened on its own takes its turn, in this process as in any other. Plain POSIX.
#include <chrono>

namespace stillwater
{
class FileLock
{
public:
    enum class Kind
    {
        shared,
        exclusive,
    };

    // Tries for the lock until `limit` has passed; Held() tells whether it was had.
    FileLock (int fd, Kind kind, std::chrono::milliseconds limit);
    ~FileLock();
    FileLock (const FileLock&) = delete;
    FileLock& operator= (const FileLock&) = delete;

    bool Held() const { return held; }

private:
    int fd;
    bool held = false;
};
} // namespace stillwater
