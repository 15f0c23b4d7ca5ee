// The sparkle network on its own: its gain law, gate, echo weights and silence.
#include <gtest/gtest.h>
#include <memory>

#include "engine/dsp/Shimmer.h"

TEST (Shimmer, GainFollowsSparkleModeAndSize)
{
    // The rows trace a law that is linear in sparkle up to a knee at 0.5. Sparkle 0.25 gives half
    // of 0.9, and perc mode at 0.75 lies midway between 0.7 and 1.0. T = 1 scales the result by
    // 1.3.
    struct row_t { float sparkle; float T; bool perc; float expected; };
    const row_t rows[] = {
        { 0.0f, 0.5f, false, 0.0f },         { 0.5f, 0.0f, false, 0.9f },  { 0.5f, 0.0f, true, 0.7f },
        { 1.0f, 0.0f, false, 1.3f },         { 1.0f, 0.0f, true, 1.0f },   { 0.5f, 1.0f, false, 1.3f * 0.9f },
        { 0.5f, 1.0f, true, 1.3f * 0.7f },   { 0.25f, 0.0f, false, 0.45f }, { 0.75f, 0.0f, true, 0.85f },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (ReverbShimmer::Gain (r.sparkle, r.T, r.perc), r.expected, 1e-6f)
            << r.sparkle << " " << r.T << " " << r.perc;
}

TEST (Shimmer, ClearedSilentNetworkOutputsExactZero)
{
    // A second of driven input fills the lines and filters, so Clear has real state to remove.
    auto s = std::make_unique<ReverbShimmer> (44100);
    for (int i = 0; i < 44100; ++i)
    {
        const auto o = s->Process ({ 0.3f, -0.2f }, { 0.1f, 0.1f }, 1.0f, 0.3f, 1.3f);
        ASSERT_TRUE (std::isfinite (o.left));
    }
    // Clear must reset every line, filter, gate and feedback value, so that silent input
    // afterwards gives exact zeros with no decaying tail.
    s->Clear();
    for (int i = 0; i < 44100; ++i)
    {
        const auto o = s->Process ({ 0.0f, 0.0f }, { 0.0f, 0.0f }, 1.0f, 0.3f, 1.3f);
        ASSERT_EQ (o.left, 0.0f) << i;
        ASSERT_EQ (o.right, 0.0f) << i;
    }
}

TEST (Shimmer, GateGlidesWithAThreeHundredMillisecondHalfLife)
{
    // At 40000 Hz, 12000 frames is 0.3 s. An expected 0.4 after one half-life means halfway from a
    // gate starting at 0 toward the 0.8 target.
    auto s = std::make_unique<ReverbShimmer> (40000);
    const int halfLife = 12000;
    for (int i = 0; i < halfLife; ++i)
        s->Process ({ 0.0f, 0.0f }, { 0.02f, 0.01f }, 0.5f, 0.5f, 1.0f); // above 0.025 in sum
    EXPECT_NEAR (s->gate, 0.4f, 1e-3f);
    // Twenty half-lives leave 2^-20 of the gap, which is far inside the tolerance.
    for (int i = 0; i < 20 * halfLife; ++i)
        s->Process ({ 0.0f, 0.0f }, { 0.01f, 0.01f }, 0.5f, 0.5f, 1.0f); // below: towards 0.2
    EXPECT_NEAR (s->gate, 0.2f, 1e-3f);
}

TEST (Shimmer, LongEchoesFallSilentAtTheSmallestSize)
{
    // T = 1: lines 10 and 11 still run but their weight g2 is 0.
    auto s = std::make_unique<ReverbShimmer> (44100);
    for (int i = 0; i < 44100; ++i)
    {
        s->Process ({ 0.5f, -0.5f }, { 0.0f, 0.0f }, 1.0f, 1.0f, 1.0f);
        // With T = 1, g2 = g1 * (1 - T) is exactly 0, so these two feedback taps stay at exact
        // zero on every frame.
        ASSERT_EQ (s->echoFeedback[2], 0.0f);
        ASSERT_EQ (s->echoFeedback[3], 0.0f);
    }
    // The short echoes carry g1 * e8, which is not zero once the lines fill.
    EXPECT_NE (s->echoFeedback[0], 0.0f);
    // At T = 0 all four echoes carry the same weight.
    s->Process ({ 0.5f, -0.5f }, { 0.0f, 0.0f }, 1.0f, 0.0f, 1.0f);
    EXPECT_NE (s->echoFeedback[2], 0.0f);
}

TEST (Shimmer, ConstantInputLeavesNoOffset)
{
    auto s = std::make_unique<ReverbShimmer> (44100);
    double lastSecond = 0.0;
    for (int i = 0; i < 5 * 44100; ++i)
    {
        const auto o = s->Process ({ 0.0f, 0.0f }, { 0.2f, 0.2f }, 0.5f, 0.5f, 1.0f);
        if (i >= 4 * 44100)
            lastSecond += o.left + o.right;
    }
    // The mean of the last second must be near zero, so a constant input leaves no lasting offset
    // in the output.
    EXPECT_LT (std::fabs (lastSecond / 44100.0), 1e-4);
}
