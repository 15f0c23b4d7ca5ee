// Bypass against the latency-matched dry path over blocks of varying size.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

using namespace filigree::test;

namespace
{
// Blocks of (size, bypass); the pattern repeats until the signal ends.
using bypass_run_t = std::vector<std::pair<int, bool>>;

// Runs a 100 Hz sine at 48 kHz block by block, switching bypass per block.
// Returns the output's left channel and records which blocks were held bypass.
std::vector<float> RunPattern (ProcessorRig& rig, const std::vector<float>& in, const bypass_run_t& run,
                               std::vector<std::pair<int, int>>& heldSpans)
{
    std::vector<float> out (in.size());
    juce::MidiBuffer midi;
    bool previous = false;
    size_t pos = 0;
    for (size_t b = 0; pos < in.size(); ++b)
    {
        const auto [size, now] = run[b % run.size()];
        rig.Set ("bypass", now ? 1.0f : 0.0f);
        const int n = (int) std::min<size_t> ((size_t) size, in.size() - pos);
        juce::AudioBuffer<float> buffer (2, n);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in.data() + pos, n);
        rig.p->processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.begin() + (long) pos);
        if (now && previous && n > 0)
            heldSpans.push_back ({ (int) pos, n });
        if (n > 0) // an empty block leaves the change to the next one
            previous = now;
        pos += (size_t) n;
    }
    return out;
}
} // namespace

TEST (Bypass, OnOffOnAcrossVaryingBlocksIsContinuousAndHeldBypassIsTheDelayedInput)
{
    // Blocks vary down to empty ones and blocks shorter than the latency.
    const std::vector<bypass_run_t> runs {
        { { 64, false }, { 17, false }, { 128, true }, { 5, true }, { 0, true }, { 3, true }, { 2, true }, { 1, true },
          { 33, true }, { 256, false }, { 0, false }, { 4, false }, { 1, false }, { 90, false } },
        { { 300, true }, { 4, true }, { 64, false }, { 7, false }, { 0, true }, { 100, true }, { 64, false } },
        { { 512, false }, { 512, true }, { 512, true }, { 512, false } },
    };
    for (size_t r = 0; r < runs.size(); ++r)
    {
        SCOPED_TRACE (r);
        ProcessorRig rig (0);
        rig.Prepare (48000, 512);
        const int latency = rig.p->getLatencySamples();
        ASSERT_EQ (latency, 3);
        const auto in = Sine (12000, 100.0 / 48000.0, 0.9f);
        std::vector<std::pair<int, int>> held;
        const auto out = RunPattern (rig, in, runs[r], held);
        ASSERT_EQ (rig.p->errors.Get(), 0);
        ASSERT_TRUE (NotSilent (out));
        ASSERT_FALSE (held.empty());

        // Held bypass: the input delayed by the reported latency, bit for bit.
        for (auto [start, n] : held)
            for (int i = start; i < start + n; ++i)
                ASSERT_EQ (out[(size_t) i], i < latency ? 0.0f : in[(size_t) (i - latency)]) << i;

        // Processing and both fades: the delayed input within what the
        // oversampler's fractional delay explains; a sample off would be a
        // whole step.
        float largestStep = 0.0f;
        for (size_t i = 1; i < in.size(); ++i)
            largestStep = std::max (largestStep, std::abs (in[i] - in[i - 1]));
        for (size_t i = 600; i < in.size(); ++i)
            ASSERT_NEAR (out[i], in[i - (size_t) latency], 0.5f * largestStep) << i;
        for (size_t i = 600; i < in.size(); ++i)
            ASSERT_LE (std::abs (out[i] - out[i - 1]), 1.05f * largestStep) << i;
    }
}

TEST (Bypass, FirstBlockWithBypassOnFadesToDryAndTheNextIsDry)
{
    ProcessorRig rig (2); // no oversampling: latency 0, processed equals input
    rig.Prepare (44100, 64);
    rig.Set ("bypass", 1.0f);
    rig.Set ("level", 100.0f); // processed path louder, so the fade shows
    const std::vector<float> in (128, 0.5f);
    const auto out = rig.Run ({ in, in }, { 64 });
    const float g = std::pow (10.0f, 6.0f / 20.0f);
    for (int i = 0; i < 64; ++i)
    {
        const float s = filigree::FadeCurve (i, 64);
        const float gain = 1.0f + (g - 1.0f) * (float) i / 64.0f;
        EXPECT_NEAR (out[0][(size_t) i], 0.5f * gain * (1.0f - s) + 0.5f * s, 1e-5f) << i;
    }
    for (int i = 64; i < 128; ++i)
        EXPECT_EQ (out[0][(size_t) i], 0.5f) << i;
}
