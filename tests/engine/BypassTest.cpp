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

namespace
{
// When bypass goes on, relative to the host's preparations and the transport.
struct bypass_start_t
{
    const char* name;
    int switchBlock;     // blocks played with bypass off before it goes on
    bool beforePrepare;  // set before the preparation at the switch block
    bool reactivate;     // the host prepares again at the switch block
    bool transportStart; // the play head starts at the switch block
    bool fades;          // else dry from the switch block's first sample
};

enum class BypassAt
{
    never,
    switchBlock,
    always,
};

constexpr int kBlock = 512;
// Noise, then a silent block still bypassed, then one more with bypass off.
constexpr int kNoiseBlocks = 4;
constexpr int kBlocks = kNoiseBlocks + 2;

// Blocks of `in` (both channels alike) through a processor at 48 kHz with the
// reverb up, so that whatever a unit still holds would show; bypass goes on
// as `at` says and, at the last block, off again. Returns the left channel.
std::vector<float> RunStart (const bypass_start_t& c, BypassAt at, const std::vector<float>& in)
{
    ProcessorRig rig (0);
    rig.Set ("reverb.mix", 100.0f);
    const auto bypass = [&] (bool on) { rig.Set ("bypass", on ? 1.0f : 0.0f); };
    if (at == BypassAt::always)
        bypass (true);
    std::vector<float> out (in.size());
    juce::MidiBuffer midi;
    for (int b = 0; b < kBlocks; ++b)
    {
        const bool atSwitch = b == c.switchBlock && at == BypassAt::switchBlock;
        if (atSwitch && c.beforePrepare)
            bypass (true);
        if (b == 0 || (b == c.switchBlock && c.reactivate))
            rig.Prepare (48000.0, kBlock);
        if (atSwitch)
            bypass (true);
        if (b == c.switchBlock && c.transportStart)
            rig.head.playing = true;
        if (b == kBlocks - 1 && at != BypassAt::never)
            bypass (false);
        juce::AudioBuffer<float> buffer (2, kBlock);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, in.data() + b * kBlock, kBlock);
        rig.p->processBlock (buffer, midi);
        EXPECT_EQ (rig.p->errors.Get(), 0);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock, out.begin() + b * kBlock);
    }
    return out;
}

// The first index in [from, to) where the two differ by more than `tolerance`, or -1.
long FirstDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to, float tolerance)
{
    for (size_t i = from; i < to; ++i)
        if (! (std::abs (a[i] - b[i]) <= tolerance))
            return (long) i;
    return -1;
}
} // namespace

// A bypass already on when audio starts gives the delayed input from the first
// sample; only one switched while audio runs fades from the processed signal.
TEST (Bypass, OnBeforeAudioStartsIsDryAndASwitchWhileRunningFades)
{
    const bypass_start_t cases[] = {
        { "on before the first preparation", 0, true, false, false, false },
        { "on between the preparation and the first block", 0, false, false, false, false },
        { "on at a re-activation after processed audio", 2, true, true, false, false },
        { "switched on while audio runs", 2, false, false, false, true },
        { "switched on as the transport starts", 2, false, false, true, true },
    };
    std::vector<float> in ((size_t) (kBlock * kBlocks), 0.0f);
    uint32_t seed = 5;
    for (size_t i = 0; i < (size_t) (kBlock * kNoiseBlocks); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        in[i] = 0.5f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    constexpr int latency = 3; // one 2x stage at 48 kHz
    const size_t lastBlock = (size_t) (kBlock * (kBlocks - 1));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = RunStart (c, BypassAt::switchBlock, in);
        const size_t first = (size_t) (c.switchBlock * kBlock);

        // Bypass off again into silence: every unit starts from silence, the
        // reverb's tail of the audio before the bypass included.
        float lastPeak = 0.0f;
        for (size_t k = lastBlock; k < in.size(); ++k)
            lastPeak = std::max (lastPeak, std::abs (out[k]));
        EXPECT_LT (lastPeak, 1e-4f);

        if (! c.fades)
        {
            // The dry path runs on through a re-activation at the same rate.
            std::vector<float> delayed (in.size(), 0.0f);
            std::copy (in.begin(), in.end() - latency, delayed.begin() + latency);
            EXPECT_EQ (FirstDifference (out, delayed, first, lastBlock, 0.0f), -1);
            continue;
        }
        // The switching block fades from what processing gives to what a
        // processor bypassed all along gives; after it, exactly the latter.
        const auto processed = RunStart (c, BypassAt::never, in);
        const auto dry = RunStart (c, BypassAt::always, in);
        auto faded = dry;
        float difference = 0.0f;
        for (int i = 0; i < kBlock; ++i)
        {
            const size_t k = first + (size_t) i;
            const float s = filigree::FadeCurve (i, kBlock);
            faded[k] = processed[k] * (1.0f - s) + dry[k] * s;
            difference = std::max (difference, std::abs (processed[k] - dry[k]));
        }
        EXPECT_GT (difference, 0.05f); // processing audibly differs, so the fade shows
        EXPECT_EQ (FirstDifference (out, faded, first, first + kBlock, 1e-6f), -1);
        EXPECT_EQ (FirstDifference (out, dry, first + kBlock, lastBlock, 0.0f), -1);
    }
}
