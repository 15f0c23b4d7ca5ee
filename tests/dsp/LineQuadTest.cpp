// Four lines moved and read in lanes against the same lines stepped one by one
// through EnsDelayLine's MoveRead and Process: same bits, same heads, also when a
// speed throws a head backwards, past the end, or is not a number. The same for
// three lines (lane 3 repeating lane 2's) and, unfaded, for a pair.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "engine/dsp/LineQuad.h"

using stillwater::EnsDelayLine;

namespace
{
bool SameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

template <bool Fade, bool Three = false>
void RunAgainstTheLines (double (*speedOf) (int frame, int lane), const char* what)
{
    const uint32_t nominal[4] = { 37, 50, 64, 101 };
    const float width[4] = { 3.0f, 7.5f, 1.0f, 12.0f };
    EnsDelayLine lanes[4], ref[4], pair[2];
    for (int k = 0; k < 4; ++k)
    {
        lanes[k] = EnsDelayLine (nominal[k], Fade, Fade ? width[k] : 0.0f);
        ref[k] = EnsDelayLine (nominal[k], Fade, Fade ? width[k] : 0.0f);
    }
    for (int k = 0; k < 2; ++k)
        pair[k] = EnsDelayLine (nominal[k]);
    // Three lines: lane 3 moves and reads lanes[2] a second time, by lane 2's speed.
    EnsDelayLine& last = Three ? lanes[2] : lanes[3];
    const int count = Three ? 3 : 4;
    stillwater::line_quad_t quad;
    quad.From (lanes[0], lanes[1], lanes[2], last);
    uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i)
    {
        const __m128d s01 = _mm_setr_pd (speedOf (i, 0), speedOf (i, 1));
        const __m128d s23 = _mm_setr_pd (speedOf (i, 2), speedOf (i, Three ? 2 : 3));
        alignas (16) float got[4], gotPair[4];
        _mm_store_ps (got, stillwater::MoveAndReadQuad<Fade> (lanes[0], lanes[1], lanes[2], last, quad, s01, s23));
        if constexpr (! Fade)
            _mm_store_ps (gotPair, stillwater::MoveAndReadPair (pair[0], pair[1], quad, s01));
        if (Three)
        {
            ASSERT_TRUE (SameBits (got[3], got[2])) << what << " frame " << i;
        }
        for (int k = 0; k < count; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            const float x = (float) (seed >> 8) / 8388608.0f - 1.0f;
            stillwater::WriteLine (lanes[k], x);
            ref[k].MoveRead (speedOf (i, k));
            const float expected = ref[k].Process (x);
            ASSERT_TRUE (SameBits (got[k], expected)) << what << " frame " << i << " lane " << k << ": " << got[k]
                                                      << " vs " << expected;
            ASSERT_EQ (lanes[k].readPos, ref[k].readPos) << what << " frame " << i << " lane " << k;
            ASSERT_EQ (lanes[k].writeIdx, ref[k].writeIdx) << what << " frame " << i << " lane " << k;
            if (! Fade && k < 2)
            {
                stillwater::WriteLine (pair[k], x);
                ASSERT_TRUE (SameBits (gotPair[k], expected)) << what << " pair, frame " << i << " lane " << k;
                ASSERT_EQ (pair[k].readPos, ref[k].readPos) << what << " pair, frame " << i << " lane " << k;
            }
        }
    }
}
} // namespace

TEST (LineQuad, EveryLaneMatchesTheLineItself)
{
    // Near one sample per sample, slowly swung; twice the speed (crossing the write
    // heads); a swing from -2 to 4 samples per sample; now and then no number at all.
    auto gentle = [] (int i, int k) { return 1.0 + 0.003 * std::sin (0.01 * i + k); };
    auto doubled = [] (int i, int k) { return 2.0 + 0.01 * std::sin (0.003 * i * (k + 1)); };
    auto wild = [] (int i, int k) { return 1.0 + 3.0 * std::sin (0.05 * i + 1.7 * k); };
    auto broken = [] (int i, int k) {
        if (i % 997 == 3 * k)
            return std::numeric_limits<double>::quiet_NaN();
        if (i % 1499 == k)
            return std::numeric_limits<double>::infinity();
        return i % 389 == k ? -1e9 : 1.0;
    };
    RunAgainstTheLines<false> (gentle, "plain, gentle");
    RunAgainstTheLines<false> (wild, "plain, wild");
    RunAgainstTheLines<false> (broken, "plain, broken");
    RunAgainstTheLines<true> (gentle, "faded, gentle");
    RunAgainstTheLines<true> (doubled, "faded, doubled");
    RunAgainstTheLines<true> (wild, "faded, wild");
    RunAgainstTheLines<true> (broken, "faded, broken");
    RunAgainstTheLines<false, true> (wild, "three, plain, wild");
    RunAgainstTheLines<false, true> (broken, "three, plain, broken");
    RunAgainstTheLines<true, true> (doubled, "three, faded, doubled");
}
