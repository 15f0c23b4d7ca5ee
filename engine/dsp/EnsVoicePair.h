#pragma once
// Two ensemble voices' read-speed step and read-head move in the two lanes of
// one SSE2 double register. Every lane runs EnsModulator::Step and then
// EnsDelayLine::MoveRead with the same operations in the same order (the
// branches become masks), so the result is bit for bit the scalar one.
#include <emmintrin.h>

#include "engine/dsp/EnsDelayLine.h"
#include "engine/dsp/EnsModulator.h"
#include "engine/dsp/Tables.h"

namespace stillwater
{
namespace voice_pair
{
inline __m128d Pair (const double& a, const double& b) noexcept { return _mm_loadh_pd (_mm_load_sd (&a), &b); }

inline void Store (double& a, double& b, __m128d v) noexcept
{
    _mm_storel_pd (&a, v);
    _mm_storeh_pd (&b, v);
}

// mask ? a : b, lane by lane.
inline __m128d Select (__m128d mask, __m128d a, __m128d b) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
}

inline __m128d LaneMask (bool a, bool b) noexcept
{
    return _mm_castsi128_pd (_mm_set_epi64x (b ? -1 : 0, a ? -1 : 0));
}

// The phase step of a waveform that runs when on: p += inc, wrapped below limit.
inline void AdvancePhase (double& pa, double& pb, __m128d phase, __m128d inc, __m128d limit, __m128d on) noexcept
{
    __m128d next = _mm_add_pd (phase, inc);
    next = Select (_mm_cmpge_pd (next, limit), _mm_sub_pd (next, limit), next);
    Store (pa, pb, Select (on, next, phase));
}
} // namespace voice_pair

inline void StepVoicePair (EnsModulator& ma, EnsModulator& mb, EnsDelayLine& la, EnsDelayLine& lb) noexcept
{
    using namespace voice_pair;
    const __m128d one = _mm_set1_pd (1.0), threshold = _mm_set1_pd (1e-5);

    // Sine: sine_lut_read<512> on the double phase, out-of-range phases read 0.
    const __m128d sineDepth = Pair (ma.sineDepth, mb.sineDepth);
    const __m128d sineOn = _mm_cmpgt_pd (sineDepth, threshold);
    const __m128d sinePhase = Pair (ma.sinePhase, mb.sinePhase);
    const __m128d p = _mm_mul_pd (sinePhase, _mm_set1_pd (512.0));
    const __m128d inRange = _mm_and_pd (_mm_cmpge_pd (p, _mm_set1_pd (-2147483520.0)),
                                        _mm_cmple_pd (p, _mm_set1_pd (2147483520.0)));
    const __m128i i = _mm_cvttpd_epi32 (p);
    const __m128 f = _mm_cvtpd_ps (_mm_sub_pd (p, _mm_cvtepi32_pd (i)));
    const auto ia = (uint32_t) _mm_cvtsi128_si32 (i), ib = (uint32_t) _mm_cvtsi128_si32 (_mm_srli_si128 (i, 4));
    const float* t = sine_lut_512;
    const __m128 t0 = _mm_setr_ps (t[ia & 511u], t[ib & 511u], 0.0f, 0.0f);
    const __m128 t1 = _mm_setr_ps (t[(ia + 1) & 511u], t[(ib + 1) & 511u], 0.0f, 0.0f);
    const __m128 lut = _mm_add_ps (t0, _mm_mul_ps (_mm_sub_ps (t1, t0), f));
    const __m128d sine = _mm_and_pd (inRange, _mm_cvtps_pd (lut));
    __m128d v = Select (sineOn, _mm_add_pd (_mm_mul_pd (sineDepth, sine), one), one);
    AdvancePhase (ma.sinePhase, mb.sinePhase, sinePhase, Pair (ma.sineInc, mb.sineInc), one, sineOn);

    // Triangle, clipped where the voice asks for it.
    const __m128d triDepth = Pair (ma.triDepth, mb.triDepth);
    const __m128d triOn = _mm_cmpgt_pd (triDepth, threshold);
    const __m128d triPhase = Pair (ma.triPhase, mb.triPhase);
    const __m128d half = _mm_set1_pd (0.5);
    const __m128d tp = _mm_sub_pd (triPhase, half);
    __m128d tri = Select (_mm_cmplt_pd (tp, half), tp, _mm_sub_pd (one, tp));
    if (ma.clip || mb.clip)
    {
        const __m128d limit = Pair (ma.clipLimit, mb.clipLimit);
        const __m128d negLimit = _mm_xor_pd (limit, _mm_set1_pd (-0.0));
        const __m128d clipped = Select (_mm_cmplt_pd (tri, negLimit), negLimit,
                                        Select (_mm_cmpgt_pd (tri, limit), limit, tri));
        tri = Select (LaneMask (ma.clip, mb.clip), clipped, tri);
    }
    v = Select (triOn, _mm_add_pd (v, _mm_mul_pd (triDepth, tri)), v);
    AdvancePhase (ma.triPhase, mb.triPhase, triPhase, Pair (ma.triInc, mb.triInc), _mm_set1_pd (2.0), triOn);

    // The read heads move by the speeds.
    const __m128d sizeD = _mm_setr_pd ((double) la.size, (double) lb.size);
    __m128d pos = _mm_add_pd (Pair (la.readPos, lb.readPos), v);
    pos = Select (_mm_cmpge_pd (pos, sizeD), _mm_sub_pd (pos, sizeD), pos);
    const __m128d inside = _mm_and_pd (_mm_cmpge_pd (pos, _mm_setzero_pd()), _mm_cmplt_pd (pos, sizeD));
    Store (la.readPos, lb.readPos, pos);
    if (_mm_movemask_pd (inside) != 3)
    {
        la.readPos = (la.readPos >= 0.0 && la.readPos < (double) la.size) ? la.readPos
                                                                          : EnsDelayLine::Rewrap (la.readPos, (double) la.size);
        lb.readPos = (lb.readPos >= 0.0 && lb.readPos < (double) lb.size) ? lb.readPos
                                                                          : EnsDelayLine::Rewrap (lb.readPos, (double) lb.size);
        pos = Pair (la.readPos, lb.readPos);
    }
    const __m128i idx = _mm_cvttpd_epi32 (pos);
    alignas (16) float frac[4];
    _mm_store_ps (frac, _mm_cvtpd_ps (_mm_sub_pd (pos, _mm_cvtepi32_pd (idx))));
    la.readIdx = (uint32_t) _mm_cvtsi128_si32 (idx);
    lb.readIdx = (uint32_t) _mm_cvtsi128_si32 (_mm_srli_si128 (idx, 4));
    la.nextIdx = la.readIdx + 1 >= la.size ? 0u : la.readIdx + 1;
    lb.nextIdx = lb.readIdx + 1 >= lb.size ? 0u : lb.readIdx + 1;
    la.frac = frac[0];
    lb.frac = frac[1];
}
} // namespace stillwater
