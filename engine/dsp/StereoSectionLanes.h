#pragma once
// A stereo section's coefficients kept in four lanes each, so that every product
// of the step takes its coefficient straight from memory instead of spreading a
// scalar first. The state stays in the StereoBiquad; the operations and their
// order are StereoDf1StepPacked's, so the result is bit for bit the same.
#include <xmmintrin.h>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/StereoDf1.h"

namespace stillwater
{
struct stereo_coef_lanes_t
{
    alignas (16) float b0[4] {};
    alignas (16) float b1[4] {};
    alignas (16) float b2[4] {};
    alignas (16) float na1[4] {};
    alignas (16) float na2[4] {};
    alignas (16) float invA0[4] {};

    void From (const BiquadCoefs& c) noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            b0[lane] = c.b0;
            b1[lane] = c.b1;
            b2[lane] = c.b2;
            na1[lane] = c.na1;
            na2[lane] = c.na2;
            invA0[lane] = c.invA0;
        }
    }
};

// x carries (left, right) in its low lanes and the result comes back the same way.
inline __m128 StereoSectionStep (StereoBiquad& f, const stereo_coef_lanes_t& k, __m128 x) noexcept
{
    const __m128 X1 = LoadPair (f.x1), X2 = LoadPair (f.x2), Y1 = LoadPair (f.y1), Y2 = LoadPair (f.y2);
    __m128 acc = _mm_mul_ps (_mm_load_ps (k.b0), x);
    acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (k.b1), X1));
    acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (k.b2), X2));
    acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (k.na1), Y1));
    acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (k.na2), Y2));
    const __m128 y = _mm_mul_ps (_mm_load_ps (k.invA0), acc);
    StorePair (f.x2, X1);
    StorePair (f.x1, x);
    StorePair (f.y2, Y1);
    StorePair (f.y1, y);
    return y;
}
} // namespace stillwater
