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
bool DirectoryHeaderAt (const RegularFile& archive, int64_t offset)
{
    unsigned char word[4] {};
    return archive.ReadAt ((uint64_t) offset, word, 4) == 4 && LittleEndian32 (word) == kDirectorySignature;
}
} // namespace

int64_t ArchiveDirectoryReadBytes (const RegularFile& archive)
{
    const auto total = (int64_t) archive.Size();
    const auto lowest = std::max<int64_t> (0, total - kSearchBytes);
    // The last MiB, where JUCE looks.
    std::string tail ((size_t) (total - lowest), '\0');
    if (archive.ReadAt ((uint64_t) lowest, tail.data(), tail.size()) != (int64_t) tail.size())
        return -1;
    const auto at = [&] (int64_t position) { return reinterpret_cast<const unsigned char*> (tail.data()) + (position - lowest); };
    const auto readable = [&] (int64_t position, int64_t bytes) { return position >= lowest && position + bytes <= total; };

    // The same steps as JUCE's search: windows of 22 bytes from the end, the
    // lowest match in a window first, a match may reach 3 bytes into the
    // window above.
    for (int64_t pos = total; pos > lowest;)
    {
        pos = std::max<int64_t> (0, pos - kRecordBytes);
        if (! readable (pos, kRecordBytes))
            break;
        for (int64_t i = 0; i < kRecordBytes; ++i)
        {
            if (! readable (pos + i, 4) || LittleEndian32 (at (pos + i)) != kEndSignature)
                continue;
            if (! readable (pos + i, kRecordBytes))
                return -1; // JUCE would read a record cut short: refuse rather than guess
            auto offset = (int64_t) LittleEndian32 (at (pos + i) + 16);
            // JUCE's workaround for archives whose offset points just past the header.
            if (offset >= 4 && offset < total && ! DirectoryHeaderAt (archive, offset)
                && DirectoryHeaderAt (archive, offset - 4))
                offset -= 4;
            return offset < total ? total - offset : 0; // past the end: JUCE reads nothing
        }
    }
    return total; // no end record: JUCE reads from the start
}
} // namespace stillwater
