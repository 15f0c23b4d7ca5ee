#pragma once
// Image sets loaded from the packed resource file, shared by every instance.
#include <juce_graphics/juce_graphics.h>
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

extern std::mutex instance_mutex;
extern std::atomic<int32_t> instance_count;
extern std::map<Resolution, Assets> resolution_assets;
extern Assets shared_jpg_assets;
} // namespace stillwater
