#pragma once
// Image sets loaded from the packed resource file, shared by every instance.
#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Errors.h"

namespace stillwater
{
// 0, 1, 2 for the entry prefixes "S", "M", "L"; 99 for the shared "jpg" set.
enum Resolution : int32_t
{
    kResolutionS = 0,
    kResolutionM = 1,
    kResolutionL = 2,
    kResolutionJpg = 99,
};

struct Assets
{
    Assets();
    ~Assets();

    // Entries whose stored path begins with prefix (case-sensitive) and ends
    // with suffix (ignoring case) are decoded into this set; failures go to errors.
    void LoadPackedFromFolder (const juce::File& archive, Errors& errors,
                               const std::string& prefix, const std::string& suffix);
    // "S", "M" or "L" for 0, 1, 2 (empty otherwise) with the suffix "png".
    void LoadResolution (const juce::File& archive, Resolution resolution, Errors& errors);

    // The stored image, or the placeholder: silently for an empty set, with
    // code 3 for a name the set lacks.
    juce::Image& GetImage (const juce::String& name, Errors& errors);
    juce::Image& GetImage (const juce::String& name, Errors* errors);
    const juce::Image& GetImage (const juce::String& name, Errors* errors) const;

    juce::Image placeholder;
    std::unordered_map<juce::String, juce::Image> images;
    std::vector<std::string> names;
};

using AssetsLoadedCallback = std::function<void (Resolution, Assets&)>;

extern std::mutex instance_mutex;
extern std::atomic<int32_t> instance_count;
extern std::map<Resolution, Assets> resolution_assets;
extern Assets shared_jpg_assets;

// Fills resolution_assets (0, 1, 2) and shared_jpg_assets from
// resourceFolder/filigree.pak, calling onLoaded after each set. The caller holds
// instance_mutex and calls this only while resolution_assets is empty; a folder
// that is not a directory loads nothing. Never throws.
void LoadSharedImageSets (const juce::File& resourceFolder, Errors& errors,
                          const AssetsLoadedCallback& onLoaded);

// How many decodes run at once: clamp(physical cores, 3, 9) - 1.
int DecodeCapacity (int physicalCores) noexcept;

// The image name of a stored path: after the last '/' or '\\', before the last
// '.'; empty when no '.' follows the last separator.
juce::String ImageNameFromPath (const juce::String& storedPath);

// Whether a stored path belongs to the set of prefix and suffix.
bool EntryMatches (const juce::String& storedPath, const std::string& prefix, const std::string& suffix);

namespace detail
{
// Tests replace the decoder to count concurrency or make a task throw;
// empty means the normal decoder.
using DecodeOverride = std::function<juce::Image (juce::InputStream&)>;
void SetDecodeOverride (DecodeOverride decode);
} // namespace detail
} // namespace stillwater
