#pragma once
// Vowel-formant filter: four parallel paths of two swept band-passes each,
// positioned along per-filter formant tables by vowel and tilted by tone.
#include "engine/dsp/SweptBandpass.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <xmmintrin.h>

class FormantBank
{
public:
    static constexpr int kFilters = 8;
    static constexpr int kPaths = 4;

    // Path p runs filters 2p and 2p + 1 in series. The records hold the sets,
    // the current coefficients and the positions; the audio history lives in
    // `history`, where the four paths run side by side.
    std::array<SweptBandpass<2>, kFilters> filters {};
    static constexpr std::array<float, 4> pathGain { 0.4875f, 1.0f, 0.8875f, 0.5125f };

    // [stage][channel]: stage 0 is each path's first filter, stage 1 its second;
    // lane p of every field is path p. Stage 1's x1 and x2 stay unused: its
    // input history is stage 0's y1 and y2.
    struct history_t
    {
        alignas (16) float x1[kPaths];
        alignas (16) float x2[kPaths];
        alignas (16) float y1[kPaths];
        alignas (16) float y2[kPaths];
    };
    history_t history[2][2] {};

    // A new bank with all 128 coefficient sets designed for the rate.
    static std::unique_ptr<FormantBank> Create (uint64_t rate);

    // One frame, (left, right) in lanes 0 and 1 (the result's lanes 2 and 3
    // are unspecified); controls are the smoothed 0..1 values.
    __m128 Process (__m128 frame, float mix, float vowel, float tone, float grit) noexcept;

    // One frame in place.
    void Process (float& left, float& right, float mix, float vowel, float tone, float grit) noexcept
    {
        const __m128 y = Process (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)), mix, vowel, tone, grit);
        left = _mm_cvtss_f32 (y);
        right = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // Chain form: a frame with left/right and a record with voice_* and grit.
    template <typename Frame, typename Params>
    Frame Process (Frame frame, const Params& smoothed) noexcept
    {
        Process (frame.left, frame.right, smoothed.voice_mix, smoothed.voice_vowel, smoothed.voice_tone, smoothed.grit);
        return frame;
    }

    // Filter k's audio history, both channels, in the single filter's layout.
    SweptBandpass<2>::state_t FilterState (int k) const noexcept;

    // Zeroes the audio history; coefficients and cached positions stay.
    void Clear() noexcept;

    // Formant table of filter k: geometric sweep from lo to hi Hz over the 16 sets.
    static constexpr float kLowHz[kFilters] { 100.0f, 216.0f, 167.0f, 206.0f, 676.0f, 806.0f, 2026.0f, 2478.0f };
    static constexpr float kHighHz[kFilters] { 559.0f, 671.0f, 1014.0f, 1208.0f, 1503.0f, 1841.0f, 3718.0f, 4575.0f };
    static float SetFrequency (int filter, int set);
    static float SetTwoQ (int set);
    static float VowelGain (float vowel) noexcept;

private:
    // The current coefficients of each stage, paths side by side:
    // [stage][b0, b1, b2, na1, na2, inva0][path].
    alignas (16) float stageCoefs[2][6][kPaths] {};
    // What vowel and tone alone decide, kept while they stay bit for bit the
    // same (a NaN never compares equal, so it always recomputes; -0 and +0
    // give the same results).
    float lastVowel = std::numeric_limits<float>::quiet_NaN();
    float lastTone = std::numeric_limits<float>::quiet_NaN();
    float scale = 0.0f;
    alignas (16) float weights[kPaths] {};

    void Follow (float vowel, float tone) noexcept;
};
