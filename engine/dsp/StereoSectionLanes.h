#pragma once
// Section coefficients kept spread over four lanes (one section in all four, or
// two sections in two lanes each), so that every product of the step takes its
// coefficient straight from memory instead of spreading a scalar first. The state stays in the StereoBiquad; the operations and their
// order are StereoDf1StepPacked's, so the result is bit for bit the same.
#include <xmmintrin.h>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/StereoDf1.h"

namespace stillwater
{
struct df1_coef_lanes_t
{
    alignas (16) float b0[4] {};
    alignas (16) float b1[4] {};
    alignas (16) float b2[4] {};
    alignas (16) float na1[4] {};
    alignas (16) float na2[4] {};
    alignas (16) float invA0[4] {};

    // Lanes first .. first + count - 1 take c.
    void Set (int first, int count, const BiquadCoefs& c) noexcept
    {
        for (int lane = first; lane < first + count; ++lane)
        {
            b0[lane] = c.b0;
            b1[lane] = c.b1;
            b2[lane] = c.b2;
            na1[lane] = c.na1;
            na2[lane] = c.na2;
            invA0[lane] = c.invA0;
        }
    }
    void From (const BiquadCoefs& c) noexcept { Set (0, 4, c); }

    __m128 Step (__m128 x, __m128 X1, __m128 X2, __m128 Y1, __m128 Y2) const noexcept
    {
        return Df1Lanes (_mm_load_ps (b0), _mm_load_ps (b1), _mm_load_ps (b2), _mm_load_ps (na1), _mm_load_ps (na2),
                         _mm_load_ps (invA0), x, X1, X2, Y1, Y2);
    }
};

// x carries (left, right) in its low lanes and the result comes back the same way.
inline __m128 StereoSectionStep (StereoBiquad& f, const df1_coef_lanes_t& k, __m128 x) noexcept
{
    const __m128 X1 = LoadPair (f.x1), X2 = LoadPair (f.x2), Y1 = LoadPair (f.y1), Y2 = LoadPair (f.y2);
    const __m128 y = k.Step (x, X1, X2, Y1, Y2);
    StorePair (f.x2, X1);
    StorePair (f.x1, x);
    StorePair (f.y2, Y1);
    StorePair (f.y1, y);
    return y;
}
} // namespace stillwater
