#pragma once
// Direct form I for four lanes at once (two stereo sections side by side), each
// lane with its own coefficients. The operations and their order are those of
//   y = invA0 * (b0 x + b1 x1 + b2 x2 + na1 y1 + na2 y2)
// evaluated left to right, so every lane is bit for bit a scalar section.
#include <xmmintrin.h>

#include "engine/dsp/StereoSectionLanes.h"

namespace stillwater
{
struct QuadDf1
{
    alignas (16) float x1[4] {};
    alignas (16) float x2[4] {};
    alignas (16) float y1[4] {};
    alignas (16) float y2[4] {};
    df1_coef_lanes_t coefs;

    // Lanes 2 * section and 2 * section + 1 (left, right) take c.
    void SetSection (int section, const BiquadCoefs& c) noexcept { coefs.Set (2 * section, 2, c); }

    __m128 Step (__m128 x) noexcept
    {
        const __m128 X1 = _mm_load_ps (x1), X2 = _mm_load_ps (x2), Y1 = _mm_load_ps (y1), Y2 = _mm_load_ps (y2);
        const __m128 y = coefs.Step (x, X1, X2, Y1, Y2);
        _mm_store_ps (x2, X1);
        _mm_store_ps (x1, x);
        _mm_store_ps (y2, Y1);
        _mm_store_ps (y1, y);
        return y;
    }

    void ClearState() noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
            x1[lane] = x2[lane] = y1[lane] = y2[lane] = 0.0f;
    }
};
} // namespace stillwater
