#include "framework/LogTrim.h"

#include "framework/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace stillwater
{
namespace
{
// The offset of the first line break in [from, end), or -1 when a NUL byte or
// `end` comes first.
int64_t FirstLineBreak (const RegularFile& reader, uint64_t from, uint64_t end)
{
    char buffer[4096];
    for (uint64_t at = from; at < end;)
    {
        const auto n = reader.ReadAt (at, buffer, (size_t) std::min<uint64_t> (sizeof (buffer), end - at));
        if (n <= 0)
            return -1;
        for (int64_t i = 0; i < n; ++i)
        {
            if (buffer[i] == '\0')
                return -1;
            if (buffer[i] == '\n' || buffer[i] == '\r')
                return (int64_t) at + i;
        }
        at += (uint64_t) n;
    }
    return -1;
}

// Moves the bytes from `from` to the end (as it is when reached: a line of a
// writer that gave up waiting for the lock moves too) to the start, then cuts
// the file after them. A failed move cuts nothing: a line twice beats a line
// lost. `file` must not be in append mode.
void MoveToStart (const RegularFile& reader, const RegularFile& file, uint64_t from)
{
    if (::lseek (file.Descriptor(), 0, SEEK_SET) != 0)
        return;
    std::vector<char> buffer (64 * 1024);
    uint64_t written = 0;
    for (uint64_t at = from;;)
    {
        const auto n = reader.ReadAt (at, buffer.data(), buffer.size());
        if (n < 0 || ! file.WriteWhole (buffer.data(), (size_t) n))
            return;
        if (n == 0)
            break;
        at += (uint64_t) n;
        written += (uint64_t) n;
    }
    (void) ::ftruncate (file.Descriptor(), (off_t) written);
}
} // namespace

void TrimInPlace (const RegularFile& file, const std::string& path, uint64_t keepBytes, std::chrono::milliseconds wait,
                  LockStall& stall)
{
    const int fd = file.Descriptor();
    // A short file needs no trim, so no process holding the lock can delay it.
    struct stat st {};
    if (::fstat (fd, &st) != 0 || (uint64_t) st.st_size <= keepBytes)
        return;
    // A descriptor opened to append cannot read: a second one reads, when it
    // is the same file.
    const auto reader = RegularFile::OpenToRead (path, std::numeric_limits<uint64_t>::max());
    if (! reader.IsOpen() || reader.Device() != file.Device() || reader.Inode() != file.Inode())
        return;
    const FileLock lock (fd, FileLock::Kind::exclusive, wait, stall);
    // Looked at again: another instance may have trimmed it meanwhile.
    if (! lock.Held() || ::fstat (fd, &st) != 0 || (uint64_t) st.st_size <= keepBytes)
        return;
    const auto size = (uint64_t) st.st_size;
    const auto from = FirstLineBreak (reader, size - keepBytes, size);
    if (from < 0)
        return;
    // A descriptor in append mode writes at the end whatever its position.
    const int flags = ::fcntl (fd, F_GETFL);
    if (flags < 0 || ::fcntl (fd, F_SETFL, flags & ~O_APPEND) != 0)
        return;
    MoveToStart (reader, file, (uint64_t) from);
    ::fcntl (fd, F_SETFL, flags);
}
} // namespace stillwater
