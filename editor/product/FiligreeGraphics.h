#pragma once
// The drawing state of the editor's three screens. It lives in the processor,
// not the editor, so the phaser's particles and the random sequence run on
// across closing and reopening the window. Update members copy the
// processor's values into a cache (atomic loads only) and say whether
// anything moved; paint members draw from the cache alone.
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <cstdint>

class FiligreeAudioProcessor;

namespace filigree
{
struct ensemble_cache_t
{
    float voiceMix = -1.0f; // -1: no parameter gives it, so the first update reports a change
    float vowel = 0.0f;
    float voiceTone = 0.0f;
    float chorusMix = 0.0f;
    float halo = 0.0f;
    float chorusTone = 0.0f;
    bool invertedMono = false;
    bool hovered = false;
    int32_t errorCode = 0;
    bool bypassed = false;
};

struct reverb_cache_t
{
    float mix = -1.0f;
    float shape = 0.0f; // 0..0.8
    float size = 0.0f;
    float sparkle = 0.0f;
    float tone = 0.0f;
    bool percussive = false;
    bool hovered = false;
};

struct phaser_cache_t
{
    float phaserMix = -1.0f;
    float width = 0.0f;
    float speed = 0.0f;
    float zoomerMix = 0.0f;
    float zoomerSpeed = 0.0f;
    bool reducedMovement = false;
    std::array<float, 6> display {};
    bool overdrive = false;
    bool hovered = false;
};

struct particle_t
{
    float x = 0.0f, y = 0.0f;
    float dirX = 0.0f, dirY = 0.0f; // y points up
    float speed = 0.0f;
    float acceleration = 0.0f;
    bool active = false;
};

// A cached float counts as moved by 1e-5 or more, or when the difference is NaN.
inline bool Moved (float cached, float now) noexcept
{
    const float d = cached - now;
    return ! (d < 1e-5f && d > -1e-5f);
}

// Held by the processor as FiligreeAudioProcessor::Graphics.
struct ScreenDrawings
{
    static constexpr size_t kParticles = 16;

    uint64_t randomState = 0;
    ensemble_cache_t ensemble;
    reverb_cache_t reverb;
    phaser_cache_t phaser;
    std::array<particle_t, kParticles> particles {};

    bool UpdateEnsemble (FiligreeAudioProcessor* processor, bool hovered);
    void PaintEnsemble (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered) const;
    bool UpdateReverb (FiligreeAudioProcessor* processor, bool hovered);
    void PaintReverb (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered) const;
    bool UpdatePhaser (FiligreeAudioProcessor* processor, bool hovered);
    void PaintPhaser (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered);

    // Sentinels and particles as a new editor needs them; the random state runs on.
    void ResetForEditor() noexcept;

    // One draw of the 48-bit generator: a float in [0, 1).
    float NextRandom() noexcept;

    // One paint's worth of particle life in a W-wide picture centred at
    // (cx, cy): at most one birth, every live particle moved, escapees freed.
    void StepParticles (float W, float cx, float cy) noexcept;
};
} // namespace filigree
