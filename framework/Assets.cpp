/*
 * Holds the process-wide image sets and looks up a single image by name. Any lookup that fails
 * returns a transparent 64×64 placeholder.
 */
#include "framework/Assets.h"

namespace stillwater
{
std::mutex instance_mutex;
std::atomic<int32_t> instance_count { 0 };
std::map<Resolution, Assets> resolution_assets;
Assets shared_jpg_assets;

Assets::Assets()
    : placeholder (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType())
{
    images.max_load_factor (1.0f);
}

Assets::~Assets()
{
    // Names, then the map, then the placeholder.
    names.clear();
    images.clear();
}

juce::Image& Assets::GetImage (const juce::String& name, Errors& errors)
{
    return GetImage (name, &errors);
}

juce::Image& Assets::GetImage (const juce::String& name, Errors* errors)
{
    // The non-const overload reuses the const lookup, and the cast strips a const that this
    // object's members never actually had.
    return const_cast<juce::Image&> (static_cast<const Assets&> (*this).GetImage (name, errors));
}

const juce::Image& Assets::GetImage (const juce::String& name, Errors* errors) const
{
    // An empty set is treated as not yet loaded, so it returns the placeholder without recording
    // any error code.
    if (images.empty())
        return placeholder;

    if (auto it = images.find (name); it != images.end())
        return it->second;

    if (errors != nullptr)
        errors->Set (3);
    return placeholder;
}
} // namespace stillwater
