// The reverb as the processor runs it: where it runs by quality, its tail after
// the input stops, the DSP reset, and the stage stopping once its tail is gone.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include "engine/dsp/ReverbEngine.h"

using namespace filigree::test;

namespace
{
// The root mean square over [from, to). to must be greater than from, or the division is by zero.
double Rms (const std::vector<float>& v, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += (double) v[i] * v[i];
    return std::sqrt (s / (double) (to - from));
}
} // namespace

TEST (ProcessorReverb, RendersATailAfterTheInputStopsAtTheRateTheQualityPicks)
{
    struct row_t { int quality; int channels; uint64_t engineRate; };
    // Quality 1 runs the engine at the oversampled 176400 (two stages at 44100). Qualities 0 and 2
    // keep it at the host rate, for mono and stereo alike.
    const row_t rows[] = { { 0, 2, 44100 }, { 1, 2, 176400 }, { 2, 2, 44100 }, { 1, 1, 176400 }, { 0, 1, 44100 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "quality " << r.quality << ", channels " << r.channels);
        for (float mix : { 0.0f, 50.0f })
        {
            ProcessorRig rig (r.quality, r.channels, r.channels);
            rig.Prepare (44100.0, 512);
            ASSERT_NE (rig.p->reverbEngine, nullptr);
            EXPECT_EQ (rig.p->reverbEngine->rate, r.engineRate);
            rig.Set ("reverb.mix", mix);
            // Half a second of a 220 Hz sine is followed by one second of silence. The tail is
            // measured from 0.25 s after the sine stops to the end.
            const int sound = 22050, total = 3 * 22050;
            auto input = Sine (total, 220.0 / 44100.0, 0.5f);
            std::fill (input.begin() + sound, input.end(), 0.0f);
            const auto out = rig.Run (channels_t ((size_t) r.channels, input), { 512 });
            // From 0.25 s after the input stopped.
            const double tail = Rms (out[0], (size_t) sound + 11025, (size_t) total);
            // With the mix at 0, the tail must stay below 1e-6 RMS: nothing may remain once the
            // input ends.
            if (mix > 0.0f)
                EXPECT_GT (tail, 1e-3) << "no reverb tail";
            else
                EXPECT_LT (tail, 1e-6) << "a tail without reverb";
        }
    }
}

TEST (ProcessorReverb, DspResetSilencesTheTailAtOnce)
{
    ProcessorRig rig (0);
    rig.Prepare (44100.0, 256);
    rig.Set ("reverb.mix", 60.0f);
    rig.Set ("sparkle", 100.0f);
    auto input = Sine (22050, 330.0 / 44100.0, 0.5f);
    rig.Run ({ input, input }, { 256 });
    // The reset clears the reverb and sparkle state at once, so the 8192 zeros fed after it come
    // out exactly zero, not merely quiet.
    rig.p->ResetDspState();
    const auto out = rig.Run ({ std::vector<float> (8192, 0.0f), std::vector<float> (8192, 0.0f) }, { 256 });
    EXPECT_FALSE (NotSilent (out[0]));
    EXPECT_EQ (Rms (out[0], 0, out[0].size()), 0.0);
}

TEST (ProcessorReverb, StageStopsOnceItsTailHasDecayedEvenWithSparkleUp)
{
    ProcessorRig rig (0);
    rig.Prepare (44100.0, 512);
    rig.Set ("reverb.mix", 60.0f);
    rig.Set ("reverb.size", 100.0f);
    rig.Set ("reverb.shape", 0.0f);
    rig.Set ("sparkle", 100.0f);
    auto input = Sine (44100, 440.0 / 44100.0, 0.5f);
    rig.Run ({ input, input }, { 512 });
    rig.Set ("reverb.mix", 0.0f);
    const std::vector<float> silence (44100, 0.0f);
    auto& engine = *rig.p->reverbEngine;
    int seconds = 0;
    for (; seconds < 40; ++seconds)
    {
        // Each run feeds one second of silence, 44100 samples. The loop ends once both tail
        // counters reach two seconds of samples at the engine's rate, and gives up after 40 runs.
        rig.Run ({ silence, silence }, { 512 });
        if (engine.reverbTail >= 2 * engine.rate && engine.shimmerTail >= 2 * engine.rate)
            break;
    }
    ASSERT_LT (seconds, 40) << "the reverb stage never stops";
    // Skipped from now on: its counters stand still.
    const auto counters = std::make_pair (engine.reverbTail, engine.shimmerTail);
    const auto out = rig.Run ({ silence, silence }, { 512 });
    // Unchanged counters after one more second show that the stage was skipped rather than run on
    // silence.
    EXPECT_EQ (std::make_pair (engine.reverbTail, engine.shimmerTail), counters);
    EXPECT_FALSE (NotSilent (out[0]));
}
