#pragma once
// Biquad records of the reverb engine and their cookbook designs. Designs run in
// double from the rate and are stored as floats; a design that fails its checks
// leaves a plain gain of one half rather than an unstable section.
#include <cstdint>

#include "engine/dsp/StereoDf1.h"

struct BiquadCoefs
{
    float b1 = 0.0f, b2 = 0.0f, na1 = 0.0f, na2 = 0.0f, a0 = 0.0f, b0 = 0.0f, invA0 = 0.0f;

    static BiquadCoefs Unity() noexcept { return { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f }; }
    static BiquadCoefs Fallback() noexcept { return { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 1.0f }; }
};

// Two channels run in direct form I with one coefficient set; state interleaved (L, R).
struct StereoBiquad
{
    float x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};
    BiquadCoefs coefs;

    inline float Step (int ch, float x) noexcept
    {
        const auto& c = coefs;
        const float y = c.invA0 * (c.b0 * x + c.b1 * x1[ch] + c.b2 * x2[ch] + c.na1 * y1[ch] + c.na2 * y2[ch]);
        x2[ch] = x1[ch];
        x1[ch] = x;
        y2[ch] = y1[ch];
        y1[ch] = y;
        return y;
    }

    // Both channels at once; the same result as Step (0, left), Step (1, right).
    inline void Process (float& left, float& right) noexcept
    {
        const auto& c = coefs;
        stillwater::StereoDf1Step (x1, x2, y1, y2, c.b0, c.b1, c.b2, c.na1, c.na2, c.invA0, left, right);
    }

    void ClearState() noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
            x1[ch] = x2[ch] = y1[ch] = y2[ch] = 0.0f;
    }
};

struct MonoBiquad
{
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    BiquadCoefs coefs;

    inline float Process (float x) noexcept
    {
        const auto& c = coefs;
        const float y = c.invA0 * (c.b0 * x + c.b1 * x1 + c.b2 * x2 + c.na1 * y1 + c.na2 * y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void ClearState() noexcept { x1 = x2 = y1 = y2 = 0.0f; }
};

// Cookbook designs: w = 2 pi f / rate, alpha = sin w / D. Shelves take the linear
// gain A = 10^(dB / 40).
namespace biquad
{
BiquadCoefs LowShelf (uint64_t rate, float f, double A, double D);
BiquadCoefs HighShelf (uint64_t rate, float f, double A, double D);
BiquadCoefs Allpass (uint64_t rate, float f, double D);
BiquadCoefs Lowpass (uint64_t rate, float f, double D);
BiquadCoefs Highpass (uint64_t rate, float f, double D);
// Band-pass with a constant 0 dB peak.
BiquadCoefs Bandpass (uint64_t rate, float f, double D);
} // namespace biquad
