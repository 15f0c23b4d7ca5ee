// Four modulators stepped in lanes against the same modulators stepped one by
// one: same bits for every speed and phase, for each mix of waveforms the lanes
// offer, also from phases at the table's last entry, behind zero, far out of
// range or not a number. The same for three modulators (lane 3 repeating lane
// 2's) and for a pair.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "engine/dsp/EnsModulatorQuad.h"

using stillwater::EnsModulator;

namespace
{
bool SameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

template <bool Sine01, bool Sine23, bool Clip, bool Three>
void RunAgainstTheModulators (const double (&sinePhase)[4], const double (&triPhase)[4], int steps, const char* what)
{
    // Lane k: depths and rates of the ensemble's order of size, clipped where Clip
    // says so on lanes 0 and 2 only (the others keep an open triangle).
    EnsModulator lanes[4], ref[4];
    for (int k = 0; k < 4; ++k)
    {
        const bool sine = k < 2 ? Sine01 : Sine23;
        const bool clip = Clip && k % 2 == 0;
        lanes[k] = EnsModulator (sine ? 0.004 + 0.001 * k : 0.0, 4.7 + 0.6 * k, 0.005 + 0.004 * k, 0.3 + 3.1 * k,
                                 48000, sinePhase[k], triPhase[k], clip, 0.44 + 0.01 * k);
        ref[k] = lanes[k];
    }
    // Three modulators: lane 3 steps lanes[2] a second time. A pair: copies of lanes 0-1.
    EnsModulator& last = Three ? lanes[2] : lanes[3];
    EnsModulator pair[2] = { lanes[0], lanes[1] };
    stillwater::mod_quad_t quad;
    quad.From (lanes[0], lanes[1], lanes[2], last);
    for (int i = 0; i < steps; ++i)
    {
        __m128d s01, s23;
        stillwater::StepModQuad<Sine01, Sine23, Clip> (lanes[0], lanes[1], lanes[2], last, quad, s01, s23);
        alignas (16) double got[4], gotPair[2];
        _mm_store_pd (got, s01);
        _mm_store_pd (got + 2, s23);
        _mm_store_pd (gotPair, stillwater::StepModPair<Sine01, Clip> (pair[0], pair[1], quad));
        for (int k = 0; k < (Three ? 3 : 4); ++k)
        {
            const double expected = ref[k].Step();
            ASSERT_TRUE (SameBits (got[k], expected)) << what << " step " << i << " lane " << k << ": " << got[k]
                                                      << " vs " << expected;
            ASSERT_TRUE (SameBits (lanes[k].sinePhase, ref[k].sinePhase)) << what << " step " << i << " lane " << k;
            ASSERT_TRUE (SameBits (lanes[k].triPhase, ref[k].triPhase)) << what << " step " << i << " lane " << k;
            if (k < 2)
            {
                ASSERT_TRUE (SameBits (gotPair[k], expected)) << what << " pair, step " << i << " lane " << k;
                ASSERT_TRUE (SameBits (pair[k].sinePhase, ref[k].sinePhase)) << what << " pair, step " << i;
                ASSERT_TRUE (SameBits (pair[k].triPhase, ref[k].triPhase)) << what << " pair, step " << i;
            }
        }
        if (Three)
        {
            ASSERT_TRUE (SameBits (got[3], got[2])) << what << " step " << i;
        }
    }
}

template <bool Sine01, bool Sine23, bool Clip, bool Three = false>
void RunAllStarts (const char* what)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ordinary phases; one sine at the table's last entry and one just below a
    // wrap; phases behind zero; out of the table's range; not a number.
    const double ordinary[4] = { 0.0, 0.34, 0.66, 0.9 }, ordinaryTri[4] = { 0.5, 1.5, 1.14, 1.86 };
    const double edge[4] = { 511.5 / 512.0, 1.0 - 1e-12, 510.99 / 512.0, 0.5 }, edgeTri[4] = { 2.0 - 1e-12, 0.0, 1.0, 0.5 };
    const double behind[4] = { -0.3, -1e-9, -0.999, 0.1 }, behindTri[4] = { -0.2, 0.1, -1.5, 0.7 };
    const double far[4] = { 1e13, -1e13, 0.2, 5e6 }, farTri[4] = { 3.5, 1e10, 0.3, 0.4 };
    const double broken[4] = { nan, 0.2, 0.4, nan }, brokenTri[4] = { 0.3, nan, nan, 1.0 };
    RunAgainstTheModulators<Sine01, Sine23, Clip, Three> (ordinary, ordinaryTri, 40000, what);
    RunAgainstTheModulators<Sine01, Sine23, Clip, Three> (edge, edgeTri, 50, what);
    RunAgainstTheModulators<Sine01, Sine23, Clip, Three> (behind, behindTri, 200, what);
    RunAgainstTheModulators<Sine01, Sine23, Clip, Three> (far, farTri, 50, what);
    RunAgainstTheModulators<Sine01, Sine23, Clip, Three> (broken, brokenTri, 50, what);
}
} // namespace

TEST (EnsModulatorQuad, EveryLaneMatchesTheModulatorItself)
{
    RunAllStarts<false, false, true> ("triangles, clipped");
    RunAllStarts<false, false, false> ("triangles");
    RunAllStarts<true, false, false> ("sines in lanes 0-1");
    RunAllStarts<false, true, true> ("sines in lanes 2-3, clipped");
    RunAllStarts<true, true, false> ("sines everywhere");
    RunAllStarts<true, true, true> ("sines everywhere, clipped");
    RunAllStarts<true, true, false, true> ("three sines");
    RunAllStarts<true, true, true, true> ("three sines, clipped");
}
