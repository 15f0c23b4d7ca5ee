#pragma once
// Another process stuck while holding one of our locks, as a descriptor of
// its own holds it: flock belongs to the open file description, so the
// process's own accesses wait for it as for any other.
#include <juce_core/juce_core.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace filigree::test
{
// Holds the lock on `path` (a file or a folder) from construction until it
// goes, so a failed assertion never leaves it held. `kind` is LOCK_SH or LOCK_EX.
class HeldLock
{
public:
    HeldLock (const juce::File& path, int kind)
        : fd (::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC)),
          held (fd >= 0 && ::flock (fd, kind | LOCK_NB) == 0)
    {
    }
    ~HeldLock() { Release(); }
    HeldLock (const HeldLock&) = delete;
    HeldLock& operator= (const HeldLock&) = delete;

    bool Held() const { return held; }
    void Release()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
        held = false;
    }

private:
    int fd;
    bool held;
};
} // namespace filigree::test
