// The smoothing rule, the noise source and the frame readers and writers.
#include "engine/FrameIO.h"
#include "engine/Noise.h"
#include "engine/SmoothParams.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST (Smoothing, HalfLifeIsTheTimeConstantAtEveryRate)
{
    for (uint64_t rate : { 44100u, 88200u, 96000u, 176400u, 192000u })
    {
        SCOPED_TRACE (rate);
        smooth_params_t s {}, target {};
        target.voice_mix = 1.0f;
        target.chorus_halo = 8.0f;
        filigree::UpdateSmoothingCoefficients (s, rate);
        EXPECT_EQ (s.coef_rate, rate);
        const double steps8 = (double) rate * 0.25 * 0.008;
        EXPECT_NEAR (s.coef_8ms, 1.0 - std::pow (2.0, -1.0 / steps8), 1e-7);
        EXPECT_NEAR (s.coef_4ms, 1.0 - std::pow (2.0, -1.0 / (steps8 / 2)), 1e-7);
        int halfAt = 0, quarterAt = 0;
        for (int step = 1; step < 10000 && quarterAt == 0; ++step)
        {
            filigree::SmoothTowards (s, target);
            if (halfAt == 0 && s.voice_mix >= 0.5f)
                halfAt = step;
            if (s.voice_mix >= 0.75f)
                quarterAt = step;
        }
        // Reached at the first step past the half-life (float rounding may
        // take one more where the half-life is a whole number of steps).
        EXPECT_GE (halfAt, steps8);
        EXPECT_LE (halfAt, steps8 + 1.0);
        EXPECT_GE (quarterAt, 2 * steps8);
        EXPECT_LE (quarterAt, 2 * steps8 + 1.0);
        if (rate == 88200)
        {
            EXPECT_EQ (halfAt, 177);
        }
        EXPECT_GT (s.chorus_halo, 8.0f * 0.9f); // 4 ms half-life: further along
        EXPECT_EQ (s.reverb_mix, 0.0f);        // left to the reverb stage
    }
}

TEST (Smoothing, UnresolvableRateJumpsToTheTarget)
{
    smooth_params_t s {}, target {};
    target.grit = 0.7f;
    filigree::UpdateSmoothingCoefficients (s, 4); // 1 step a second: m = 0.008
    EXPECT_EQ (s.coef_8ms, 1.0f);
    EXPECT_EQ (s.coef_4ms, 1.0f);
    filigree::SmoothTowards (s, target);
    EXPECT_EQ (s.grit, 0.7f);
}

// The processor skips the smoothing step for a settled record: that is only
// sound when the step would have left every bit where it was.
TEST (Smoothing, SettledMeansAStepChangesNoBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        void (*edit) (smooth_params_t& s, smooth_params_t& t, float nan);
        bool settled;
    } cases[] = {
        { "equal", [] (smooth_params_t&, smooth_params_t&, float) {}, true },
        { "one field off", [] (smooth_params_t& s, smooth_params_t&, float) { s.chorus_halo = 3.0f; }, false },
        { "negative zero", [] (smooth_params_t& s, smooth_params_t& t, float) { s.grit = t.grit = -0.0f; }, false },
        { "NaN", [] (smooth_params_t& s, smooth_params_t& t, float n) { s.voice_tone = t.voice_tone = n; }, false },
        { "reverb field off", [] (smooth_params_t& s, smooth_params_t&, float) { s.reverb_mix = 0.3f; }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        smooth_params_t t {};
        t.zoomer_mix = 0.4f, t.voice_mix = 1.0f, t.chorus_halo = 2.5f, t.chorus_invertedmono = 1.0f, t.grit = 0.7f;
        smooth_params_t s = t;
        filigree::UpdateSmoothingCoefficients (s, 96000);
        c.edit (s, t, nan);
        EXPECT_EQ (filigree::ChainSettled (s, t), c.settled);
        smooth_params_t stepped = s;
        filigree::SmoothTowards (stepped, t);
        if (! c.settled)
            continue;
        for (auto field : { &smooth_params_t::zoomer_mix, &smooth_params_t::zoomer_speed, &smooth_params_t::phaser_mix,
                            &smooth_params_t::voice_mix, &smooth_params_t::voice_vowel, &smooth_params_t::voice_tone,
                            &smooth_params_t::chorus_mix, &smooth_params_t::chorus_halo, &smooth_params_t::chorus_tone,
                            &smooth_params_t::chorus_invertedmono, &smooth_params_t::grit })
            EXPECT_EQ (std::memcmp (&(stepped.*field), &(s.*field), sizeof (float)), 0);
    }
}

TEST (Smoothing, OneStepPerFourInternalSamplesCountedFromEachBlock)
{
    const struct { int blockSize; int steps; } cases[] = { { 1, 1 }, { 4, 1 }, { 5, 2 }, { 8, 2 }, { 9, 3 } };
    for (auto c : cases)
    {
        SCOPED_TRACE (c.blockSize);
        filigree::test::ProcessorRig rig (2); // internal rate = host rate
        rig.Prepare (44100, 64);
        const std::vector<float> in ((size_t) c.blockSize, 0.1f);
        rig.Run ({ in, in }, { c.blockSize }); // first block: smoothers jump to the targets
        rig.Set ("zoomer.mix", 100.0f);
        rig.Run ({ in, in }, { c.blockSize });
        smooth_params_t expected {}, target {};
        filigree::UpdateSmoothingCoefficients (expected, 44100);
        target.zoomer_mix = 1.0f;
        for (int k = 0; k < c.steps; ++k)
            filigree::SmoothTowards (expected, target);
        EXPECT_FLOAT_EQ (rig.p->smoothed.zoomer_mix, expected.zoomer_mix);
    }
}

TEST (Noise, FirstDrawsFromAFreshState)
{
    uint64_t state = 0;
    EXPECT_EQ (filigree::NextNoiseFrom (state), 0.0f);
    EXPECT_EQ (state, 11u);
    EXPECT_NEAR (filigree::NextNoiseFrom (state), 0.00098539f, 1e-8f);
    EXPECT_EQ (state, 277363943098u);
    EXPECT_NEAR (filigree::NextNoiseFrom (state), 0.041631f, 1e-6f);
    EXPECT_EQ (state, 11718085204285u);
}

TEST (Noise, StaysBelowOneWhereTheConversionRoundsUp)
{
    // A state whose upper 32 bits are all ones after the step converts to 1.0f.
    for (uint64_t seed = 0; seed < 200000; ++seed)
    {
        uint64_t state = seed * 2654435761u;
        const float u = filigree::NextNoiseFrom (state);
        ASSERT_GE (u, 0.0f);
        ASSERT_LE (u, 0.99999988f);
    }
    uint64_t top = 0;
    // Solve for a previous state that steps to 0xFFFFFFFF0000 + 0xFFFF: use the inverse multiplier mod 2^48.
    const uint64_t mask = (1ULL << 48) - 1, a = 0x5DEECE66DULL, target = mask;
    uint64_t inv = 1;
    for (int i = 0; i < 6; ++i)
        inv = (inv * (2 - a * inv)) & mask; // Newton iteration for the 2-adic inverse
    top = ((target - 0xB) * inv) & mask;
    EXPECT_EQ (filigree::NextNoiseFrom (top), 0.99999988f);
}

TEST (FrameIO, MonoReadsBothSidesAndWritesTheirMean)
{
    float left[2] = { 0.25f, -1.0f }, right[2] = { 0.75f, 3.0f };
    float* chans[2] = { left, right };
    juce::dsp::AudioBlock<float> block (chans, 2, 2);
    const auto m = filigree::MonoReader { block } (1);
    EXPECT_EQ (m.left, -1.0f);
    EXPECT_EQ (m.right, -1.0f);
    const auto s = filigree::StereoReader { block } (0);
    EXPECT_EQ (s.left, 0.25f);
    EXPECT_EQ (s.right, 0.75f);
    filigree::MonoWriter { block } (0, { 1.0f, 0.0f });
    EXPECT_EQ (left[0], 0.5f);
    EXPECT_EQ (right[0], 0.75f); // a mono writer leaves the second channel alone
    filigree::StereoWriter { block } (1, { 2.0f, -2.0f });
    EXPECT_EQ (left[1], 2.0f);
    EXPECT_EQ (right[1], -2.0f);
}

TEST (FrameIO, LaneFormsMatchTheFrameForms)
{
    float left[2] = { 0.25f, -1.0f }, right[2] = { 0.75f, 3.0f };
    float* chans[2] = { left, right };
    juce::dsp::AudioBlock<float> block (chans, 2, 2);
    for (size_t i = 0; i < 2; ++i)
    {
        const auto s = filigree::FrameFromLanes (filigree::StereoLanes { block }.Read (i));
        EXPECT_EQ (s.left, left[i]);
        EXPECT_EQ (s.right, right[i]);
        const auto m = filigree::FrameFromLanes (filigree::MonoLanes { block }.Read (i));
        EXPECT_EQ (m.left, left[i]);
        EXPECT_EQ (m.right, left[i]);
    }
    // The record survives the round trip through a register, sign and all.
    const filigree::frame_t f { -0.0f, 1.5f };
    const auto back = filigree::FrameFromLanes (filigree::LanesFromFrame (f));
    EXPECT_TRUE (std::signbit (back.left));
    EXPECT_EQ (back.right, 1.5f);

    filigree::MonoLanes { block }.Write (0, filigree::LanesFromFrame ({ 1.0f, 0.0f }));
    EXPECT_EQ (left[0], 0.5f);
    EXPECT_EQ (right[0], 0.75f); // a mono write leaves the second channel alone
    filigree::StereoLanes { block }.Write (1, filigree::LanesFromFrame ({ 2.0f, -2.0f }));
    EXPECT_EQ (left[1], 2.0f);
    EXPECT_EQ (right[1], -2.0f);
}
