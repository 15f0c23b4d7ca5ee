/*
 * Tests for MapPhaserControls, which turns the five knobs and the overdrive switch into the
 * targets an OptoPhaser glides toward, and for how OptoPhaser::UpdateCoefficients applies it. Map
 * calls it with knobs in speed, width, grit, mix, depth order at 44.1 kHz by default, and Fields
 * names the nine target fields so tests can loop over them. Checks cover a fresh unit's defaults,
 * the speed tables at both mix ends, the oscillator rate, grit's zero crossing, the overdrive
 * factors, continuity along every knob, when an update reruns the mapping, and non-finite or
 * out-of-range knobs.
 */
#include "engine/dsp/OptoPhaser.h"
#include "engine/dsp/PhaserMapping.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
phaser_targets_t Map (float s, float w, float g, float m, float d, bool od, uint64_t rate = 44100)
{
    // The rate is passed beside the knobs because some targets depend on it, such as the feedback
    // scale z at 48 kHz and below and lfoIncrement.
    return MapPhaserControls ({ s, w, g, m, d, od }, rate);
}

std::vector<std::pair<const char*, float>> Fields (const phaser_targets_t& t)
{
    return { { "shapeBlend", t.shapeBlend }, { "sweepDepth", t.sweepDepth }, { "spread", t.spread },
             { "feedbackA", t.feedbackA },   { "feedbackB", t.feedbackB },   { "drive", t.drive },
             { "gainA", t.gainA },           { "gainB", t.gainB },           { "lfoHz", t.lfoHz } };
}
} // namespace

TEST (PhaserMapping, NewUnitHoldsTheDefaultTargets)
{
    // z at depth 0 is 0.955, times 0.95 at 48 kHz and below.
    for (const auto& [rate, z0] : { std::pair<uint64_t, float> { 44100, 0.90725f }, { 48000, 0.90725f }, { 48001, 0.955f }, { 88200, 0.955f } })
    {
        const OptoPhaser p (rate, false);
        // In control-index order; the two feedback targets scale with z0, e.g. 0.1275 * 0.90725 ≈
        // 0.1157 at 44.1 kHz.
        const float expected[OptoPhaser::kNumControls] = { 1.0f, 0.0f, 0.0f, 0.1275f * z0, 0.085f * z0, 0.5f, 0.0f, 0.0f };
        for (int c = 0; c < OptoPhaser::kNumControls; ++c)
        {
            EXPECT_NEAR (p.controls.target[c], expected[c], 1e-6f) << "control " << c << " at " << rate;
            // Currents start at 0; only ticking or JumpControls moves them.
            EXPECT_EQ (p.controls.current[c], 0.0f);
        }
        // lfoIncrement * rate is the same, about 0.385, at every rate.
        EXPECT_NEAR (p.lfoIncrement * (float) rate, 0.384972751f, 2e-6f) << rate;
        EXPECT_FALSE (p.overdrive);
    }
}

TEST (PhaserMapping, MixEndsFollowTheSpeedTables)
{
    // Table values at s = 0, 1/3, 2/3, 1; depth 0 at 44.1 kHz gives z = 0.90725.
    const float speeds[4] = { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };
    // Each array holds one table value per entry of speeds.
    const float A1[4] = { 0.48f, 0.26f, 0.25f, 0.11f }, B0[4] = { 0.06f, 0.28f, 0.12f, 0.19f };
    const float B1[4] = { 0.10f, 0.23f, 0.11f, 0.15f }, C1[4] = { 0.46f, 0.06f, 0.13f, 0.10f };
    const float C0[4] = { 1.05f, 0.95f, 0.94f, 0.44f }, C0od[4] = { 1.05f, 0.95f, 0.94f, 0.84f };
    const float z = 0.90725f;
    // The 0.1 to 0.53 limit on tap A's feedback with overdrive.
    const auto clampFb = [] (float x) { return std::fmin (std::fmax (x, 0.1f), 0.53f); };
    for (int i = 0; i < 4; ++i)
        for (bool od : { false, true })
        {
            SCOPED_TRACE ("speed " + std::to_string (speeds[i]) + (od ? " overdrive" : ""));
            // At mix 0 both gains are 0 and the feedbacks take half their tables times z, e.g. 0.5
            // * 0.48 * 0.90725 ≈ 0.2177 for tap A at speed 0; overdrive multiplies tap A by 1.307,
            // then clamps.
            const auto lo = Map (speeds[i], 0.3f, 0.6f, 0.0f, 0.0f, od);
            EXPECT_EQ (lo.gainA, 0.0f);
            EXPECT_EQ (lo.gainB, 0.0f);
            EXPECT_NEAR (lo.shapeBlend, od ? 1.06f : 1.0f, 1e-6f);
            EXPECT_NEAR (lo.feedbackA, od ? clampFb (1.307f * 0.5f * A1[i] * z) : 0.5f * A1[i] * z, 1e-5f);
            EXPECT_NEAR (lo.feedbackB, 0.5f * B1[i] * z, 1e-5f);

            const auto hi = Map (speeds[i], 0.3f, 0.6f, 1.0f, 0.0f, od);
            // At mix 1 the blend is C0, with the overdrive table differing only at speed 1 (0.84
            // against 0.44), times 1.06 with overdrive.
            EXPECT_NEAR (hi.shapeBlend, (od ? C0od[i] : C0[i]) * (od ? 1.06f : 1.0f), 1e-5f);
            EXPECT_NEAR (hi.feedbackA, od ? clampFb (1.307f * C1[i] * z) : C1[i] * z, 1e-5f);
            EXPECT_NEAR (hi.feedbackB, B0[i] * z, 1e-5f);
        }
}

TEST (PhaserMapping, SpeedSetsTheOscillatorRate)
{
    struct row_t { float speed; float hz; };
    for (const auto& r : { row_t { 0.0f, 0.0492f }, { 0.5f, 0.1925f }, { 1.0f, 4.15f } })
        for (uint64_t rate : { 24000u, 44100u, 176400u })
        {
            const auto t = Map (r.speed, 0, 0, 0.5f, 0.5f, false, rate);
            EXPECT_NEAR (t.lfoHz, r.hz, r.hz * 0.003f) << r.speed;
            // Half of lfoIncrement * rate is the oscillator rate, so the phase covers 2 units per
            // cycle.
            EXPECT_NEAR (t.lfoIncrement * (float) rate * 0.5f, t.lfoHz, t.lfoHz * 1e-6f);
        }
    // Faster all the way up the knob, and overdrive does not change the rate.
    float last = 0.0f;
    // 101 speeds: each must be faster than the last and unchanged by overdrive.
    for (int i = 0; i <= 100; ++i)
    {
        const float hz = Map (i * 0.01f, 0, 0, 0.5f, 0.5f, false).lfoHz;
        EXPECT_GT (hz, last);
        EXPECT_EQ (hz, Map (i * 0.01f, 0, 0, 0.5f, 0.5f, true).lfoHz);
        last = hz;
    }
}

TEST (PhaserMapping, GritZeroesTapAGainAtItsSignChange)
{
    // Grit at about 0.205, where tap A's gain changes sign.
    const float g0 = 1.6f / 7.8f;
    for (float s : { 0.0f, 0.5f, 1.0f })
        for (float m : { 0.3f, 0.8f, 1.0f })
            for (bool od : { false, true })
            {
                EXPECT_NEAR (Map (s, 0, g0, m, 0.7f, od).gainA, 0.0f, 1e-6f);
                const float below = Map (s, 0, g0 - 0.05f, m, 0.7f, od).gainA;
                const float above = Map (s, 0, g0 + 0.05f, m, 0.7f, od).gainA;
                // Values 0.05 either side must have opposite signs, so the zero is a crossing and
                // not a touch.
                EXPECT_LT (below * above, 0.0f) << s << " " << m << " " << od;
            }
}

TEST (PhaserMapping, OverdriveReshapesTheTargets)
{
    // Below mid-mix and mid-depth the mix-end and depth factors are 1 on both
    // sides, so the gains differ exactly by the overdrive factors.
    for (float s : { 0.0f, 0.4f, 1.0f })
        for (float g : { 0.0f, 0.5f, 1.0f })
        {
            const auto off = Map (s, 0.5f, g, 0.4f, 0.3f, false), on = Map (s, 0.5f, g, 0.4f, 0.3f, true);
            EXPECT_NEAR (on.gainA, off.gainA * 2.7f, 1e-5f);
            EXPECT_NEAR (on.gainB, off.gainB * 1.35f, 1e-5f);
            // Drive rises with grit more steeply with overdrive, e.g. grit 1 gives 1.0 with it and
            // 0.9 without.
            EXPECT_NEAR (on.drive, 0.5f * g + 0.5f, 1e-6f);
            EXPECT_NEAR (off.drive, 0.4f * g + 0.5f, 1e-6f);
            EXPECT_EQ (on.spread, off.spread);
            EXPECT_EQ (on.sweepDepth, off.sweepDepth);
        }
    // The feedback of tap A is held within 0.1..0.53 with overdrive.
    for (int i = 0; i <= 20; ++i)
        for (float m : { 0.0f, 0.5f, 1.0f })
            for (float d : { 0.0f, 1.0f })
            {
                // Speeds 0 to 1 in steps of 0.05, at both mix ends, the middle, and both depth
                // ends.
                const float fb = Map (i * 0.05f, 0, 0.5f, m, d, true).feedbackA;
                EXPECT_GE (fb, 0.1f);
                EXPECT_LE (fb, 0.53f);
            }
    // Deep settings with overdrive: grit reaches tap B's gain through E.
    EXPECT_NE (Map (0.5f, 0, 0.1f, 1.0f, 1.0f, true).gainB / Map (0.5f, 0, 0.1f, 1.0f, 1.0f, false).gainB,
               Map (0.5f, 0, 0.9f, 1.0f, 1.0f, true).gainB / Map (0.5f, 0, 0.9f, 1.0f, 1.0f, false).gainB);
}

// A jump shows as a step that does not shrink with the step size; a kink at a
// breakpoint does shrink.
TEST (PhaserMapping, ContinuousAcrossEveryKnob)
{
    using setter_t = std::function<phaser_targets_t (float, bool)>;
    const float others[] = { 0.0f, 0.3f, 0.5f, 0.8f, 1.0f };
    for (int knob = 0; knob < 5; ++knob)
        for (float o : others)
            for (bool od : { false, true })
            {
                // Sets one knob to x and every other knob to o.
                const setter_t at = [&] (float x, bool odOn) {
                    float v[5] = { o, o, o, o, o };
                    v[knob] = x;
                    return Map (v[0], v[1], v[2], v[3], v[4], odOn);
                };
                const auto maxStep = [&] (int steps) {
                    std::vector<float> worst (9, 0.0f);
                    auto prev = Fields (at (0.0f, od));
                    for (int i = 1; i <= steps; ++i)
                    {
                        const auto cur = Fields (at ((float) i / (float) steps, od));
                        for (size_t f = 0; f < cur.size(); ++f)
                            worst[f] = std::fmax (worst[f], std::fabs (cur[f].second - prev[f].second));
                        prev = cur;
                    }
                    return worst;
                };
                // Ten times finer steps should cut a continuous field's largest step about
                // tenfold; a jump keeps its size and fails the 0.2 bound, and the 1e-6 lets
                // constant fields pass.
                const auto coarse = maxStep (1200), fine = maxStep (12000);
                const auto names = Fields (at (0.0f, od));
                for (size_t f = 0; f < coarse.size(); ++f)
                    EXPECT_LE (fine[f], 0.2f * coarse[f] + 1e-6f)
                        << names[f].first << " jumps on knob " << knob << " with others " << o << (od ? " overdrive" : "");
            }
}

TEST (PhaserMapping, UpdateRerunsOnlyWhenAnInputMoved)
{
    OptoPhaser p (44100, false);
    p.UpdateCoefficients (0.2f, 0.3f, 0.4f, 0.5f, 0.6f, false);
    const float gainB = p.controls.target[OptoPhaser::kGainB];
    const float inc = p.lfoIncrement;

    // A speed move below 1e-5 leaves everything as it was.
    p.UpdateCoefficients (0.2f + 0.8e-5f, 0.3f, 0.4f, 0.5f, 0.6f, false);
    EXPECT_EQ (p.lfoIncrement, inc);
    // The small move is not cached either, so later small moves are measured against 0.2 and add
    // up until one passes 1e-5.
    EXPECT_EQ (p.cachedInputs[0], 0.2f);

    // The switch alone reruns the mapping.
    p.UpdateCoefficients (0.2f, 0.3f, 0.4f, 0.5f, 0.6f, true);
    EXPECT_TRUE (p.overdrive);
    // The switch alone multiplies tap B's gain target by its overdrive factor 1.35.
    EXPECT_NEAR (p.controls.target[OptoPhaser::kGainB], gainB * 1.35f, 1e-6f);

    // A larger move is taken; the currents only move by ticking or jumping.
    p.UpdateCoefficients (0.2f + 2e-5f, 0.3f, 0.4f, 0.5f, 0.6f, true);
    EXPECT_NE (p.lfoIncrement, inc);
    // The currents are still 0: this unit was never ticked or jumped.
    for (float c : p.controls.current)
        EXPECT_EQ (c, 0.0f);
    p.JumpControls();
    for (int c = 0; c < OptoPhaser::kNumControls; ++c)
        EXPECT_EQ (p.controls.current[c], p.controls.target[c]);
}

TEST (PhaserMapping, NonFiniteInputsNeverReachTheTargets)
{
    OptoPhaser p (48000, false);
    // Every knob non-finite at once, with overdrive on.
    p.UpdateCoefficients (NAN, INFINITY, -INFINITY, NAN, NAN, true);
    for (float c : p.controls.target)
        EXPECT_TRUE (std::isfinite (c));
    EXPECT_TRUE (std::isfinite (p.lfoIncrement));
    // Out-of-range values read as the nearest end of the knob.
    const auto a = Map (1.7f, -2.0f, 3.0f, 1.2f, -0.1f, false), b = Map (1.0f, 0.0f, 1.0f, 1.0f, 0.0f, false);
    const auto fa = Fields (a), fb = Fields (b);
    for (size_t f = 0; f < fa.size(); ++f)
        EXPECT_EQ (fa[f].second, fb[f].second) << fa[f].first;
}
