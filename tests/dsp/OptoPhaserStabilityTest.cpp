#include "engine/dsp/OptoPhaser.h"
#include "PhaserTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using phaser_test::draw_t;

namespace
{
struct knobs_t
{
    float speed, width, depth, mix, grit;
    bool overdrive, highQuality;
};

// The full grid of knob corners and middles, with and without overdrive and the two-pass mode.
std::vector<knobs_t> Grid()
{
    std::vector<knobs_t> g;
    for (float s : { 0.0f, 0.5f, 1.0f })
        for (float w : { 0.0f, 1.0f })
            for (float d : { 0.0f, 0.5f, 1.0f })
                for (float m : { 0.3f, 1.0f })
                    for (float gr : { 0.0f, 0.2f, 1.0f })
                        for (bool od : { false, true })
                            for (bool hq : { false, true })
                                g.push_back ({ s, w, d, m, gr, od, hq });
    return g;
}

uint32_t Mix32 (uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    return x ^ (x >> 16);
}
} // namespace

// The feedback loop at every internal rate the chain can run at (a host at
// 8 kHz with the lowest quality gives 24-32 kHz): two seconds of full-scale
// noise, then a second of silence. Output stays finite and bounded, the
// silence decays to the noise floor (no sustained oscillation), and the
// displayed sweep positions stay within 0.01..0.98. Each rate takes its own
// scattered share of the grid, more of it at the low rates where the loop is
// closest to its limit, so all rates together stay within a few CPU seconds.
TEST (OptoPhaserStability, NoiseThenSilenceAcrossRatesAndKnobs)
{
    struct rate_t { uint64_t rate; uint32_t share; };
    const rate_t rates[] = { { 24000, 12 }, { 32000, 12 }, { 44100, 16 }, { 88200, 54 }, { 176400, 108 }, { 384000, 216 } };
    const auto grid = Grid();
    for (const auto& r : rates)
    {
        int runs = 0;
        for (size_t i = 0; i < grid.size(); ++i)
        {
            if (Mix32 ((uint32_t) (i * 131 + r.rate)) % r.share != 0)
                continue;
            ++runs;
            const knobs_t& k = grid[i];
            SCOPED_TRACE (::testing::Message() << "rate " << r.rate << " speed " << k.speed << " width " << k.width << " depth "
                                               << k.depth << " mix " << k.mix << " grit " << k.grit << (k.overdrive ? " overdrive" : "")
                                               << (k.highQuality ? " two-pass" : ""));
            OptoPhaser p (r.rate, k.highQuality);
            p.UpdateCoefficients (k.speed, k.width, k.grit, k.mix, k.depth, k.overdrive);
            p.JumpControls();

            draw_t sig { i + 1 }, noise;
            const long noiseFrames = 2 * (long) r.rate, total = 3 * (long) r.rate, quietFrom = total - (long) r.rate / 2;
            float loud = 0.0f, tail = 0.0f;
            for (long n = 0; n < total; ++n)
            {
                float left = 0.0f, right = 0.0f;
                if (n < noiseFrames)
                    left = sig.Bipolar(), right = sig.Bipolar();
                const bool last = (n & 511) == 511;
                p.Tick (left, right, k.mix, noise.Next(), last);
                const float a = std::fmax (std::fabs (left), std::fabs (right));
                // !(a < x) also counts NaN.
                if (! (a < loud))
                    loud = a;
                if (n >= quietFrom && ! (a < tail))
                    tail = a;
                if (last)
                {
                    const auto shown = p.DisplayValues();
                    ASSERT_TRUE (shown[0] >= 0.01f && shown[0] <= 0.98f && shown[1] >= 0.01f && shown[1] <= 0.98f)
                        << shown[0] << " " << shown[1] << " at frame " << n;
                }
            }
            ASSERT_TRUE (std::isfinite (loud));
            EXPECT_LT (loud, 8.0f);
            EXPECT_LT (tail, 1e-3f);
        }
        EXPECT_GT (runs, 0) << r.rate;
    }
}
