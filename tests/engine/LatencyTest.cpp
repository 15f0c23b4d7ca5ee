// Oversampling by quality and rate, the latency the host is told, and that an
// impulse leaves exactly that many samples later at unity gain.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

using namespace filigree::test;

namespace
{
// One parameterised case: the host rate, the quality setting and the number of 2x oversampling
// stages that pair should give. The stage count drives both the expected latency and the expected
// internal rate.
struct latency_case_t
{
    double rate;
    int quality;
    int stages;
};

// One 2x half-band stage measures 3.137 samples, two stages 4.433.
int ExpectedLatency (int stages) { return stages == 0 ? 0 : stages == 1 ? 3 : 4; }

// An empty fixture, so that TEST_P can take a latency_case_t through GetParam.
class LatencyByRateAndQuality : public ::testing::TestWithParam<latency_case_t>
{
};
} // namespace

TEST_P (LatencyByRateAndQuality, ReportsRoundedLatencyAndDelaysAnImpulseByIt)
{
    const auto c = GetParam();
    ProcessorRig rig (c.quality);
    rig.Prepare (c.rate, 512);
    auto& p = *rig.p;

    const int latency = ExpectedLatency (c.stages);
    EXPECT_EQ (p.getLatencySamples(), latency);
    // The latency reported to the host must be the oversampler's fractional latency rounded to
    // nearest, as in 3.137 to 3 and 4.433 to 4.
    EXPECT_EQ (p.getLatencySamples(), (int) std::lround (p.oversampling.getLatencyInSamples()));
    // Each stage doubles the rate, so the internal rate is the host rate shifted left by the stage
    // count: 44100 with two stages gives 176400.
    EXPECT_EQ (p.internalRate.load(), (uint64_t) c.rate << c.stages);
    EXPECT_EQ (p.processingMode.load(), c.quality);
    // Only quality 1 runs the reverb at the oversampled rate. The other qualities keep it at the
    // host rate, so at 48000 and quality 0 it stays at 48000 while the internal rate is 96000.
    EXPECT_EQ (p.reverbRate, c.quality == 1 ? p.internalRate.load() : (uint64_t) c.rate);

    // A single unit sample at index 700 of 2048, run in 512-sample blocks, leaves room on both
    // sides for the smeared response.
    const int length = 2048, at = 700;
    std::vector<float> impulse ((size_t) length, 0.0f);
    impulse[(size_t) at] = 1.0f;
    const auto out = rig.Run ({ impulse, impulse }, { 512 });
    ASSERT_EQ (p.errors.Get(), 0);
    for (const auto& ch : out)
    {
        ASSERT_TRUE (NotSilent (ch));
        // sum is the total gain. moment weights each output sample by its distance from the input
        // impulse, so moment / sum is the centre of gravity measured from `at`.
        double sum = 0, moment = 0;
        for (int i = 0; i < length; ++i)
        {
            sum += ch[(size_t) i];
            moment += (double) ch[(size_t) i] * (i - at);
        }
        EXPECT_NEAR (sum, 1.0, 1e-3); // unity gain
        // With no stages the chain is the identity, so the output must match the impulse bit for
        // bit.
        if (c.stages == 0)
        {
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (ch[(size_t) i], i == at ? 1.0f : 0.0f) << i;
        }
        else
        {
            // The half-band IIR stages are minimum phase: the impulse is smeared
            // and its centre of gravity (the delay at low frequencies) is the
            // fractional latency, which the host is told rounded.
            const double centre = moment / sum;
            EXPECT_NEAR (centre, p.oversampling.getLatencyInSamples(), 0.05);
            // The whole-sample latency told to the host may be at most half a sample from the
            // measured centre.
            EXPECT_LE (std::abs (centre - latency), 0.5);
        }
    }
}

// At quality 0 there is one stage below 88.2 kHz and none from there up. At quality 1 there are
// two stages below 88.2 kHz, one at 88.2 and 96 kHz, and none at 192 kHz. Quality 2 never
// oversamples.
INSTANTIATE_TEST_SUITE_P (Rates, LatencyByRateAndQuality,
                          ::testing::Values (latency_case_t { 22050, 1, 2 }, latency_case_t { 44100, 0, 1 },
                                             latency_case_t { 44100, 1, 2 }, latency_case_t { 44100, 2, 0 },
                                             latency_case_t { 48000, 0, 1 }, latency_case_t { 48000, 1, 2 },
                                             latency_case_t { 48000, 2, 0 }, latency_case_t { 88200, 0, 0 },
                                             latency_case_t { 88200, 1, 1 }, latency_case_t { 88200, 2, 0 },
                                             latency_case_t { 96000, 0, 0 }, latency_case_t { 96000, 1, 1 },
                                             latency_case_t { 96000, 2, 0 }, latency_case_t { 192000, 0, 0 },
                                             latency_case_t { 192000, 1, 0 }, latency_case_t { 192000, 2, 0 }));

namespace
{
// Counts only the change notifications whose details flag a latency change. Parameter changes are
// ignored.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { latencyChanges += d.latencyChanged ? 1 : 0; }
    int latencyChanges = 0;
};
} // namespace

TEST (Preparation, TellsTheHostOnlyWhenTheLatencyChanged)
{
    ProcessorRig rig (0);
    LatencyListener listener;
    rig.p->addListener (&listener);
    // The first preparation at quality 0 and 44100 sets one stage, so the latency goes from 0 to 3
    // and the host is told once.
    rig.Prepare (44100, 256);
    EXPECT_EQ (listener.latencyChanges, 1);
    rig.Prepare (44100, 256);
    rig.Prepare (44100, 128); // rebuilds the oversampler, same latency
    EXPECT_EQ (listener.latencyChanges, 1);
    EXPECT_EQ (rig.p->blockSize.load(), 128u);
    // Quality 2 turns oversampling off, so the next preparation drops the latency from 3 to 0 and
    // sends a second notification.
    WriteSetting ("quality", 2);
    rig.Prepare (44100, 128);
    EXPECT_EQ (listener.latencyChanges, 2);
    EXPECT_EQ (rig.p->getLatencySamples(), 0);
    rig.p->removeListener (&listener);
}

TEST (Preparation, OfflineHighQualityRenderKeepsTheReverbWhereTheSettingPutsIt)
{
    ProcessorRig rig (0);
    WriteSetting ("render_hq", 1);
    // With render_hq set and the processor offline, quality 0 is raised to mode 1. Two stages at
    // 44100 give 176400 and a latency of 4, but the reverb stays at the host rate that the quality
    // setting gives it.
    rig.p->setNonRealtime (true);
    rig.Prepare (44100, 256);
    EXPECT_EQ (rig.p->processingMode.load(), 1);
    EXPECT_EQ (rig.p->internalRate.load(), 176400u);
    EXPECT_EQ (rig.p->reverbRate, 44100u);
    EXPECT_EQ (rig.p->getLatencySamples(), 4);

    // Back in realtime, the same preparation falls back to quality 0: one stage, 88200.
    rig.p->setNonRealtime (false);
    rig.Prepare (44100, 256);
    EXPECT_EQ (rig.p->processingMode.load(), 0);
    EXPECT_EQ (rig.p->internalRate.load(), 88200u);
}

TEST (Preparation, FractionalHostRateIsTruncated)
{
    ProcessorRig rig (2);
    // The rate is truncated, not rounded, so 44099.5 becomes 44099. Quality 2 has no stages, so
    // the internal rate equals the host rate.
    rig.Prepare (44099.5, 64);
    EXPECT_EQ (rig.p->hostRate.load(), 44099u);
    EXPECT_EQ (rig.p->internalRate.load(), 44099u);
}

TEST (Preparation, ResetKeepsTheLatencyAndRefillsTheDryPathWithIt)
{
    ProcessorRig rig (0);
    rig.Prepare (48000, 64);
    rig.Set ("bypass", 1.0f);
    const auto in = Sine (256, 0.01, 0.5f);
    rig.Run ({ in, in }, { 64 });
    // The reset keeps the 3-sample latency and refills the dry delay with zeros. The next run
    // therefore gives three zeros and then the input shifted by three samples.
    rig.p->ResetDspState();
    EXPECT_EQ (rig.p->getLatencySamples(), 3);
    const auto out = rig.Run ({ in, in }, { 64 });
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (out[0][(size_t) i], i < 3 ? 0.0f : in[(size_t) i - 3]) << i;
}
