#pragma once
// Image sets loaded from the packed resource file, shared by every instance.
#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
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

    juce::Image placeholder;
    std::map<std::string, juce::Image> images;
    std::vector<std::string> names;
};

using AssetsLoadedCallback = std::function<void (Resolution, Assets&)>;

// Fills resolution_assets (0, 1, 2) and shared_jpg_assets from the packed
// resources in `resourceFolder`, calling `onLoaded` after each set. The caller
// holds instance_mutex and has found resolution_assets empty. Failures are
// recorded in `errors`; an exception from decoding may leave it.
void LoadSharedImageSets (const juce::File& resourceFolder, Errors& errors, const AssetsLoadedCallback& onLoaded);

extern std::mutex instance_mutex;
extern std::atomic<int32_t> instance_count;
extern std::map<Resolution, Assets> resolution_assets;
extern Assets shared_jpg_assets;
} // namespace stillwater
