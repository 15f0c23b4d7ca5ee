/*
 * Lists the odd kinds with names for test output, and creates any one of them at a given path,
 * printing the reason when it cannot.
 */
#include "support/OddFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filigree::test
{
const std::vector<odd_file_t>& OddFiles()
{
    // Built once, on the first call.
    static const std::vector<odd_file_t> kinds {
        { Odd::fifo, "a FIFO" },
        { Odd::directory, "a directory" },
        { Odd::linkToDevZero, "a link to /dev/zero" },
        { Odd::danglingLink, "a link to nothing" },
        { Odd::sparseHuge, "a 5 GiB sparse file" },
    };
    return kinds;
}

bool PlaceOddFile (Odd kind, const juce::File& path)
{
    const auto p = path.getFullPathName().toStdString();
    int result = -1;
    switch (kind)
    {
        case Odd::fifo: result = ::mkfifo (p.c_str(), 0644); break;
        case Odd::directory: result = ::mkdir (p.c_str(), 0755); break;
        case Odd::linkToDevZero: result = ::symlink ("/dev/zero", p.c_str()); break;
        // The target is a sibling name that nothing here creates, so the link resolves to nothing.
        case Odd::danglingLink: result = ::symlink ((p + ".nowhere").c_str(), p.c_str()); break;
        case Odd::sparseHuge:
        {
            const int fd = ::open (p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // O_EXCL refuses a path where something already stands; ftruncate then extends the
            // empty file to 5 GiB without writing any data.
            result = fd < 0 ? -1 : ::ftruncate (fd, (off_t) kSparseHugeBytes);
            if (fd >= 0)
                ::close (fd);
            break;
        }
    }
    if (result != 0)
        std::fprintf (stderr, "could not place an odd file at %s: %s\n", p.c_str(), std::strerror (errno));
    return result == 0;
}
} // namespace filigree::test
