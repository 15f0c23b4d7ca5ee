#pragma once
// The left screen's picture: the phaser as two circles whose inner rings
// follow its modulation, flanked by two small dials, with the zoomer's
// particles flying out from the middle.
#include <juce_graphics/juce_graphics.h>
#include <array>

#include "editor/product/FiligreeGraphics.h"

namespace filigree
{
struct phaser_dial_t
{
    juce::Rectangle<float> box;
    juce::Point<float> centre, longEnd, shortEnd;
};

struct phaser_picture_t
{
    juce::Colour bg, fg;
    bool drawn;       // anything beyond the background and the switch
    bool particlesOn; // the zoomer's particles move and show
    float cx, cy;
    float L, o;
    std::array<juce::Rectangle<float>, 2> boxes; // left, right circle
    bool ringsOn;
    float ringOpacity, ringThickness;
    std::array<juce::Rectangle<float>, 2> rings;
    std::array<juce::Colour, 2> fills;
    std::array<phaser_dial_t, 2> dials;
    float handOpacity;
};

phaser_picture_t LayOutPhaser (const phaser_cache_t& cache, const juce::Rectangle<int>& area, bool hovered);
} // namespace filigree
