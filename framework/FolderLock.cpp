#include "framework/FolderLock.h"

#include <fcntl.h>
#include <unistd.h>

namespace stillwater
{
namespace
{
// One memory for every folder lock of the process: the settings folder's is the only one.
LockStall folderStall;
} // namespace

FolderLock::~FolderLock() { Release(); }

bool FolderLock::Take (const juce::File& folder, int waitMs)
{
    Release();
    const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (dir < 0)
        return false;
    lock = std::make_unique<FileLock> (dir, FileLock::Kind::exclusive, std::chrono::milliseconds (waitMs), folderStall);
    if (lock->Held())
    {
        fd = dir;
        return true;
    }
    lock.reset();
    ::close (dir);
    return false;
}

void FolderLock::Release()
{
    lock.reset(); // unlocks before the descriptor goes
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}
} // namespace stillwater
