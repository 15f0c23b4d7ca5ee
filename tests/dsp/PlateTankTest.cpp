/*
 * Checks a plate reverb tank built for a sample rate. Its delay lines and output taps scale from a
 * reference rate and sit in one shared block without overlap. Its size control maps onto parameter
 * targets that the tank glides towards once every sixteen ticks. Clear wipes the audio history but
 * keeps the targets. The tests read the tank's public fields directly, and they drive Tick with
 * impulses and noise to check stereo spread, decay length and stability.
 */
#include "engine/dsp/PlateTank.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Ticks the tank with silent input and sums the squared left and right outputs. Each call also
// advances the tank, so calls made one after another measure successive windows.
double Energy (PlateTank& tank, int frames)
{
    double e = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const auto o = tank.Tick ({ 0.0f, 0.0f });
        e += (double) o.left * o.left + (double) o.right * o.right;
    }
    return e;
}
} // namespace

TEST (PlateTank, LinesAndTapsScaleFromThePublishedRate)
{
    // At the reference rate the lengths are unscaled, so this table is compared exactly.
    PlateTank ref (29761);
    const uint64_t lengths[] = { 142, 107, 379, 277, 672, 4453, 1800, 3720, 908, 4217, 2656, 3163 };
    const uint64_t taps[] = { 266, 2974, 1913, 1996, 1990, 187, 1066, 353, 3627, 1228, 2673, 2111, 335, 121 };
    for (int i = 0; i < PlateTank::kNumLines; ++i)
    {
        const auto& line = *ref.lines[(size_t) i];
        EXPECT_EQ (line.length, lengths[i]) << "line " << i;
        EXPECT_GE (line.capacity, line.length);
        EXPECT_LT (line.capacity / 2, line.length);
        EXPECT_EQ (line.capacity & line.mask, 0u);
        // The write head starts at the line's last slot, while the read side starts at 0.
        EXPECT_EQ (line.writeOffset, line.length - 1);
    }
    EXPECT_EQ (ref.ticks, 0u); // every read head starts at 0
    for (int i = 0; i < PlateTank::kNumTaps; ++i)
        EXPECT_NEAR ((double) ref.taps[(size_t) i], (double) taps[i], 1.0) << "tap " << i;

    PlateTank at44 (44100);
    EXPECT_EQ (at44.lines[5]->length, 6598u);
    EXPECT_EQ (at44.lines[5]->capacity, 8192u);
    EXPECT_EQ (at44.lines[5]->writeOffset, 6597u);

    // Every tap reads inside its line at every rate we run at.
    const int tapLine[] = { 9, 9, 10, 11, 5, 6, 7, 5, 5, 6, 7, 9, 10, 11 };
    for (uint64_t rate : { 22050u, 44100u, 48000u, 96000u, 176400u, 384000u })
    {
        PlateTank t (rate);
        // Each tap is paired with the line it reads, and the tap plus one sample must stay below
        // that line's length at every rate listed.
        for (int k = 0; k < PlateTank::kNumTaps; ++k)
            EXPECT_LT (t.taps[(size_t) k] + 1, t.lines[(size_t) tapLine[k]]->length) << rate << " tap " << k;
    }
}

TEST (PlateTank, LinesShareOneBlockWithoutOverlap)
{
    // A line reaching into its neighbour's samples would mix two delays silently.
    for (uint64_t rate : { 8000u, 29761u, 44100u, 192000u, 384000u })
    {
        PlateTank t (rate);
        // Lines are laid out in index order. The first starts at the block's base, and each buffer
        // begins at or after the end of the previous line's capacity.
        const float* end = t.lines[0]->buffer;
        EXPECT_EQ (end, t.block.get()) << rate;
        for (int i = 0; i < PlateTank::kNumLines; ++i)
        {
            const auto& line = *t.lines[(size_t) i];
            EXPECT_GE (line.buffer, end) << rate << " line " << i;
            end = line.buffer + line.capacity;
        }
    }
}

TEST (PlateTank, SizeMappingHitsItsColumns)
{
    PlateTank t (44100);
    struct row_t { float T; int param; float expected; };
    // Decay follows a piecewise path: 0.81 at T 0, 0.15 at T 0.5 and 0.05 at T 1. T 0.25 lies
    // halfway along the first segment: 0.81 + 0.5 × (0.15 − 0.81) = 0.48.
    const row_t rows[] = {
        { 1.0f, PlateTank::kDecay, 0.05f }, { 1.0f, PlateTank::kExcursionMs, 0.1f }, { 1.0f, PlateTank::kLfoHz, 0.8f },
        { 0.0f, PlateTank::kDecay, 0.81f }, { 0.0f, PlateTank::kExcursionMs, 1.2f }, { 0.0f, PlateTank::kLfoHz, 0.4f },
        { 0.5f, PlateTank::kDecay, 0.15f }, { 0.5f, PlateTank::kDamping, 0.4f }, { 0.5f, PlateTank::kOutputGain, 0.8f },
        { 0.25f, PlateTank::kDecay, 0.48f }, { 0.75f, PlateTank::kInputDiffusion2, 0.4625f },
    };
    for (const auto& r : rows)
    {
        t.SetTargetsForSize (r.T);
        EXPECT_NEAR (t.targets[(size_t) r.param], r.expected, 1e-6f) << "T " << r.T << " param " << r.param;
    }
}

TEST (PlateTank, ParametersGlideOnlyEverySixteenthTick)
{
    PlateTank t (44100);
    const auto start = t.params;
    t.SetTargetsForSize (0.0f);
    t.Tick ({ 0.0f, 0.0f }); // tickCount 0: one glide step
    const float afterFirst = t.params[PlateTank::kDecay];
    // One glide step moves the parameter by smoothCoef of the remaining distance to its target.
    EXPECT_NEAR (afterFirst, start[PlateTank::kDecay] + (0.81f - start[PlateTank::kDecay]) * t.smoothCoef, 1e-7f);
    for (int i = 1; i < 16; ++i)
    {
        // Targets change on each of the next fifteen ticks, yet params must stay put until the
        // tick counter comes round again.
        t.SetTargetsForSize ((float) i / 16.0f); // targets moving every frame
        t.Tick ({ 0.0f, 0.0f });
        EXPECT_EQ (t.params[PlateTank::kDecay], afterFirst) << "tick " << i;
    }
    t.Tick ({ 0.0f, 0.0f });
    EXPECT_NE (t.params[PlateTank::kDecay], afterFirst);
    // Half-life of 50 ms: after 50 ms of ticks half of the distance is left.
    PlateTank h (48000);
    h.SetTargetsForSize (0.0f);
    const float from = h.params[PlateTank::kDecay];
    // 2400 ticks at 48000 Hz are 50 ms, or 150 glide steps of sixteen ticks each; about half the
    // distance to 0.81 must remain.
    for (int i = 0; i < 2400; ++i)
        h.Tick ({ 0.0f, 0.0f });
    EXPECT_NEAR ((0.81f - h.params[PlateTank::kDecay]) / (0.81f - from), 0.5f, 0.02f);
}

TEST (PlateTank, MonoImpulseGivesDifferentSidesAndLargerSizeDecaysLonger)
{
    auto run = [] (float T) {
        PlateTank t (44100);
        t.SetTargetsForSize (T);
        // Copying the targets into params skips the glide, so the impulse meets the final
        // settings.
        t.params = t.targets; // start settled
        t.Tick ({ 1.0f, 1.0f });
        return t;
    };
    auto big = run (0.0f);
    double diff = 0.0;
    for (int i = 0; i < 8000; ++i)
    {
        const auto o = big.Tick ({ 0.0f, 0.0f });
        diff += std::fabs (o.left - o.right);
    }
    EXPECT_GT (diff, 0.01);

    auto large = run (0.0f);
    auto small = run (1.0f);
    Energy (large, 44100);
    // These discarded calls skip the first second on both tanks. The 1e-12 below makes the
    // comparison fail if both tails are silent.
    Energy (small, 44100);
    // Energy one to two seconds after the impulse.
    EXPECT_GT (Energy (large, 44100), 1000.0 * Energy (small, 44100) + 1e-12);
}

TEST (PlateTank, ClearSilencesAtOnceAndRestartsTheLfos)
{
    PlateTank t (44100);
    t.SetTargetsForSize (0.0f);
    for (int i = 0; i < 5000; ++i)
        t.Tick ({ std::sin ((float) i * 0.1f), 0.0f });
    t.Clear();
    // Clear restarts the two plate LFOs at different phases, 0.25 and 0.
    EXPECT_EQ (t.lfoPhaseA, 0.25f);
    EXPECT_EQ (t.lfoPhaseB, 0.0f);
    EXPECT_EQ (t.dampA, 0.0f);
    EXPECT_EQ (t.dampB, 0.0f);
    // An exact zero over 20000 silent frames means every line and damping state was wiped, not
    // just attenuated.
    EXPECT_EQ (Energy (t, 20000), 0.0);
    // The glide state is not history: it survives.
    EXPECT_EQ (t.targets[PlateTank::kDecay], 0.81f);
}

TEST (PlateTank, LongestSettingsStayBoundedUnderNoise)
{
    for (uint64_t rate : { 22050u, 384000u })
    {
        PlateTank t (rate);
        t.SetTargetsForSize (0.0f);
        uint32_t seed = 1;
        float peak = 0.0f;
        const int frames = (int) rate * 4;
        for (int i = 0; i < frames; ++i)
        {
            // A 32-bit linear congruential step. Its top 24 bits divided by 2^23, minus 1, give
            // full-scale noise in [-1, 1).
            seed = seed * 1664525u + 1013904223u;
            const float n = (float) (seed >> 8) / 8388608.0f - 1.0f;
            const auto o = t.Tick ({ n, n });
            peak = std::max ({ peak, std::fabs (o.left), std::fabs (o.right) });
        }
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_LT (peak, 20.0f) << rate;
    }
}
