#include "engine/dsp/OptoPhaser.h"
#include "PhaserTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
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

// The grid's corners: each knob at the grid's lowest or highest value. The
// mix's lowest is 0.3, not 0: below 0.5 the mix leaves the feedback as it is,
// and at 0 both wet gains are 0, so a ringing loop would never reach the output.
std::vector<knobs_t> Corners (bool highQuality)
{
    std::vector<knobs_t> g;
    for (float s : { 0.0f, 1.0f })
        for (float w : { 0.0f, 1.0f })
            for (float d : { 0.0f, 1.0f })
                for (float m : { 0.3f, 1.0f })
                    for (float gr : { 0.0f, 1.0f })
                        for (bool od : { false, true })
                            g.push_back ({ s, w, d, m, gr, od, highQuality });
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

// How long the full-scale noise and the silence after it last, in seconds.
struct stretch_t
{
    double noise, silence;
};
constexpr stretch_t kLongStretch { 2.0, 1.0 };

// Noise, then silence. Output stays finite and bounded, the second half of the
// silence decays to the noise floor (no sustained oscillation), and the
// displayed sweep positions stay within 0.01..0.98.
void ExpectStable (uint64_t rate, const knobs_t& k, uint64_t seed, const stretch_t& stretch = kLongStretch)
{
    SCOPED_TRACE (::testing::Message() << "rate " << rate << " speed " << k.speed << " width " << k.width << " depth "
                                       << k.depth << " mix " << k.mix << " grit " << k.grit << (k.overdrive ? " overdrive" : "")
                                       << (k.highQuality ? " two-pass" : ""));
    OptoPhaser p (rate, k.highQuality);
    p.UpdateCoefficients (k.speed, k.width, k.grit, k.mix, k.depth, k.overdrive);
    p.JumpControls();

    draw_t sig { seed }, noise;
    const long noiseFrames = (long) (stretch.noise * (double) rate), silenceFrames = (long) (stretch.silence * (double) rate);
    const long total = noiseFrames + silenceFrames, quietFrom = total - silenceFrames / 2;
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
} // namespace

// The feedback loop at every internal rate the chain can run at (a host at
// 8 kHz with the lowest quality gives 24-32 kHz). Each rate takes its own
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
            ExpectStable (r.rate, grid[i], i + 1);
        }
        EXPECT_GT (runs, 0) << r.rate;
    }
}

// The high internal rates (quality 1, or a host at those rates) get every
// corner of the grid, one rate and pass mode per case. A quarter second of
// noise drives the fastest sweep (4.2 Hz) through a whole period, and the
// loop's slowest decay (the 16 Hz DC blockers) is long over an eighth of a
// second into the silence: with the loop's feedback raised until it rings,
// these short runs start failing at the same gain as two seconds of noise
// and one of silence did.
class OptoPhaserCorners : public ::testing::TestWithParam<std::tuple<uint64_t, bool>>
{
};

TEST_P (OptoPhaserCorners, NoiseThenSilenceAtEveryCorner)
{
    const auto [rate, highQuality] = GetParam();
    const auto corners = Corners (highQuality);
    for (size_t i = 0; i < corners.size(); ++i)
        ExpectStable (rate, corners[i], i + 1, { 0.25, 0.25 });
}

INSTANTIATE_TEST_SUITE_P (HighInternalRates, OptoPhaserCorners,
                          ::testing::Combine (::testing::Values<uint64_t> (176400, 192000, 384000), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<std::tuple<uint64_t, bool>>& p) {
                              return std::to_string (std::get<0> (p.param)) + (std::get<1> (p.param) ? "Hz_TwoPass" : "Hz");
                          });
