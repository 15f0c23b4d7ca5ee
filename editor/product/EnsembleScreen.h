#pragma once
// The centre screen's picture, worked out from the ensemble cache: four
// chorus voices of three circles each that glide between the model layouts,
// the voice filter's nested squares, and the model names.
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <cstddef>
#include <string>

#include "editor/product/FiligreeGraphics.h"

namespace filigree
{
struct ens_circle_t
{
    juce::Rectangle<float> box;
    float opacity; // w^2 times the fade near the label line
};

struct ens_text_t
{
    std::string text;
    juce::Rectangle<float> box;
    float alpha;
    bool big;
};

struct ensemble_picture_t
{
    juce::Colour bg, fg, chorus, voice, text;
    juce::uint8 aC;
    int model, next; // i and j
    float f;
    float u;
    juce::Rectangle<float> r0;
    juce::Point<float> ref;
    std::array<ens_circle_t, 4> inner, middle, outer;
    // Voice squares (empty when the voice is off), centred on the same point.
    bool squaresOn;
    std::array<juce::Rectangle<float>, 4> squares;
    float cornerFactor; // corner = cornerFactor x side
    float squareOpacity;
    // Texts in drawing order; those at alpha 0.1 or below are left out.
    std::array<ens_text_t, 4> texts;
    size_t textCount;
    size_t smallFont, bigFont;
};

// Halo clamped to 0..8 (NaN: 0), then split into model i and fraction f.
void SplitHalo (float halo, int& i, float& f) noexcept;

// The four voice-square sizes as fractions of the width, before the tone.
float VoiceSquareFraction (int n, float vowel) noexcept;

ensemble_picture_t LayOutEnsemble (const ensemble_cache_t& cache, const juce::Rectangle<int>& area, bool hovered);

// The red panel's text for a pending error code.
std::string ErrorPanelText (int32_t code);
} // namespace filigree
