#pragma once
// The chain's parameter record: once per block a fresh snapshot (the targets),
// and the processor's smoothed copy, which the chain moves towards them.
#include <cstdint>

struct smooth_params_t
{
    float zoomer_mix = 0.0f;
    float zoomer_speed = 0.0f;
    float phaser_mix = 0.0f;
    float voice_mix = 0.0f;
    float voice_vowel = 0.0f;
    float voice_tone = 0.0f;
    float chorus_mix = 0.0f;
    float chorus_halo = 0.0f;
    float chorus_tone = 0.0f;
    float chorus_invertedmono = 0.0f;
    float reverb_mix = 0.0f;
    float reverb_size = 0.0f;
    float reverb_shape = 0.0f;
    float reverb_tone = 0.0f;
    float sparkle = 0.0f;
    bool reverb_percmode = false;
    float grit = 0.0f;
    uint64_t coef_rate = 0;
    float coef_8ms = 0.0f;
    float coef_4ms = 0.0f;
};

namespace filigree
{
// A unit runs only while its smoothed mix is above this.
inline constexpr float kGateThreshold = 1e-5f;

// Recomputes the two smoothing coefficients when the internal rate moved.
void UpdateSmoothingCoefficients (smooth_params_t& smoothed, uint64_t internalRate) noexcept;

// One smoothing step (every fourth internal sample): each chain field covers
// its share of the way to its target; the reverb fields are left alone.
void SmoothTowards (smooth_params_t& smoothed, const smooth_params_t& target) noexcept;

// True when every field SmoothTowards moves already equals its target (and is
// no negative zero), so that a step would leave the record bit for bit as it is.
bool ChainSettled (const smooth_params_t& smoothed, const smooth_params_t& target) noexcept;
} // namespace filigree
