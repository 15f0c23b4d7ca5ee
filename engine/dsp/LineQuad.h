#pragma once
// Four (or two) modulated delay lines moved and read side by side: the read heads in two
// double registers, the reads and the crossing fade in one float register. Each
// lane does EnsDelayLine::MoveRead's and Process's operations in their order, so
// every value is bit for bit the line's own. Of a line's read state only readPos
// is kept: readIdx, nextIdx and frac are left to the line's own MoveRead. Every
// read of a frame may come before its writes (no line reads another's buffer).
#include <cstdint>
#include <emmintrin.h>

#include "engine/dsp/EnsDelayLine.h"

namespace stillwater
{
// The four lines' constants in lanes, taken once the lines are built.
struct line_quad_t
{
    alignas (16) double sizeD[4] {};
    alignas (16) int32_t size[4] {};
    alignas (16) float sizeF[4] {};
    alignas (16) float fadeWidth[4] {};

    void From (const EnsDelayLine& l0, const EnsDelayLine& l1, const EnsDelayLine& l2, const EnsDelayLine& l3) noexcept
    {
        const EnsDelayLine* l[4] = { &l0, &l1, &l2, &l3 };
        for (int k = 0; k < 4; ++k)
        {
            sizeD[k] = l[k]->sizeD;
            size[k] = (int32_t) l[k]->size;
            sizeF[k] = l[k]->sizeF;
            fadeWidth[k] = l[k]->fadeWidth;
        }
    }
};

// Lanes that left 0 <= p < size, brought back exactly as MoveRead does (rare: out of line).
__m128d RepairLinePair (__m128d pair, __m128d size) noexcept;

// Moves the read heads by the speeds (lines 0, 1 in s01, lines 2, 3 in s23) and
// returns the four reads; with Fade (lines built with the fade) faded near the write head.
template <bool Fade>
inline __attribute__ ((always_inline)) __m128 MoveAndReadQuad (EnsDelayLine& l0, EnsDelayLine& l1, EnsDelayLine& l2,
                                                               EnsDelayLine& l3, const line_quad_t& k, __m128d s01,
                                                               __m128d s23) noexcept
{
    __m128d p01 = _mm_loadh_pd (_mm_load_sd (&l0.readPos), &l1.readPos);
    __m128d p23 = _mm_loadh_pd (_mm_load_sd (&l2.readPos), &l3.readPos);
    const __m128d z01 = _mm_load_pd (k.sizeD), z23 = _mm_load_pd (k.sizeD + 2);
    p01 = _mm_add_pd (p01, s01);
    p23 = _mm_add_pd (p23, s23);
    const __m128d zero = _mm_setzero_pd();
    const int in01 = _mm_movemask_pd (_mm_and_pd (_mm_cmpge_pd (p01, zero), _mm_cmplt_pd (p01, z01)));
    const int in23 = _mm_movemask_pd (_mm_and_pd (_mm_cmpge_pd (p23, zero), _mm_cmplt_pd (p23, z23)));
    if (in01 != 3) [[unlikely]]
        p01 = RepairLinePair (p01, z01);
    if (in23 != 3) [[unlikely]]
        p23 = RepairLinePair (p23, z23);
    _mm_storel_pd (&l0.readPos, p01);
    _mm_storeh_pd (&l1.readPos, p01);
    _mm_storel_pd (&l2.readPos, p23);
    _mm_storeh_pd (&l3.readPos, p23);

    // 0 <= readPos < size <= 2^28: truncation in signed lanes, as MoveRead converts.
    const __m128i i01 = _mm_cvttpd_epi32 (p01), i23 = _mm_cvttpd_epi32 (p23);
    const __m128 frac = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                       _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));
    const __m128i idx = _mm_unpacklo_epi64 (i01, i23);
    const __m128i idx1 = _mm_add_epi32 (idx, _mm_set1_epi32 (1));
    const __m128i inside = _mm_cmplt_epi32 (idx1, _mm_load_si128 (reinterpret_cast<const __m128i*> (k.size)));
    alignas (16) uint32_t at[8];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), idx);
    // Each index is then one load, not a lane taken out of a register.
    asm ("" : "+m" (at));
    const float* b0 = l0.buffer.get();
    const float* b1 = l1.buffer.get();
    const float* b2 = l2.buffer.get();
    const float* b3 = l3.buffer.get();
    __m128 a, b;
    if (_mm_movemask_ps (_mm_castsi128_ps (inside)) == 15) [[likely]]
    {
        // No head at its line's last sample: each line's two samples sit side by side.
        auto pair = [] (const float* p) { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)); };
        const __m128 u01 = _mm_unpacklo_ps (pair (b0 + at[0]), pair (b1 + at[1])); // a0 a1 b0 b1
        const __m128 u23 = _mm_unpacklo_ps (pair (b2 + at[2]), pair (b3 + at[3])); // a2 a3 b2 b3
        a = _mm_movelh_ps (u01, u23);
        b = _mm_movehl_ps (u23, u01);
    }
    else
    {
        // The next sample of a head at the end is the line's first.
        _mm_store_si128 (reinterpret_cast<__m128i*> (at + 4), _mm_and_si128 (idx1, inside));
        a = _mm_setr_ps (b0[at[0]], b1[at[1]], b2[at[2]], b3[at[3]]);
        b = _mm_setr_ps (b0[at[4]], b1[at[5]], b2[at[6]], b3[at[7]]);
    }
    __m128 y = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), frac));

    if constexpr (Fade)
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 W = _mm_load_ps (k.fadeWidth);
        const __m128 sizeF = _mm_load_ps (k.sizeF);
        const __m128 pos = _mm_movelh_ps (_mm_cvtpd_ps (p01), _mm_cvtpd_ps (p23));
        const __m128 w = _mm_cvtepi32_ps (_mm_setr_epi32 ((int32_t) l0.writeIdx, (int32_t) l1.writeIdx,
                                                          (int32_t) l2.writeIdx, (int32_t) l3.writeIdx));
        const __m128 d = _mm_and_ps (_mm_sub_ps (pos, w), absMask);
        __m128 ra = _mm_add_ps (pos, W);
        __m128 rb = _mm_add_ps (w, W);
        ra = _mm_sub_ps (ra, _mm_and_ps (_mm_cmpnlt_ps (ra, sizeF), sizeF));
        rb = _mm_sub_ps (rb, _mm_and_ps (_mm_cmpnlt_ps (rb, sizeF), sizeF));
        const __m128 d2 = _mm_and_ps (_mm_sub_ps (ra, rb), absMask);
        // The distance that counts (d where the head is near, else d2), then one
        // scaling y * dist / W for the lanes near either place.
        const __m128 near1 = _mm_cmplt_ps (d, W);
        const __m128 near = _mm_or_ps (near1, _mm_cmplt_ps (d2, W));
        const __m128 dist = _mm_or_ps (_mm_and_ps (near1, d), _mm_andnot_ps (near1, d2));
        const __m128 faded = _mm_div_ps (_mm_mul_ps (y, dist), W);
        y = _mm_or_ps (_mm_and_ps (near, faded), _mm_andnot_ps (near, y));
    }
    return y;
}

// MoveAndReadQuad<false> for two lines (lanes 0-1 of k): the reads in lanes 0-1,
// lanes 2-3 are don't-care.
inline __attribute__ ((always_inline)) __m128 MoveAndReadPair (EnsDelayLine& l0, EnsDelayLine& l1,
                                                               const line_quad_t& k, __m128d s01) noexcept
{
    __m128d p = _mm_loadh_pd (_mm_load_sd (&l0.readPos), &l1.readPos);
    const __m128d z = _mm_load_pd (k.sizeD);
    p = _mm_add_pd (p, s01);
    const __m128d zero = _mm_setzero_pd();
    if (_mm_movemask_pd (_mm_and_pd (_mm_cmpge_pd (p, zero), _mm_cmplt_pd (p, z))) != 3) [[unlikely]]
        p = RepairLinePair (p, z);
    _mm_storel_pd (&l0.readPos, p);
    _mm_storeh_pd (&l1.readPos, p);

    const __m128i idx = _mm_cvttpd_epi32 (p);
    const __m128 frac = _mm_cvtpd_ps (_mm_sub_pd (p, _mm_cvtepi32_pd (idx)));
    const __m128i idx1 = _mm_add_epi32 (idx, _mm_set1_epi32 (1));
    const __m128i inside = _mm_cmplt_epi32 (idx1, _mm_load_si128 (reinterpret_cast<const __m128i*> (k.size)));
    alignas (16) uint32_t at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), idx);
    asm ("" : "+m" (at));
    const float* b0 = l0.buffer.get();
    const float* b1 = l1.buffer.get();
    __m128 a, b;
    if ((_mm_movemask_ps (_mm_castsi128_ps (inside)) & 3) == 3) [[likely]]
    {
        auto pair = [] (const float* q) { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (q)); };
        a = _mm_unpacklo_ps (pair (b0 + at[0]), pair (b1 + at[1])); // a0 a1 b0 b1
        b = _mm_movehl_ps (a, a);
    }
    else
    {
        // The next sample of a head at the end is the line's first.
        a = _mm_setr_ps (b0[at[0]], b1[at[1]], 0.0f, 0.0f);
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_and_si128 (idx1, inside));
        b = _mm_setr_ps (b0[at[0]], b1[at[1]], 0.0f, 0.0f);
    }
    return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), frac));
}

// The read half of EnsDelayLine::ProcessUnfaded, after the line's own MoveRead.
inline float ReadLine (const EnsDelayLine& l) noexcept
{
    const float a = l.buffer[l.readIdx];
    return a + (l.buffer[l.nextIdx] - a) * l.frac;
}

// The write half of EnsDelayLine::Process.
inline void WriteLine (EnsDelayLine& l, float x) noexcept
{
    const uint32_t w = l.writeIdx;
    l.buffer[w] = x;
    l.writeIdx = w + 1 >= l.size ? 0u : w + 1;
}
} // namespace stillwater
