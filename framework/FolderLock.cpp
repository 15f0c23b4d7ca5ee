#include "framework/FolderLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace stillwater
{
FolderLock::~FolderLock() { Release(); }

bool FolderLock::Take (const juce::File& folder, int waitMs)
{
    Release();
    const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (dir < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
    auto pause = std::chrono::microseconds (200);
    for (;;)
    {
        if (::flock (dir, LOCK_EX | LOCK_NB) == 0)
        {
            fd = dir;
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for (pause);
        pause = std::min (pause * 2, std::chrono::microseconds (10000));
    }
    ::close (dir);
    return false;
}

void FolderLock::Release()
{
    if (fd >= 0)
        ::close (fd); // closing the only descriptor releases the lock
    fd = -1;
}
} // namespace stillwater
