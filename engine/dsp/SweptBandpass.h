#pragma once
// Band-pass biquad swept across 16 precomputed coefficient sets: moving the
// centre frequency per sample costs one interpolation, not a trig design.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/dsp/StereoDf1.h"

// One coefficient set; na1/na2 are the negated feedback coefficients and a0 is
// kept unnormalised, so the tick multiplies by inva0 once.
struct bandpass_coefs_t
{
    float b1;
    float b2;
    float na1;
    float na2;
    float a0;
    float b0;
    float inva0;
};

// Constant 0 dB peak band-pass at frequency for twoQ = 2Q, designed in double.
// Above 0.46 * rate, or when the design is degenerate, returns the set that
// passes half the input unchanged.
bandpass_coefs_t DesignBandpass (float frequency, float twoQ, uint64_t rate);

// The half-gain set a failing design leaves behind.
constexpr bandpass_coefs_t kBandpassFallback { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 1.0f };

template <size_t N>
struct SweptBandpass
{
    static constexpr int kSets = 16;
    static constexpr float kPositionEpsilon = 1.1920929e-06f;

    struct state_t
    {
        float x1[N];
        float x2[N];
        float y1[N];
        float y2[N];
    };

    state_t state {};
    state_t saved {};   // second copy for two-pass processing
    bandpass_coefs_t current {};
    float position = -1.0f;   // -1 forces the first SetPosition to compute
    std::array<bandpass_coefs_t, kSets> sets {};

    // Brings current to position p in 0..1 (i/15 is sets[i]). Out-of-range and
    // NaN positions are clamped before they become a set index. Returns whether
    // the coefficients were recomputed.
    bool SetPosition (float p) noexcept
    {
        if (! (p > 0.0f))
            p = 0.0f;
        else if (p > 1.0f)
            p = 1.0f;
        const float delta = p - position;
        if ((delta < 0.0f ? -delta : delta) <= kPositionEpsilon)
            return false;
        const float q = p * (float) (kSets - 1);
        int k = (int) q;
        float r = q - (float) k;
        if (k >= kSets - 1)
        {
            k = kSets - 1;
            r = 0.0f;
        }
        const bandpass_coefs_t& s0 = sets[(size_t) k];
        if (r < kPositionEpsilon)
        {
            current.b1 = s0.b1;
            current.b2 = s0.b2;
            current.na1 = s0.na1;
            current.na2 = s0.na2;
            current.a0 = s0.a0;
            current.b0 = s0.b0;
        }
        else
        {
            const bandpass_coefs_t& s1 = sets[(size_t) k + 1];
            current.b1 = s0.b1 + (s1.b1 - s0.b1) * r;
            current.b2 = s0.b2 + (s1.b2 - s0.b2) * r;
            current.na1 = s0.na1 + (s1.na1 - s0.na1) * r;
            current.na2 = s0.na2 + (s1.na2 - s0.na2) * r;
            current.a0 = s0.a0 + (s1.a0 - s0.a0) * r;
            current.b0 = s0.b0 + (s1.b0 - s0.b0) * r;
        }
        current.inva0 = 1.0f / current.a0;
        position = p;
        return true;
    }

    // One sample per channel, direct form I.
    std::array<float, N> Tick (const std::array<float, N>& x) noexcept
    {
        std::array<float, N> out;
        if constexpr (N == 2)
        {
            // Both channels at once, bit for bit as the loop below.
            out = x;
            stillwater::StereoDf1Step (state.x1, state.x2, state.y1, state.y2, current.b0, current.b1, current.b2,
                                       current.na1, current.na2, current.inva0, out[0], out[1]);
            return out;
        }
        for (size_t c = 0; c < N; ++c)
        {
            const float y = current.inva0
                            * (current.b0 * x[c] + current.b1 * state.x1[c] + current.b2 * state.x2[c]
                               + current.na1 * state.y1[c] + current.na2 * state.y2[c]);
            state.x2[c] = state.x1[c];
            state.x1[c] = x[c];
            state.y2[c] = state.y1[c];
            state.y1[c] = y;
            out[c] = y;
        }
        return out;
    }
};
