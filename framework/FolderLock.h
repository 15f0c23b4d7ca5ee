#pragma once
// An exclusive advisory lock on a folder (flock on the folder itself, so no
// lock file of ours can be in the way or left behind). Instances in every
// host process that read, judge, move and write the settings file take it, so
// the bytes one of them judged are the bytes it moves or reads. The wait is
// bounded, and once it has run out the process tries without waiting until it
// gets the lock at once again: a process stuck while holding it delays each
// of the others once, never stops them.
#include <juce_core/juce_core.h>
#include <memory>

#include "framework/FileLock.h"

namespace stillwater
{
class FolderLock
{
public:
    static constexpr int kWaitMs = 3000;

    FolderLock() = default;
    ~FolderLock();
    FolderLock (const FolderLock&) = delete;
    FolderLock& operator= (const FolderLock&) = delete;

    // Takes the lock on `folder` (dropping one held before), waiting at most
    // `waitMs` (not at all while a wait that ran out is remembered). False
    // (and no lock) when the folder cannot be opened or the wait runs out.
    bool Take (const juce::File& folder, int waitMs = kWaitMs);

private:
    void Release();

    int fd = -1;
    std::unique_ptr<FileLock> lock;
};
} // namespace stillwater
