/*
 * Hands out streams over one shared, already opened file. Each stream copies the shared pointer,
 * fixes its length from the file's size when it is made, and keeps its own position, reading by
 * offset through ReadAt.
 */
#include "framework/CheckedFileSource.h"

#include <algorithm>

namespace stillwater
{
namespace
{
class CheckedFileStream : public juce::InputStream
{
public:
    explicit CheckedFileStream (std::shared_ptr<const RegularFile> source)
        : file (std::move (source)), length ((juce::int64) file->Size())
    {
    }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // A seek out of range lands at 0 or at the end rather than failing, so a read from there
        // returns 0.
        position = std::clamp (newPosition, (juce::int64) 0, length);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        // Never past the size that was checked, whatever the file grew to since.
        const auto wanted = std::min ((juce::int64) std::max (maxBytes, 0), length - position);
        if (wanted <= 0)
            return 0;
        const auto got = file->ReadAt ((uint64_t) position, destination, (size_t) wanted);
        // A failed or empty read leaves the position where it was.
        if (got <= 0)
            return 0;
        position += got;
        return (int) got;
    }

private:
    std::shared_ptr<const RegularFile> file;
    juce::int64 length = 0;
    juce::int64 position = 0;
};
} // namespace

CheckedFileSource::CheckedFileSource (RegularFile opened)
    : file (std::make_shared<const RegularFile> (std::move (opened)))
{
}

juce::InputStream* CheckedFileSource::createInputStream()
{
    return file->IsOpen() ? new CheckedFileStream (file) : nullptr;
}

juce::InputStream* CheckedFileSource::createInputStreamFor (const juce::String&) { return nullptr; }

juce::int64 CheckedFileSource::hashCode() const
{
    // Inode in the low bits and device shifted up 32: inode 5 and device 2 give 0x200000005.
    return (juce::int64) ((uint64_t) file->Inode() ^ ((uint64_t) file->Device() << 32));
}
} // namespace stillwater
