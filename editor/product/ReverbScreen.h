#pragma once
// The right screen's picture: the reverb as a rounded square room with echo
// outlines, sparkle squares inside, and cross-hair marks for small rooms.
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <cstddef>

#include "editor/product/FiligreeGraphics.h"

namespace filigree
{
struct reverb_square_t
{
    juce::Rectangle<float> box;
    float corner;
    float opacity;
};

struct reverb_picture_t
{
    bool drawn; // mix above 1e-5
    juce::Colour bg, tint, room;
    float k; // brightness of the room colour
    float D, inner, left, top;
    bool marksOn;
    float fade;
    juce::Colour markColour;
    std::array<juce::Line<float>, 3> marks;
    float thickness;
    // Main square, then the echo outlines (outer first), then the sparkle squares.
    std::array<reverb_square_t, 5> squares;
    size_t squareCount;
    size_t echoCount, sparkleCount;
};

// Brightness of the room colour over the mix: 0.02, 0.7, 0.8, 1 at 0, 1/3, 2/3, 1.
float RoomBrightness (float mix) noexcept;

reverb_picture_t LayOutReverb (const reverb_cache_t& cache, const juce::Rectangle<int>& area, bool hovered);
} // namespace filigree
