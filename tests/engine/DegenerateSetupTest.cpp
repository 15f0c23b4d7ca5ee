// Audio before any preparation, and preparations at host rates far below any
// real one: the processor never crashes and its output stays finite.
#include "ProcessorRig.h"

#include <algorithm>
#include <iterator>
#include <gtest/gtest.h>

using namespace filigree::test;

namespace
{
constexpr const char* kEveryMix[] = { "voice.mix", "zoomer.mix", "chorus.mix", "phaser.mix", "reverb.mix", "sparkle" };

void SetMixes (ProcessorRig& rig, bool withReverb)
{
    for (const char* id : kEveryMix)
        rig.Set (id, 100.0f);
    if (! withReverb)
    {
        rig.Set ("reverb.mix", 0.0f);
        rig.Set ("sparkle", 0.0f);
    }
}

struct layout_t
{
    int ins;
    int outs;
};

// Every layout the processor accepts, the ones without audio included.
constexpr layout_t kLayouts[] = { { 1, 1 }, { 1, 2 }, { 2, 2 }, { 0, 2 }, { 2, 0 } };

struct block_result_t
{
    bool finite = true;
    bool outputIsInput = true;
};

// One block of a deterministic noise of `n` samples through the processor.
block_result_t RunBlock (FiligreeAudioProcessor& p, int ins, int outs, int n, uint32_t& seed)
{
    juce::AudioBuffer<float> buffer (std::max ({ ins, outs, 1 }), n);
    buffer.clear();
    for (int c = 0; c < ins; ++c)
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            buffer.setSample (c, i, 0.5f * ((float) (seed >> 8) / 8388608.0f - 1.0f));
        }
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    block_result_t r;
    for (int c = 0; c < outs; ++c)
        for (int i = 0; i < n; ++i)
        {
            const float y = buffer.getSample (c, i);
            r.finite = r.finite && std::isfinite (y);
            // Mono in, stereo out: both outputs carry the one input.
            r.outputIsInput = r.outputIsInput && ins > 0 && y == input.getSample (std::min (c, ins - 1), i);
        }
    return r;
}
} // namespace

TEST (DegenerateSetup, UnpreparedProcessorRunsTheChainOnNoSamples)
{
    for (const auto& layout : kLayouts)
        for (const int n : { 0, 1, 512 })
        {
            SCOPED_TRACE (testing::Message() << layout.ins << " in, " << layout.outs << " out, blocks of " << n);
            ProcessorRig rig (0, layout.ins, layout.outs);
            SetMixes (rig, true);
            uint32_t seed = 1;
            for (int b = 0; b < 4; ++b)
                EXPECT_TRUE (RunBlock (*rig.p, layout.ins, layout.outs, n, seed).finite);
        }
}

// What comes out of an unprepared processor is what went in: no unit sees a
// sample, and the reverb is gated with the rest of the chain, at every
// quality. A rate of 0 leaves a processor as unprepared as one never prepared;
// blocks longer than the earlier preparation's use nothing of it.
TEST (DegenerateSetup, UnpreparedProcessorGivesBackItsInput)
{
    for (const int quality : { 0, 1, 2 })
        for (const bool withReverb : { false, true })
            for (const bool preparedAtZero : { false, true })
                for (const auto& layout : { kLayouts[0], kLayouts[1], kLayouts[2] })
                {
                    SCOPED_TRACE (testing::Message() << "quality " << quality << (withReverb ? ", reverb up, " : ", reverb off, ")
                                                     << layout.ins << " in, " << layout.outs << " out"
                                                     << (preparedAtZero ? ", prepared at 0 Hz after 48 kHz" : ""));
                    ProcessorRig rig (quality, layout.ins, layout.outs);
                    if (preparedAtZero)
                    {
                        rig.Prepare (48000.0, 512);
                        rig.Prepare (0.0, 512);
                        EXPECT_EQ (rig.p->getLatencySamples(), 0);
                    }
                    SetMixes (rig, withReverb);
                    uint32_t seed = 11;
                    for (const int n : { 512, 1, 0, 512, 2048 })
                    {
                        SCOPED_TRACE (n);
                        const auto r = RunBlock (*rig.p, layout.ins, layout.outs, n, seed);
                        EXPECT_TRUE (r.finite);
                        EXPECT_TRUE (r.outputIsInput);
                    }
                    EXPECT_EQ (rig.p->errors.Get(), 0);
                }
}

TEST (DegenerateSetup, VeryLowHostRatesStayFinite)
{
    for (const double rate : { 0.0, 1.0, 100.0, 200.0, 400.0, 8000.0 })
        for (const int quality : { 0, 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, quality " << quality);
            ProcessorRig rig (quality);
            rig.Prepare (rate, 256);
            SetMixes (rig, true);
            uint32_t seed = 3;
            bool finite = true;
            // Odd and empty blocks too, and more than the prepared size; half
            // way the switches go on (the reverb's percussion room among them).
            const int sizes[] = { 256, 1, 0, 255, 256, 700, 256, 256 };
            for (size_t b = 0; b < std::size (sizes); ++b)
            {
                if (b == std::size (sizes) / 2)
                    for (const char* id : { "reverb.percmode", "phaser.overdrive", "chorus.invertedmono" })
                        rig.Set (id, 1.0f);
                finite = RunBlock (*rig.p, 2, 2, sizes[b], seed).finite && finite;
            }
            EXPECT_TRUE (finite);
        }
}
