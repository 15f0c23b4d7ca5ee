/*
 * Picks the editor's UI scale and background resolution. ChooseUiScale records each resolution's
 * "ui" image size and takes the display's scale and logical size, falling back to defaults when
 * they are unusable. It snaps their product to a common screen size and picks or forces a
 * resolution from scaling. MainDisplay reads JUCE only on the message thread and caches the result
 * for other callers.
 */
#include "editor/UiScale.h"

#include "editor/product/UiTables.h"
#include "framework/Log.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <fmt/format.h>
#include <mutex>
#include <optional>

namespace stillwater
{
namespace
{
// Widths and heights are mixed; the first entry within 2 wins, so 1919.5 snaps to 1920 and 1281 to
// 1280.
constexpr float kSnapSizes[] = { 1920, 1080, 2560, 1440, 3840, 2160, 1024, 1050, 1200, 1280, 1360,
                                 1366, 1600, 1680, 1800, 2880, 3440, 5120, 720,  768,  800,  900 };

// The image lookup rule of the image sets: an empty set answers with its
// placeholder silently, a loaded set without the name records code 3.
const juce::Image& UiImage (const Assets& set, Errors& errors)
{
    if (set.images.empty())
        return set.placeholder;
    const auto found = set.images.find ("ui");
    if (found != set.images.end())
        return found->second;
    errors.Set (3);
    return set.placeholder;
}

bool FitsWithin (const UiScaleState& state, Resolution resolution)
{
    const auto found = state.uiSizes.find (resolution);
    // Strictly under three quarters of the physical size in both dimensions: at 1920 x 1080 the
    // limits are 1440 x 810, so 1200 x 800 fits and 1296 x 1080 does not. A resolution without a
    // recorded size never fits.
    return found != state.uiSizes.end() && state.physicalWidth * 0.75f > found->second.first
           && state.physicalHeight * 0.75f > found->second.second;
}

std::optional<display_t> ReadJuceDisplay()
{
    const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (main == nullptr)
        return std::nullopt;
    display_t d;
    d.scale = (float) main->scale;
    d.logicalWidth = (float) main->totalArea.getWidth();
    d.logicalHeight = (float) main->totalArea.getHeight();
    // A scale of 0 would make every later size division fail.
    if (! (d.scale > 0.0f) || ! std::isfinite (d.scale) || ! (d.logicalWidth > 0.0f) || ! (d.logicalHeight > 0.0f))
        return std::nullopt;
    return d;
}
} // namespace

display_t MainDisplay()
{
    // JUCE's desktop may only be asked on the message thread; a processor built
    // elsewhere takes what the message thread saw last.
    static std::mutex mutex;
    static std::optional<display_t> lastSeen;
    // On the message thread every call refreshes the cache, with the defaults when the read fails.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const auto d = ReadJuceDisplay().value_or (display_t {});
        std::lock_guard<std::mutex> lock (mutex);
        lastSeen = d;
        return d;
    }
    std::lock_guard<std::mutex> lock (mutex);
    return lastSeen.value_or (display_t {});
}

float SnapScreenSize (float size)
{
    for (const float candidate : kSnapSizes)
        if (std::abs (size - candidate) < 2.0f)
            return candidate;
    // A size far from every entry is only rounded: 1500.3 becomes 1500.
    return std::round (size);
}

int32_t PickResolution (const UiScaleState& state)
{
    if (FitsWithin (state, kResolutionL))
        return kResolutionL;
    if (FitsWithin (state, kResolutionM))
        return kResolutionM;
    // kResolutionS is the fallback and is not checked against the display.
    return kResolutionS;
}

void ChooseUiScale (UiScaleState& state, const std::map<Resolution, Assets>& images, int32_t scaling, Errors& errors)
{
    ChooseUiScale (state, images, scaling, errors, MainDisplay());
}

void ChooseUiScale (UiScaleState& state, const std::map<Resolution, Assets>& images, int32_t scaling, Errors& errors,
                    const display_t& display)
{
    for (const auto& [resolution, set] : images)
    {
        const auto& image = UiImage (set, errors);
        // Entries are only added or overwritten here, and a set without "ui" records its
        // placeholder's size.
        state.uiSizes[resolution] = { (float) image.getWidth(), (float) image.getHeight() };
    }

    // Never a scale or size of 0: the editor divides by them.
    const display_t fallback;
    const bool usable = display.scale > 0.0f && std::isfinite (display.scale) && display.logicalWidth > 0.0f
                        && display.logicalHeight > 0.0f && std::isfinite (display.logicalWidth * display.scale)
                        && std::isfinite (display.logicalHeight * display.scale);
    const auto& d = usable ? display : fallback;
    state.scale = d.scale;
    state.logicalWidth = d.logicalWidth;
    state.logicalHeight = d.logicalHeight;
    // Logical 1440 x 900 at scale 2 gives physical 2880 x 1800.
    state.physicalWidth = SnapScreenSize (state.logicalWidth * state.scale);
    state.physicalHeight = SnapScreenSize (state.logicalHeight * state.scale);

    switch (scaling)
    {
        // 0 picks by the display and 1 to 3 force a resolution; any other value leaves
        // state.resolution as it was.
        case 0: state.resolution = PickResolution (state); break;
        case 1: state.resolution = kResolutionS; break;
        case 2: state.resolution = kResolutionM; break;
        case 3: state.resolution = kResolutionL; break;
        default: break;
    }

    // Logged only when the scale or the snapping makes physical differ from logical.
    if (std::abs (state.logicalWidth - state.physicalWidth) > 0.001f
        || std::abs (state.logicalHeight - state.physicalHeight) > 0.001f)
        Log (fmt::format ("Scale: {:4f}, Logical: ({:.1f},{:.1f}) -> Physical: ({:.1f},{:.1f}), Res {:d}", state.scale,
                          state.logicalWidth, state.logicalHeight, state.physicalWidth, state.physicalHeight,
                          state.resolution));
}
} // namespace stillwater

namespace stillwater
{
namespace
{
template <typename Table>
juce::Rectangle<float> ScaledArea (const Table& table, const std::string& name, float scale)
{
    const auto found = table.find (name);
    if (found == table.end())
        return {};
    const auto& a = found->second.area;
    return { a.getX() * scale, a.getY() * scale, a.getWidth() * scale, a.getHeight() * scale };
}
} // namespace

float GetDisplayScale()
{
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        if (! display.isMain)
            continue;
        const auto scale = (float) display.scale;
        return scale > 0.0f && std::isfinite (scale) ? scale : 1.0f;
    }
    return 1.0f;
}

juce::Rectangle<float> LookupLayoutRect (const std::string& name, float scale)
{
    return ScaledArea (TileLayout, name, scale);
}

juce::Rectangle<float> LookupScreenRect (const std::string& name, float scale)
{
    return ScaledArea (ScreenLayout, name, scale);
}
} // namespace stillwater
