#pragma once
// Four (or two) ensemble modulators stepped side by side, two per double register. Each
// lane does EnsModulator::StepShaped's operations in their order, so every speed
// and phase is bit for bit the modulator's own. The phases stay in the
// modulators; depths, increments and clip limits are copied into lanes once.
#include <cmath>
#include <emmintrin.h>

#include "engine/dsp/EnsModulator.h"

namespace stillwater
{
struct mod_quad_t
{
    alignas (16) double sineDepth[4] {};
    alignas (16) double sineInc[4] {};
    alignas (16) double triDepth[4] {};
    alignas (16) double triInc[4] {};
    // The limit, and its negation; +inf (no limit) for a modulator without the clip.
    alignas (16) double clipLimit[4] {};
    alignas (16) double negClipLimit[4] {};

    void From (const EnsModulator& m0, const EnsModulator& m1, const EnsModulator& m2, const EnsModulator& m3) noexcept
    {
        const EnsModulator* m[4] = { &m0, &m1, &m2, &m3 };
        for (int k = 0; k < 4; ++k)
        {
            sineDepth[k] = m[k]->sineDepth;
            sineInc[k] = m[k]->sineInc;
            triDepth[k] = m[k]->triDepth;
            triInc[k] = m[k]->triInc;
            clipLimit[k] = m[k]->clip ? m[k]->clipLimit : HUGE_VAL;
            negClipLimit[k] = -clipLimit[k];
        }
    }
};

namespace mod_quad_detail
{
// The constants, two lanes each: one aligned load apiece.
struct alignas (16) constants_t
{
    double tableSize[2] { 512.0, 512.0 };
    double lowest[2] { -2147483520.0, -2147483520.0 };
    double highest[2] { 2147483520.0, 2147483520.0 };
    double one[2] { 1.0, 1.0 };
    double half[2] { 0.5, 0.5 };
    double two[2] { 2.0, 2.0 };
};
// Defined out of line so that each is one load, not rebuilt from a scalar.
extern const constants_t kConstants;
inline __m128d Get (const double (&c)[2]) noexcept { return _mm_load_pd (c); }

inline __m128d LoadPair (const double* a, const double* b) noexcept { return _mm_loadh_pd (_mm_load_sd (a), b); }

inline void StorePair (double* a, double* b, __m128d v) noexcept
{
    _mm_storel_pd (a, v);
    _mm_storeh_pd (b, v);
}

// sine_lut_read<512>'s range test and split of p = phase * 512: lanes outside
// the range are taken as 0 before the conversion (their read is masked later).
inline void SineSplit (__m128d phase, __m128d& inside, __m128i& index, __m128& frac) noexcept
{
    const __m128d p = _mm_mul_pd (phase, Get (kConstants.tableSize));
    inside = _mm_and_pd (_mm_cmpge_pd (p, Get (kConstants.lowest)), _mm_cmple_pd (p, Get (kConstants.highest)));
    const __m128d safe = _mm_and_pd (inside, p);
    index = _mm_cvttpd_epi32 (safe);
    frac = _mm_cvtpd_ps (_mm_sub_pd (safe, _mm_cvtepi32_pd (index)));
}

// sineDepth * sine + 1.0, a lane out of range reading 0, and the phase's move and wrap.
inline __m128d SineFinish (__m128 read, __m128d inside, const double* depth, const double* inc, __m128d& phase) noexcept
{
    const __m128d s = _mm_and_pd (inside, _mm_cvtps_pd (read));
    const __m128d v = _mm_add_pd (_mm_mul_pd (_mm_load_pd (depth), s), Get (kConstants.one));
    phase = _mm_add_pd (phase, _mm_load_pd (inc));
    phase = _mm_sub_pd (phase, _mm_and_pd (_mm_cmpge_pd (phase, Get (kConstants.one)), Get (kConstants.one)));
    return v;
}

// Two lanes' table reads (lanes 0-1; lanes 2-3 are don't-care): where neither
// index is the table's last, each lane's two entries sit side by side and come
// in one load.
inline __m128 SineReadPair (__m128i index, __m128 frac) noexcept
{
    const float* const t = sine_lut_512;
    const __m128i i0 = _mm_and_si128 (index, _mm_set1_epi32 (511));
    alignas (16) int32_t at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), i0);
    // Each index is then one load, not a lane taken out of a register.
    asm ("" : "+m" (at));
    __m128 a, b;
    if ((_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (i0, _mm_set1_epi32 (510)))) & 3) == 0) [[likely]]
    {
        auto pair = [t] (int32_t i) { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (t + i)); };
        a = _mm_unpacklo_ps (pair (at[0]), pair (at[1])); // a0 a1 b0 b1
        b = _mm_movehl_ps (a, a);
    }
    else
    {
        a = _mm_setr_ps (t[at[0]], t[at[1]], 0.0f, 0.0f);
        const __m128i i1 = _mm_and_si128 (_mm_add_epi32 (index, _mm_set1_epi32 (1)), _mm_set1_epi32 (511));
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), i1);
        b = _mm_setr_ps (t[at[0]], t[at[1]], 0.0f, 0.0f);
    }
    return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), frac));
}

// Four lanes' table reads: where no index is the table's last, each lane's two
// entries sit side by side and come in one load.
inline __m128 SineReadQuad (__m128i index01, __m128i index23, __m128 frac) noexcept
{
    const float* const t = sine_lut_512;
    const __m128i index = _mm_unpacklo_epi64 (index01, index23);
    const __m128i i0 = _mm_and_si128 (index, _mm_set1_epi32 (511));
    alignas (16) int32_t at[8];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), i0);
    // Each index is then one load, not a lane taken out of a register.
    asm ("" : "+m" (at));
    __m128 a, b;
    if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (i0, _mm_set1_epi32 (510)))) == 0) [[likely]]
    {
        auto pair = [t] (int32_t i) { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (t + i)); };
        const __m128 u01 = _mm_unpacklo_ps (pair (at[0]), pair (at[1])); // a0 a1 b0 b1
        const __m128 u23 = _mm_unpacklo_ps (pair (at[2]), pair (at[3])); // a2 a3 b2 b3
        a = _mm_movelh_ps (u01, u23);
        b = _mm_movehl_ps (u23, u01);
    }
    else
    {
        const __m128i i1 = _mm_and_si128 (_mm_add_epi32 (index, _mm_set1_epi32 (1)), _mm_set1_epi32 (511));
        _mm_store_si128 (reinterpret_cast<__m128i*> (at + 4), i1);
        a = _mm_setr_ps (t[at[0]], t[at[1]], t[at[2]], t[at[3]]);
        b = _mm_setr_ps (t[at[4]], t[at[5]], t[at[6]], t[at[7]]);
    }
    return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), frac));
}

// The triangle part: v + triDepth * tri (clipped where Clip), and the phase's move and wrap.
template <bool Clip>
inline __m128d Tri (__m128d v, const mod_quad_t& k, int at, __m128d& phase) noexcept
{
    const __m128d half = Get (kConstants.half), one = Get (kConstants.one);
    const __m128d t = _mm_sub_pd (phase, half);
    const __m128d rising = _mm_cmplt_pd (t, half);
    __m128d tri = _mm_or_pd (_mm_and_pd (rising, t), _mm_andnot_pd (rising, _mm_sub_pd (one, t)));
    if constexpr (Clip)
    {
        // tri < -c ? -c : (tri > c ? c : tri) for c > 0, NaN passing as it does there:
        // minpd and maxpd return their second operand unless the first wins strictly.
        tri = _mm_min_pd (_mm_load_pd (k.clipLimit + at), tri);
        tri = _mm_max_pd (_mm_load_pd (k.negClipLimit + at), tri);
    }
    v = _mm_add_pd (v, _mm_mul_pd (_mm_load_pd (k.triDepth + at), tri));
    phase = _mm_add_pd (phase, _mm_load_pd (k.triInc + at));
    phase = _mm_sub_pd (phase, _mm_and_pd (_mm_cmpge_pd (phase, Get (kConstants.two)), Get (kConstants.two)));
    return v;
}
} // namespace mod_quad_detail

// The speeds of four modulators that all run the triangle: lanes 0, 1 (m0, m1)
// in s01, lanes 2, 3 (m2, m3) in s23. Sine01 / Sine23: both modulators of that
// pair run the sine (otherwise neither does). Clip: some of them clip (the others
// have +inf limits); every limit is above 0.
template <bool Sine01, bool Sine23, bool Clip>
inline __attribute__ ((always_inline)) void StepModQuad (EnsModulator& m0, EnsModulator& m1, EnsModulator& m2,
                                                         EnsModulator& m3, const mod_quad_t& k, __m128d& s01,
                                                         __m128d& s23) noexcept
{
    using namespace mod_quad_detail;
    __m128d v01 = Get (kConstants.one), v23 = v01;
    if constexpr (Sine01 || Sine23)
    {
        __m128d p01 = LoadPair (&m0.sinePhase, &m1.sinePhase), p23 = LoadPair (&m2.sinePhase, &m3.sinePhase);
        __m128d in01, in23;
        __m128i i01, i23;
        __m128 f01, f23;
        if constexpr (Sine01)
            SineSplit (p01, in01, i01, f01);
        if constexpr (Sine23)
            SineSplit (p23, in23, i23, f23);
        if constexpr (Sine01 && Sine23)
        {
            const __m128 read = SineReadQuad (i01, i23, _mm_movelh_ps (f01, f23));
            v01 = SineFinish (read, in01, k.sineDepth, k.sineInc, p01);
            v23 = SineFinish (_mm_movehl_ps (read, read), in23, k.sineDepth + 2, k.sineInc + 2, p23);
        }
        else if constexpr (Sine01)
            v01 = SineFinish (SineReadPair (i01, f01), in01, k.sineDepth, k.sineInc, p01);
        else
            v23 = SineFinish (SineReadPair (i23, f23), in23, k.sineDepth + 2, k.sineInc + 2, p23);
        if constexpr (Sine01)
            StorePair (&m0.sinePhase, &m1.sinePhase, p01);
        if constexpr (Sine23)
            StorePair (&m2.sinePhase, &m3.sinePhase, p23);
    }
    __m128d t01 = LoadPair (&m0.triPhase, &m1.triPhase), t23 = LoadPair (&m2.triPhase, &m3.triPhase);
    s01 = Tri<Clip> (v01, k, 0, t01);
    s23 = Tri<Clip> (v23, k, 2, t23);
    StorePair (&m0.triPhase, &m1.triPhase, t01);
    StorePair (&m2.triPhase, &m3.triPhase, t23);
}

// The speeds of two modulators that both run the triangle (m0 in lane 0, m1 in
// lane 1), with lanes 0-1 of k. Sine: both run the sine (otherwise neither does).
// Clip: some of them clip (the other has a +inf limit); every limit is above 0.
template <bool Sine, bool Clip>
inline __attribute__ ((always_inline)) __m128d StepModPair (EnsModulator& m0, EnsModulator& m1,
                                                            const mod_quad_t& k) noexcept
{
    using namespace mod_quad_detail;
    __m128d v = Get (kConstants.one);
    if constexpr (Sine)
    {
        __m128d p = LoadPair (&m0.sinePhase, &m1.sinePhase), inside;
        __m128i index;
        __m128 frac;
        SineSplit (p, inside, index, frac);
        v = SineFinish (SineReadPair (index, frac), inside, k.sineDepth, k.sineInc, p);
        StorePair (&m0.sinePhase, &m1.sinePhase, p);
    }
    __m128d t = LoadPair (&m0.triPhase, &m1.triPhase);
    const __m128d s = Tri<Clip> (v, k, 0, t);
    StorePair (&m0.triPhase, &m1.triPhase, t);
    return s;
}
} // namespace stillwater
