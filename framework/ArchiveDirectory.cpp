#include "framework/ArchiveDirectory.h"

#include <algorithm>
#include <string>

namespace stillwater
{
namespace
{
// JUCE looks for the end record in the last MiB only, 22 bytes at a time.
constexpr int64_t kSearchBytes = 1048576;
constexpr int64_t kRecordBytes = 22;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;

uint32_t LittleEndian32 (const unsigned char* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}
} // namespace

int64_t ArchiveDirectoryReadBytes (const RegularFile& archive)
{
    const auto total = (int64_t) archive.Size();
    const auto lowest = std::max<int64_t> (0, total - kSearchBytes);
    // The searched tail, and the 4 bytes at its start offset so that every
    // record JUCE could read at full length is inside.
    std::string tail ((size_t) (total - lowest), '\0');
    if (archive.ReadAt ((uint64_t) lowest, tail.data(), tail.size()) != (int64_t) tail.size())
        return -1;
    const auto at = [&] (int64_t position) { return reinterpret_cast<const unsigned char*> (tail.data()) + (position - lowest); };
    const auto readable = [&] (int64_t position, int64_t bytes) { return position >= lowest && position + bytes <= total; };

    // The same steps as JUCE's search: windows of 22 bytes from the end, the
    // lowest match in a window first, a match may reach 3 bytes into the
    // window above.
    int64_t offset = 0;
    for (int64_t pos = total; pos > lowest;)
    {
        pos = std::max<int64_t> (0, pos - kRecordBytes);
        if (! readable (pos, kRecordBytes))
            break; // JUCE gives up: directory at 0
        bool found = false;
        for (int64_t i = 0; i < kRecordBytes && ! found; ++i)
        {
            if (! readable (pos + i, 4) || LittleEndian32 (at (pos + i)) != kEndSignature)
                continue;
            found = true;
            if (! readable (pos + i, kRecordBytes))
                return -1; // JUCE would read a record cut short: refuse rather than guess
            offset = (int64_t) LittleEndian32 (at (pos + i) + 16);
            // JUCE's workaround for archives whose offset points just past the header.
            if (offset >= 4 && offset < total)
            {
                uint32_t word[2] {};
                const bool atHeader = archive.ReadAt ((uint64_t) offset, &word[0], 4) == 4 && word[0] == kDirectorySignature;
                if (! atHeader && archive.ReadAt ((uint64_t) (offset - 4), &word[1], 4) == 4 && word[1] == kDirectorySignature)
                    offset -= 4;
            }
        }
        if (found)
            break;
    }
    return offset >= 0 && offset < total ? total - offset : 0;
}
} // namespace stillwater
