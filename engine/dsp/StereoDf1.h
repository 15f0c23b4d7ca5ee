#pragma once
// Direct form I for two channels with one coefficient set, both channels in one
// SSE register. The operations and their order are those of the scalar form
//   y = invA0 * (b0 x + b1 x1 + b2 x2 + na1 y1 + na2 y2)
// evaluated left to right, so the result is bit for bit the same.
#include <xmmintrin.h>

namespace stillwater
{
inline __m128 LoadPair (const float* p) noexcept
{
    return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p));
}

inline void StorePair (float* p, __m128 v) noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (p), v); }

// The arithmetic every lane form of the section shares, on coefficients and
// history already in registers; each lane is bit for bit the scalar section.
inline __m128 Df1Lanes (__m128 b0, __m128 b1, __m128 b2, __m128 na1, __m128 na2, __m128 invA0, __m128 x,
                        __m128 X1, __m128 X2, __m128 Y1, __m128 Y2) noexcept
{
    __m128 acc = _mm_mul_ps (b0, x);
    acc = _mm_add_ps (acc, _mm_mul_ps (b1, X1));
    acc = _mm_add_ps (acc, _mm_mul_ps (b2, X2));
    acc = _mm_add_ps (acc, _mm_mul_ps (na1, Y1));
    acc = _mm_add_ps (acc, _mm_mul_ps (na2, Y2));
    return _mm_mul_ps (invA0, acc);
}

// The same on coefficients kept spread over four lanes, in the order b0, b1, b2, na1, na2, invA0.
inline __m128 Df1Lanes (const float (*c)[4], __m128 x, __m128 X1, __m128 X2, __m128 Y1, __m128 Y2) noexcept
{
    return Df1Lanes (_mm_load_ps (c[0]), _mm_load_ps (c[1]), _mm_load_ps (c[2]), _mm_load_ps (c[3]),
                     _mm_load_ps (c[4]), _mm_load_ps (c[5]), x, X1, X2, Y1, Y2);
}

// x1..y2 hold (left, right); x carries (left, right) in its low lanes and the
// result comes back the same way.
inline __m128 StereoDf1StepPacked (float* x1, float* x2, float* y1, float* y2, float b0, float b1, float b2,
                                   float na1, float na2, float invA0, __m128 x) noexcept
{
    const __m128 X1 = LoadPair (x1), X2 = LoadPair (x2), Y1 = LoadPair (y1), Y2 = LoadPair (y2);
    const __m128 y = Df1Lanes (_mm_set1_ps (b0), _mm_set1_ps (b1), _mm_set1_ps (b2), _mm_set1_ps (na1),
                               _mm_set1_ps (na2), _mm_set1_ps (invA0), x, X1, X2, Y1, Y2);
    StorePair (x2, X1);
    StorePair (x1, x);
    StorePair (y2, Y1);
    StorePair (y1, y);
    return y;
}

// x1..y2 hold (left, right); left and right are replaced by the outputs.
inline void StereoDf1Step (float* x1, float* x2, float* y1, float* y2, float b0, float b1, float b2, float na1,
                           float na2, float invA0, float& left, float& right) noexcept
{
    const __m128 y = StereoDf1StepPacked (x1, x2, y1, y2, b0, b1, b2, na1, na2, invA0,
                                          _mm_setr_ps (left, right, 0.0f, 0.0f));
    left = _mm_cvtss_f32 (y);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
}
} // namespace stillwater
