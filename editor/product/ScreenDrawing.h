#pragma once
// Drawing helpers shared by the three screens: the caption band, the
// two-option mode switch, the red message panel, and the steps every screen
// paint begins and ends with. The geometry is split out so it can be checked
// without reading pixels.
#include <juce_graphics/juce_graphics.h>
#include <cstddef>
#include <string>

namespace stillwater
{
inline constexpr juce::uint32 kScreenBackground = 0xff101010;
inline constexpr juce::uint32 kScreenBackgroundHovered = 0xff202020;

struct caption_geometry_t
{
    float top, b, mid;
    juce::Rectangle<float> band;
    juce::Rectangle<float> textBox;
    size_t font;
};

struct mode_switch_geometry_t
{
    juce::Rectangle<float> first, second;
    size_t font;
};

// What the per-option step draws with.
struct mode_switch_pen_t
{
    const juce::Colour& dark;
    const juce::Colour& light;
    juce::Graphics& g;
};

caption_geometry_t CaptionGeometry (const juce::Rectangle<float>& area) noexcept;
mode_switch_geometry_t ModeSwitchGeometry (const juce::Rectangle<float>& area) noexcept;
// The area a screen hands to DrawModeSwitch: its content area pulled in and down.
juce::Rectangle<float> ModeSwitchArea (const juce::Rectangle<int>& area) noexcept;

void DrawScreenCaption (juce::Graphics& g, const juce::Rectangle<float>& area, const std::string& text);
void DrawModeSwitch (juce::Graphics& g, const std::string& first, const std::string& second, int state,
                     juce::Rectangle<float> area);
void DrawModeSwitchOption (const mode_switch_pen_t& c, const juce::Rectangle<float>& box, const std::string& label,
                           bool active);
void DrawMessagePanel (juce::Graphics& g, const juce::Rectangle<int>& area, const std::string& text);

// Step 1 of every screen: the background, lighter while hovered.
juce::Colour ScreenBackground (bool hovered) noexcept;
void PaintScreenBackground (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered);
// The last steps: the hover caption, then the mode switch.
void PaintCaptionAndSwitch (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered, const std::string& first,
                            const std::string& second, bool state);
} // namespace stillwater
