#pragma once
// Direct form I for four lanes at once (two stereo sections side by side), each
// lane with its own coefficients. The operations and their order are those of
//   y = invA0 * (b0 x + b1 x1 + b2 x2 + na1 y1 + na2 y2)
// evaluated left to right, so every lane is bit for bit a scalar section.
#include <xmmintrin.h>

#include "engine/dsp/Biquad.h"

namespace stillwater
{
struct QuadDf1
{
    alignas (16) float x1[4] {};
    alignas (16) float x2[4] {};
    alignas (16) float y1[4] {};
    alignas (16) float y2[4] {};
    alignas (16) float b0[4] {};
    alignas (16) float b1[4] {};
    alignas (16) float b2[4] {};
    alignas (16) float na1[4] {};
    alignas (16) float na2[4] {};
    alignas (16) float invA0[4] {};

    // Lanes 2 * section and 2 * section + 1 (left, right) take c.
    void SetSection (int section, const BiquadCoefs& c) noexcept
    {
        for (int lane = 2 * section; lane < 2 * section + 2; ++lane)
        {
            b0[lane] = c.b0;
            b1[lane] = c.b1;
            b2[lane] = c.b2;
            na1[lane] = c.na1;
            na2[lane] = c.na2;
            invA0[lane] = c.invA0;
        }
    }

    __m128 Step (__m128 x) noexcept
    {
        const __m128 X1 = _mm_load_ps (x1), X2 = _mm_load_ps (x2), Y1 = _mm_load_ps (y1), Y2 = _mm_load_ps (y2);
        __m128 acc = _mm_mul_ps (_mm_load_ps (b0), x);
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (b1), X1));
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (b2), X2));
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (na1), Y1));
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (na2), Y2));
        const __m128 y = _mm_mul_ps (_mm_load_ps (invA0), acc);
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
