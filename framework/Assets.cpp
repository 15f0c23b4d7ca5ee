#include "framework/Assets.h"

namespace stillwater
{
std::mutex instance_mutex;
std::atomic<int32_t> instance_count { 0 };
std::map<Resolution, Assets> resolution_assets;
Assets shared_jpg_assets;

Assets::Assets()
    : placeholder (juce::Image::ARGB, 64, 64, true)
{
}
} // namespace stillwater
