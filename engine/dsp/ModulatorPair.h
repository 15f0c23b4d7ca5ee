#pragma once
// Two read-speed modulators stepped side by side in the two lanes of double
// registers. Each lane does EnsModulator::StepShaped<true, true, false>'s
// operations in their order, so speeds and phases are bit for bit the
// modulator's own; a pair in which either one lacks a waveform or clips takes
// the modulators' own Step. The state stays in the modulators.
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

#include "engine/dsp/EnsModulator.h"

namespace stillwater
{
static_assert (offsetof (EnsModulator, triDepth) == offsetof (EnsModulator, sineDepth) + sizeof (double)
                   && offsetof (EnsModulator, triInc) == offsetof (EnsModulator, sineInc) + sizeof (double)
                   && offsetof (EnsModulator, triPhase) == offsetof (EnsModulator, sinePhase) + sizeof (double),
               "each (sine, tri) pair of a modulator loads as one register");

// a.Step() and b.Step() one after the other (rare: out of line).
__m128d StepModulatorsApart (EnsModulator& a, EnsModulator& b) noexcept;

// The pair's constants, two lanes each (one aligned load apiece).
struct alignas (16) modulator_pair_constants_t
{
    double minDepth[2] { 1e-5, 1e-5 };
    double wrap[2] { 1.0, 2.0 }; // sine phase wraps at 1, tri phase at 2
    double tableSize[2] { 512.0, 512.0 };
    double lowest[2] { -2147483520.0, -2147483520.0 };
    double highest[2] { 2147483520.0, 2147483520.0 };
    double one[2] { 1.0, 1.0 };
    double half[2] { 0.5, 0.5 };
    int32_t next[4] { 1, 1, 1, 1 };
    int32_t indexMask[4] { 511, 511, 511, 511 };
};
// Defined out of line so that each is one load, not rebuilt from a scalar.
extern const modulator_pair_constants_t kModulatorPair;

// Returns (a's speed, b's speed).
inline __attribute__ ((always_inline)) __m128d StepModulatorPair (EnsModulator& a, EnsModulator& b) noexcept
{
    // Each modulator's (sine, tri) depths and phases in one register.
    const __m128d depthA = _mm_loadu_pd (&a.sineDepth);
    const __m128d depthB = _mm_loadu_pd (&b.sineDepth);
    const auto& K = kModulatorPair;
    const __m128d minDepth = _mm_load_pd (K.minDepth);
    const int shaped = _mm_movemask_pd (_mm_and_pd (_mm_cmpgt_pd (depthA, minDepth), _mm_cmpgt_pd (depthB, minDepth)));
    if (shaped != 3 || (a.clip | b.clip)) [[unlikely]]
        return StepModulatorsApart (a, b);

    const __m128d phaseA = _mm_loadu_pd (&a.sinePhase);
    const __m128d phaseB = _mm_loadu_pd (&b.sinePhase);
    // The phases move after the waveforms are read: sine wraps at 1, tri at 2.
    const __m128d wrap = _mm_load_pd (K.wrap);
    const __m128d nextA = _mm_add_pd (phaseA, _mm_loadu_pd (&a.sineInc));
    const __m128d nextB = _mm_add_pd (phaseB, _mm_loadu_pd (&b.sineInc));
    _mm_storeu_pd (&a.sinePhase, _mm_sub_pd (nextA, _mm_and_pd (_mm_cmpge_pd (nextA, wrap), wrap)));
    _mm_storeu_pd (&b.sinePhase, _mm_sub_pd (nextB, _mm_and_pd (_mm_cmpge_pd (nextB, wrap), wrap)));

    // Sine: sine_lut_read<512> of both sine phases, 0 outside the converted range.
    const __m128d p = _mm_mul_pd (_mm_unpacklo_pd (phaseA, phaseB), _mm_load_pd (K.tableSize));
    const __m128d inRange = _mm_and_pd (_mm_cmpge_pd (p, _mm_load_pd (K.lowest)),
                                        _mm_cmple_pd (p, _mm_load_pd (K.highest)));
    const __m128i i = _mm_cvttpd_epi32 (p);
    const __m128 f = _mm_cvtpd_ps (_mm_sub_pd (p, _mm_cvtepi32_pd (i)));
    // (i0 of a, i0 of b, i1 of a, i1 of b)
    const __m128i at4 = _mm_and_si128 (_mm_unpacklo_epi64 (i, _mm_add_epi32 (i, _mm_load_si128 (reinterpret_cast<const __m128i*> (K.next)))),
                                       _mm_load_si128 (reinterpret_cast<const __m128i*> (K.indexMask)));
    alignas (16) uint32_t at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), at4);
    asm ("" : "+m" (at)); // each index one load, not a lane taken out of a register
    const float* t = sine_lut_512;
    const __m128 t0 = _mm_unpacklo_ps (_mm_load_ss (t + at[0]), _mm_load_ss (t + at[1]));
    const __m128 t1 = _mm_unpacklo_ps (_mm_load_ss (t + at[2]), _mm_load_ss (t + at[3]));
    const __m128 s = _mm_add_ps (t0, _mm_mul_ps (_mm_sub_ps (t1, t0), f));
    const __m128d one = _mm_load_pd (K.one);
    __m128d v = _mm_add_pd (_mm_mul_pd (_mm_unpacklo_pd (depthA, depthB), _mm_and_pd (_mm_cvtps_pd (s), inRange)), one);

    // Triangle: t < 0.5 ? t : 1 - t of the tri phase less a half.
    const __m128d half = _mm_load_pd (K.half);
    const __m128d tt = _mm_sub_pd (_mm_unpackhi_pd (phaseA, phaseB), half);
    const __m128d rising = _mm_cmplt_pd (tt, half);
    const __m128d tri = _mm_or_pd (_mm_and_pd (rising, tt), _mm_andnot_pd (rising, _mm_sub_pd (one, tt)));
    return _mm_add_pd (v, _mm_mul_pd (_mm_unpackhi_pd (depthA, depthB), tri));
}
} // namespace stillwater
