#pragma once
// The one way the plug-in opens the files it reads or appends to. Whatever
// stands at one of our paths may not be what it seems: a FIFO would block an
// open or a read for ever, a device or a link to one reads without end, and a
// huge or sparse file would exhaust memory. So a path is opened without
// blocking, the opened descriptor is checked, and only a regular file within a
// cap that fits its kind is read or appended to. Plain POSIX.
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace stillwater
{
enum class FileCheck
{
    ok,
    missing,    // nothing at the path (or a folder on the way is missing)
    notRegular, // a FIFO, device, socket, folder, or a link to one of them
    tooLarge,   // a regular file larger than the cap of its kind
    failed,     // there, but could not be opened, checked or read
};

// Caps for the files we read whole. Their text is handed to JUCE as int-sized blocks.
inline constexpr uint64_t kSettingsFileCap = 4ull << 20;
inline constexpr uint64_t kPresetsFileCap = 4ull << 20;
static_assert (kSettingsFileCap <= 0x7fffffff && kPresetsFileCap <= 0x7fffffff, "whole files are taken as int sizes");
// A ZIP archive without 64-bit extensions addresses no byte past 4 GiB.
inline constexpr uint64_t kArchiveFileCap = 0xFFFFFFFFull;

class RegularFile
{
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile (RegularFile&& other) noexcept;
    RegularFile& operator= (RegularFile&& other) noexcept;
    RegularFile (const RegularFile&) = delete;
    RegularFile& operator= (const RegularFile&) = delete;

    // Opens `path` for reading when it is (or links to) a regular file of at
    // most `maxBytes`. Never blocks and never opens anything else.
    static RegularFile OpenToRead (const std::string& path, uint64_t maxBytes);
    // Opens `path` for appending (creating a missing file with `mode`) when it
    // is, or links to, a regular file. Never blocks and never opens anything else.
    static RegularFile OpenToAppend (const std::string& path, mode_t mode);

    bool IsOpen() const { return fd >= 0; }
    FileCheck Check() const { return check; }
    int Descriptor() const { return fd; }
    // As the opened descriptor was when it was checked.
    uint64_t Size() const { return size; }
    dev_t Device() const { return device; }
    ino_t Inode() const { return inode; }

    // The whole file from its start: ok, failed when a read fails, or tooLarge
    // when the file grew past the cap it was opened with.
    FileCheck ReadAll (std::string& bytes) const;
    // Up to `count` bytes at `offset`; the count read, or -1 on an error.
    int64_t ReadAt (uint64_t offset, void* buffer, size_t count) const;
    // All `count` bytes at the descriptor's position (at the end, opened to
    // append). A regular file takes them in one write; after a short one (a
    // full disk) the rest follows. False on failure.
    bool WriteWhole (const char* bytes, size_t count) const;

private:
    void Close();
    // Keeps `opened` when fstat shows a regular file of at most `maxBytes`.
    void Adopt (int opened, uint64_t maxBytes);

    int fd = -1;
    FileCheck check = FileCheck::missing;
    uint64_t size = 0;
    uint64_t cap = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// Reads the regular file at `path` whole when it is at most `maxBytes` long.
FileCheck ReadRegularFile (const std::string& path, uint64_t maxBytes, std::string& bytes);
} // namespace stillwater
