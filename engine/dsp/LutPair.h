#pragma once
// stillwater::ws_lut_read for two values at once (lanes 0 and 1): the same
// operations lane by lane, so the results are bit for bit the scalar ones,
// with the branches turned into masks and only the two table reads scalar.
#include <emmintrin.h>

namespace stillwater
{
// Lanes 0 and 1 of x through the 256-entry table t; lanes 2 and 3 of the
// result are unspecified.
inline __m128 ws_lut_read_pair (const float* t, __m128 x) noexcept
{
    const __m128 sign = _mm_set1_ps (-0.0f);
    const __m128 negative = _mm_cmplt_ps (x, _mm_setzero_ps());
    const __m128 magnitude = _mm_or_ps (_mm_and_ps (negative, _mm_xor_ps (x, sign)), _mm_andnot_ps (negative, x));
    const __m128 a = _mm_mul_ps (magnitude, _mm_set1_ps (128.0f));
    // !(a < 255) also catches NaN: such lanes read the last entry, and index 0
    // stands in for them so that no conversion sees them.
    const __m128 inside = _mm_cmplt_ps (a, _mm_set1_ps (255.0f));
    const __m128 safe = _mm_and_ps (inside, a);
    const __m128i i = _mm_cvttps_epi32 (safe);
    const int i0 = _mm_cvtsi128_si32 (i), i1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, _MM_SHUFFLE (1, 1, 1, 1)));
    const __m128 lo = _mm_unpacklo_ps (_mm_set_ss (t[i0]), _mm_set_ss (t[i1]));
    const __m128 hi = _mm_unpacklo_ps (_mm_set_ss (t[i0 + 1]), _mm_set_ss (t[i1 + 1]));
    const __m128 v = _mm_add_ps (lo, _mm_mul_ps (_mm_sub_ps (hi, lo), _mm_sub_ps (safe, _mm_cvtepi32_ps (i))));
    const __m128 read = _mm_or_ps (_mm_and_ps (inside, v), _mm_andnot_ps (inside, _mm_set1_ps (t[255])));
    return _mm_xor_ps (read, _mm_and_ps (negative, sign));
}
} // namespace stillwater
