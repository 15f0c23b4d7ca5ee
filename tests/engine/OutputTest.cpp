// Output level ramp, automute and the error silence.
#include "ProcessorRig.h"

#include <gtest/gtest.h>
#include <limits>

using namespace filigree::test;

TEST (OutputLevel, EndPointsAndMiddleInDecibels)
{
    // Cuts and boosts have different slopes: -100 maps to -24 dB and -50 to -12 dB, which is 0.24
    // dB per step, while 50 maps to +3 dB and 100 to +6 dB, which is 0.06 dB per step.
    const struct { float level, dB; } cases[] = { { -100, -24 }, { -50, -12 }, { 0, 0 }, { 50, 3 }, { 100, 6 } };
    for (auto c : cases)
        EXPECT_NEAR (20.0f * std::log10 (filigree::LevelTargetGain (c.level)), c.dB, 1e-4f) << c.level;
    // The gain is exactly unity at 0, not merely within tolerance, so a neutral level leaves
    // samples bit-exact.
    EXPECT_EQ (filigree::LevelTargetGain (0.0f), 1.0f);
}

TEST (OutputLevel, RampsAcrossOneBlockThenHolds)
{
    ProcessorRig rig (2); // no oversampling: the chain is the identity
    rig.Prepare (44100, 64);
    const std::vector<float> in (256, 0.5f);
    rig.Set ("level", 100.0f);
    auto out = rig.Run ({ in, in }, { 64 });
    const float g = filigree::LevelTargetGain (100.0f);
    // Over the first 64-sample block the gain moves linearly from 1 toward g. Sample i gets 1 + (g
    // - 1) * i / 64, so sample 0 still has unity gain and the full target is held only from sample
    // 64.
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (out[1][(size_t) i], 0.5f * (1.0f + (g - 1.0f) * (float) i / 64.0f), 1e-6f) << i;
    for (int i = 64; i < 256; ++i)
        EXPECT_NEAR (out[1][(size_t) i], 0.5f * g, 1e-6f) << i;

    // Back to 0: down from about 1.995 to unity in one block, unity after.
    rig.Set ("level", 0.0f);
    // The way back ramps from g to 1 in the same way. From sample 64 the gain is exactly 1, so the
    // output equals the input exactly.
    out = rig.Run ({ in, in }, { 64 });
    EXPECT_NEAR (out[0][0], 0.5f * g, 1e-6f);
    EXPECT_NEAR (out[0][63], 0.5f * (g + (1.0f - g) * 63.0f / 64.0f), 1e-6f);
    for (int i = 64; i < 256; ++i)
        EXPECT_EQ (out[0][(size_t) i], 0.5f) << i;
}

// A zero-sample block still stores the new target gain, because there are no samples to ramp over.
TEST (OutputLevel, EmptyBlockStoresTheNewTarget)
{
    ProcessorRig rig (2);
    rig.Prepare (44100, 64);
    rig.Set ("level", -100.0f);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    rig.p->processBlock (empty, midi);
    EXPECT_FLOAT_EQ (rig.p->outputGain, filigree::LevelTargetGain (-100.0f));
}

// Automute trips on an absolute peak strictly above 15.8. Exactly ±15.8 passes, the next float
// above it trips, and -15.9 trips by its magnitude. With automute off, even 16.0 passes.
TEST (Automute, ThresholdIsExclusiveAndTripsSilenceTheBlockAndAfter)
{
    const float justAbove = std::nextafter (15.8f, 100.0f);
    const struct { float peak; bool automute; bool trips; } cases[] = {
        { 15.8f, true, false }, { -15.8f, true, false }, { justAbove, true, true },
        { -15.9f, true, true }, { 16.0f, false, false },
    };
    for (auto c : cases)
    {
        SCOPED_TRACE (c.peak);
        ProcessorRig rig (2);
        WriteSetting ("automute", c.automute ? 1 : 0);
        rig.Prepare (44100, 64);
        std::vector<float> in (64, 0.25f);
        in[10] = c.peak;
        auto out = rig.Run ({ in, in }, { 64 });
        // A trip sets code 6 and silences the whole block, including the samples before the peak.
        EXPECT_EQ (rig.p->errors.Get(), c.trips ? 6 : 0);
        EXPECT_EQ (NotSilent (out[0]), ! c.trips);
        if (! c.trips)
        {
            // Below the threshold, the quality 2 chain passes the peak through unchanged.
            EXPECT_EQ (out[0][10], c.peak);
        }
        // A clean block afterwards stays silent once the processor has tripped, since code 6
        // remains pending.
        out = rig.Run ({ std::vector<float> (64, 0.25f), std::vector<float> (64, 0.25f) }, { 64 });
        EXPECT_EQ (NotSilent (out[0]), ! c.trips);
    }
}

// Bypass does not skip the check: a 20.0 sample at index 300, in the fifth 64-sample block, still
// sets code 6.
TEST (Automute, TripsWhileBypassIsHeldToo)
{
    ProcessorRig rig (0);
    rig.Prepare (44100, 64);
    rig.Set ("bypass", 1.0f);
    std::vector<float> in (512, 0.25f);
    in[300] = 20.0f;
    rig.Run ({ in, in }, { 64 });
    EXPECT_EQ (rig.p->errors.Get(), 6);
}

// NaN and the infinities are replaced, not flagged. The output stays finite, no code is set, and
// the rest of the sine still comes through.
TEST (InputGuard, NonFiniteInputBecomesSilenceNotAnError)
{
    ProcessorRig rig (0);
    rig.Prepare (48000, 128);
    auto in = Sine (1024, 0.01, 0.5f);
    in[100] = std::numeric_limits<float>::quiet_NaN();
    in[200] = std::numeric_limits<float>::infinity();
    in[300] = -std::numeric_limits<float>::infinity();
    const auto out = rig.Run ({ in, in }, { 128 });
    EXPECT_EQ (rig.p->errors.Get(), 0);
    for (float x : out[0])
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_TRUE (NotSilent (out[0]));
}

// Of these layouts only 0 to 2 is refused when processing: it sets code 1 and silences every
// output.
TEST (ChannelLayout, OnlyOneToOneOneToTwoAndTwoToTwoAreProcessed)
{
    const struct { int in, out; bool ok; } cases[] = { { 1, 1, true }, { 1, 2, true }, { 2, 2, true }, { 0, 2, false } };
    for (auto c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.in << " to " << c.out);
        ProcessorRig rig (0, c.in, c.out);
        ASSERT_EQ (rig.p->getTotalNumInputChannels(), c.in);
        ASSERT_EQ (rig.p->getTotalNumOutputChannels(), c.out);
        rig.Prepare (44100, 64);
        const auto in = Sine (512, 0.01, 0.5f);
        // At least one input vector is built, so the case with no inputs still hands Run a
        // channel.
        const auto out = rig.Run (channels_t ((size_t) std::max (1, c.in), in), { 64 });
        EXPECT_EQ (rig.p->errors.Get(), c.ok ? 0 : 1);
        for (const auto& ch : out)
            EXPECT_EQ (NotSilent (ch), c.ok);
        if (c.ok && c.out == 2) // with one input both outputs carry it
        {
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ (out[0][i], out[1][i]) << i;
        }
    }
}

// Any pending code, here 1, silences the output until it is cleared. Sound returns on the next
// block.
TEST (ErrorSilence, AnyPendingCodeSilencesUntilCleared)
{
    ProcessorRig rig (0);
    rig.Prepare (44100, 64);
    const auto in = Sine (256, 0.01, 0.5f);
    rig.p->errors.Set (1);
    EXPECT_FALSE (NotSilent (rig.Run ({ in, in }, { 64 })[0]));
    rig.p->errors.Clear();
    EXPECT_TRUE (NotSilent (rig.Run ({ in, in }, { 64 })[0]));
}

// A 1000-sample block on a processor prepared for 64 must give the same samples as fifteen
// 64-sample blocks followed by one of 40.
TEST (BlockPieces, BlockLongerThanPreparedEqualsThePreparedSizeBlocks)
{
    const auto in = Sine (1000, 0.013, 0.5f);
    ProcessorRig a (1), b (1);
    a.Prepare (44100, 64);
    b.Prepare (44100, 64);
    const auto whole = a.Run ({ in, in }, { 1000 });
    const auto pieces = b.Run ({ in, in }, { 64 });
    EXPECT_EQ (a.p->errors.Get(), 0);
    EXPECT_TRUE (NotSilent (whole[0]));
    EXPECT_EQ (whole, pieces);
}
