// Loading image sets from the packed resource file (a ZIP archive of PNG and
// JPEG images), decoding on worker threads.
#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <memory>

#include "framework/ArchiveDirectory.h"
#include "framework/Assets.h"
#include "framework/CheckedFileSource.h"
#include "framework/ImageDecode.h"
#include "framework/ProductInfo.h"
#include "framework/RegularFile.h"

namespace stillwater
{
namespace
{
// The archive may be hostile: an entry is read into memory no further than this.
constexpr int64_t kMaxEntryBytes = 64 * 1024 * 1024;

std::mutex override_mutex;
detail::DecodeOverride decode_override;

// The decode of one entry: an invalid image for anything unreadable,
// unrecognised or oversized.
juce::Image DecodeImageStream (juce::InputStream& in)
{
    juce::MemoryBlock data;
    {
        juce::MemoryOutputStream out (data, false);
        const auto copied = out.writeFromInputStream (in, kMaxEntryBytes + 1);
        if (copied > kMaxEntryBytes)
            return {};
    }

    return DecodeImageData (data.getData(), data.getSize());
}
} // namespace

int DecodeCapacity (int physicalCores) noexcept
{
    return std::clamp (physicalCores, 3, 9) - 1;
}

juce::String ImageNameFromPath (const juce::String& storedPath)
{
    const int sep = std::max (storedPath.lastIndexOfChar ('/'), storedPath.lastIndexOfChar ('\\'));
    const auto file = storedPath.substring (sep + 1);
    const int dot = file.lastIndexOfChar ('.');
    return dot < 0 ? juce::String() : file.substring (0, dot);
}

bool EntryMatches (const juce::String& storedPath, const std::string& prefix, const std::string& suffix)
{
    return storedPath.startsWith (juce::String::fromUTF8 (prefix.c_str()))
        && storedPath.endsWithIgnoreCase (juce::String::fromUTF8 (suffix.c_str()));
}

namespace detail
{
void SetDecodeOverride (DecodeOverride decode)
{
    const std::lock_guard<std::mutex> lock (override_mutex);
    decode_override = std::move (decode);
}
} // namespace detail

void Assets::LoadPackedFromFolder (const juce::File& archive, Errors& errors,
                                   const std::string& prefix, const std::string& suffix)
{
    const int capacity = DecodeCapacity (juce::SystemStats::getNumPhysicalCpus());

    // Anything but a regular file within the cap, or one whose directory JUCE
    // would read at once into far more memory than any archive needs, is a
    // broken archive. JUCE reads the descriptor checked here and never opens
    // the path again.
    auto file = RegularFile::OpenToRead (archive.getFullPathName().toStdString(), kArchiveFileCap);
    const auto directoryBytes = file.IsOpen() ? ArchiveDirectoryReadBytes (file) : -1;
    if (directoryBytes < 0 || (uint64_t) directoryBytes > kMaxArchiveDirectoryBytes)
    {
        errors.Set (2);
        return;
    }

    juce::ZipFile zip (new CheckedFileSource (std::move (file)));
    const int count = zip.getNumEntries();
    if (count <= 0)
    {
        errors.Set (2);
        return;
    }

    detail::DecodeOverride decode;
    {
        const std::lock_guard<std::mutex> lock (override_mutex);
        decode = decode_override;
    }
    const bool decodes = suffix == "png" || suffix == "jpg";

    // Declared so that the futures (whose destructors wait) go before the
    // streams they read, and the streams before the archive.
    std::vector<std::unique_ptr<juce::InputStream>> streams;
    std::unordered_map<juce::String, std::future<juce::Image>> pending;

    const auto collect = [this, &pending]
    {
        for (auto& [name, future] : pending)
            images[name] = future.get();
        pending.clear();
    };

    try
    {
        for (int i = 0; i < count; ++i)
        {
            const auto* entry = zip.getEntry (i);
            if (entry != nullptr && EntryMatches (entry->filename, prefix, suffix))
            {
                const auto name = ImageNameFromPath (entry->filename);
                streams.emplace_back (zip.createStreamForEntry (i));
                juce::InputStream* stream = streams.back().get();
                const juce::Image fallback = placeholder;

                auto task = std::async (std::launch::async, [stream, decodes, decode, fallback]
                {
                    if (! decodes)
                        return fallback;
                    if (stream == nullptr)
                        return juce::Image();
                    return decode ? decode (*stream) : DecodeImageStream (*stream);
                });

                auto& slot = pending[name];
                if (slot.valid())
                    slot.wait(); // the later entry of one name wins
                slot = std::move (task);
            }

            if (static_cast<int> (pending.size()) >= capacity || i == count - 1)
                collect();
        }
    }
    catch (const std::exception& e)
    {
        errors.Set (2);
        juce::Logger::writeToLog (fmt::format ("Image decoding failed: {}", e.what()));
    }
    catch (...)
    {
        errors.Set (2);
    }

    pending.clear(); // waits for whatever an exception left running

    names.clear();
    names.reserve (images.size());
    for (const auto& kv : images)
        names.push_back (kv.first.toStdString());
    std::sort (names.begin(), names.end());

    while (! streams.empty())
        streams.pop_back();
}

void Assets::LoadResolution (const juce::File& archive, Resolution resolution, Errors& errors)
{
    const char* prefix = resolution == kResolutionS ? "S"
                       : resolution == kResolutionM ? "M"
                       : resolution == kResolutionL ? "L" : "";
    LoadPackedFromFolder (archive, errors, prefix, "png");
}

void LoadSharedImageSets (const juce::File& resourceFolder, Errors& errors,
                          const AssetsLoadedCallback& onLoaded)
{
    try
    {
        if (! resourceFolder.isDirectory())
            return;

        const auto archive = resourceFolder.getChildFile (fmt::format ("{}.pak", kProductId));
        for (auto r : { kResolutionS, kResolutionM, kResolutionL })
        {
            auto& set = resolution_assets[r];
            set.LoadResolution (archive, r, errors);
            if (onLoaded)
                onLoaded (r, set);
        }
        shared_jpg_assets.LoadPackedFromFolder (archive, errors, "jpg", "jpg");
        if (onLoaded)
            onLoaded (kResolutionJpg, shared_jpg_assets);
    }
    catch (...)
    {
        // The caller holds instance_mutex through a scoped lock; nothing may leave.
        errors.Set (2);
    }
}
} // namespace stillwater
