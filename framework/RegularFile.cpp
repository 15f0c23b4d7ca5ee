#include "framework/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace stillwater
{
namespace
{
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// What stands at a path that stat() could not follow: a dangling link is not
// a regular file, nothing at all is missing.
FileCheck Unfollowable (const std::string& path, int error)
{
    struct stat st {};
    if (error == ENOENT && ::lstat (path.c_str(), &st) == 0)
        return FileCheck::notRegular;
    return error == ENOENT || error == ENOTDIR ? FileCheck::missing : FileCheck::failed;
}
} // namespace

RegularFile::~RegularFile() { Close(); }

RegularFile::RegularFile (RegularFile&& other) noexcept { *this = std::move (other); }

RegularFile& RegularFile::operator= (RegularFile&& other) noexcept
{
    if (this != &other)
    {
        Close();
        fd = std::exchange (other.fd, -1);
        check = other.check;
        size = other.size;
        cap = other.cap;
        device = other.device;
        inode = other.inode;
    }
    return *this;
}

void RegularFile::Close()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

RegularFile RegularFile::OpenToRead (const std::string& path, uint64_t maxBytes)
{
    RegularFile file;
    struct stat st {};
    // Looked at before it is opened, so that a device is never opened at all.
    if (::stat (path.c_str(), &st) != 0)
    {
        file.check = Unfollowable (path, errno);
        return file;
    }
    if (! S_ISREG (st.st_mode))
    {
        file.check = FileCheck::notRegular;
        return file;
    }
    // Non-blocking: something swapped in after the look must not hang the open.
    const int fd = ::open (path.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0)
    {
        file.check = Unfollowable (path, errno);
        return file;
    }
    file.Adopt (fd, maxBytes);
    return file;
}

RegularFile RegularFile::OpenToAppend (const std::string& path, mode_t mode)
{
    RegularFile file;
    struct stat st {};
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt)
    {
        if (::stat (path.c_str(), &st) == 0)
        {
            if (! S_ISREG (st.st_mode))
            {
                file.check = FileCheck::notRegular;
                return file;
            }
            fd = ::open (path.c_str(), O_WRONLY | O_APPEND | kOpenFlags);
        }
        else
        {
            file.check = Unfollowable (path, errno);
            if (file.check != FileCheck::missing)
                return file;
            // O_EXCL never follows a link, so a file is only ever created here.
            fd = ::open (path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | kOpenFlags, mode);
        }
        if (fd < 0 && errno != ENOENT && errno != EEXIST) // else another process raced us: look again
        {
            file.check = errno == ENXIO || errno == EISDIR ? FileCheck::notRegular : FileCheck::failed;
            return file;
        }
    }
    if (fd < 0)
    {
        file.check = FileCheck::failed;
        return file;
    }
    file.Adopt (fd, std::numeric_limits<uint64_t>::max());
    return file;
}

void RegularFile::Adopt (int opened, uint64_t maxBytes)
{
    fd = opened;
    cap = maxBytes;
    // The descriptor decides: the path may have changed since the look.
    struct stat st {};
    if (::fstat (fd, &st) != 0)
    {
        Close();
        check = FileCheck::failed;
        return;
    }
    device = st.st_dev;
    inode = st.st_ino;
    size = (uint64_t) st.st_size;
    check = ! S_ISREG (st.st_mode) ? FileCheck::notRegular : size > maxBytes ? FileCheck::tooLarge : FileCheck::ok;
    if (check != FileCheck::ok)
        Close();
}

int64_t RegularFile::ReadAt (uint64_t offset, void* buffer, size_t count) const
{
    size_t done = 0;
    auto* out = static_cast<char*> (buffer);
    while (done < count)
    {
        const auto n = ::pread (fd, out + done, count - done, (off_t) (offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += (size_t) n;
    }
    return (int64_t) done;
}

FileCheck RegularFile::ReadAll (std::string& bytes) const
{
    bytes.clear();
    if (fd < 0)
        return check == FileCheck::ok ? FileCheck::failed : check;
    // The size seen at the check, then whatever the file grew by, up to the cap.
    bytes.resize ((size_t) size);
    const auto first = ReadAt (0, bytes.data(), bytes.size());
    if (first < 0)
        return FileCheck::failed;
    bytes.resize ((size_t) first);
    char chunk[16384];
    for (;;)
    {
        const auto n = ReadAt (bytes.size(), chunk, sizeof (chunk));
        if (n < 0)
            return FileCheck::failed;
        if (n == 0)
            return FileCheck::ok;
        if (bytes.size() + (uint64_t) n > cap)
            return FileCheck::tooLarge;
        bytes.append (chunk, (size_t) n);
    }
}

bool RegularFile::WriteWhole (const char* bytes, size_t count) const
{
    while (count > 0)
    {
        const auto n = ::write (fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= (size_t) n;
    }
    return true;
}

FileCheck ReadRegularFile (const std::string& path, uint64_t maxBytes, std::string& bytes)
{
    bytes.clear();
    const auto file = RegularFile::OpenToRead (path, maxBytes);
    return file.ReadAll (bytes);
}
} // namespace stillwater
