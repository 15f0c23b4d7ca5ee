// The whole chain's output against a render committed before any speed work:
// a change that only restructures the processing must leave it as it was.
// Regenerate (only when a change of sound is intended) with
//   FILIGREE_WRITE_REFERENCE=1 ./filigree_engine_tests --gtest_filter='ReferenceRender*'
#include "ProcessorRig.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace filigree::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSegment = 7200; // 0.15 s per parameter setting
const juce::File kReference = juce::File (FILIGREE_TEST_DATA_DIR).getChildFile ("chain_reference.f32");

struct setting_t
{
    std::vector<std::pair<const char*, float>> values;
    bool automate = false; // moves every parameter a little on each block
};

// Every unit on throughout; the settings move every control, so that cached
// designs must follow each change.
const std::vector<setting_t> kSettings {
    { { { "voice.mix", 100 }, { "zoomer.mix", 100 }, { "chorus.mix", 100 }, { "phaser.mix", 100 },
        { "reverb.mix", 100 }, { "sparkle", 100 } } },
    { { { "voice.mix", 60 }, { "voice.vowel", 20 }, { "voice.tone", 80 }, { "zoomer.mix", 70 }, { "zoomer.speed", 85 },
        { "chorus.mix", 50 }, { "chorus.halo", 3 }, { "chorus.tone", 25 }, { "phaser.mix", 80 }, { "phaser.speed", 70 },
        { "phaser.width", 60 }, { "phaser.depth", 90 }, { "phaser.overdrive", 1 }, { "reverb.mix", 40 },
        { "reverb.size", 30 }, { "reverb.shape", 20 }, { "reverb.tone", 75 }, { "sparkle", 40 }, { "grit", 85 },
        { "level", 20 } } },
    { { { "chorus.invertedmono", 1 }, { "chorus.halo", 8 }, { "reverb.percmode", 1 }, { "reverb.size", 100 },
        { "phaser.width", 100 }, { "phaser.depth", 100 }, { "grit", 0 }, { "level", -30 } } },
    { { { "voice.vowel", 90 }, { "zoomer.speed", 5 }, { "phaser.speed", 5 }, { "chorus.tone", 90 }, { "sparkle", 0 } },
      true },
    { { { "phaser.overdrive", 0 }, { "chorus.invertedmono", 0 }, { "reverb.percmode", 0 }, { "reverb.shape", 95 },
        { "grit", 50 } } },
};

channels_t Input (int frames)
{
    channels_t in (2, std::vector<float> ((size_t) frames));
    uint32_t state = 0x2545f491u;
    for (int i = 0; i < frames; ++i)
    {
        // Noise bursts between swept sines: a tail to decay, a spectrum to move through.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float noise = (float) ((double) state / 4294967296.0 - 0.5);
        const double t = (double) i / kRate;
        const float sweep = 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t * (1.0 + 40.0 * t));
        const bool burst = (i / 2400) % 3 == 0;
        in[0][(size_t) i] = burst ? 0.6f * noise : sweep;
        in[1][(size_t) i] = burst ? -0.5f * noise : 0.8f * sweep;
    }
    return in;
}

// Renders all settings in one run, as a host automating them would.
channels_t Render (int quality)
{
    ProcessorRig rig (quality);
    rig.Prepare (kRate, 512);
    const int frames = kSegment * (int) kSettings.size();
    const auto in = Input (frames);
    channels_t out (2, std::vector<float> ((size_t) frames));
    const std::vector<int> sizes { 512, 173, 64, 300 };
    int pos = 0;
    size_t b = 0;
    for (size_t s = 0; s < kSettings.size(); ++s)
    {
        for (const auto& [id, value] : kSettings[s].values)
            rig.Set (id, value);
        const int end = (int) (s + 1) * kSegment;
        for (int step = 0; pos < end; ++b, ++step)
        {
            if (kSettings[s].automate)
            {
                const float w = (float) (step % 16) / 15.0f;
                rig.Set ("voice.vowel", 90.0f - 60.0f * w);
                rig.Set ("zoomer.speed", 5.0f + 80.0f * w);
                rig.Set ("phaser.speed", 5.0f + 60.0f * w);
                rig.Set ("phaser.width", 100.0f - 50.0f * w);
                rig.Set ("chorus.halo", 8.0f * w);
                rig.Set ("reverb.size", 100.0f - 70.0f * w);
                rig.Set ("reverb.tone", 20.0f + 60.0f * w);
                rig.Set ("grit", 100.0f * w);
            }
            const int n = juce::jmin (sizes[b % sizes.size()], end - pos);
            channels_t part (2);
            for (int c = 0; c < 2; ++c)
                part[(size_t) c].assign (in[(size_t) c].begin() + pos, in[(size_t) c].begin() + pos + n);
            const auto rendered = rig.Run (part, { n });
            for (int c = 0; c < 2; ++c)
                std::copy (rendered[(size_t) c].begin(), rendered[(size_t) c].end(), out[(size_t) c].begin() + pos);
            pos += n;
        }
    }
    EXPECT_EQ (rig.p->errors.Get(), 0);
    return out;
}

// Layout of the file: quality 0 left, right, then quality 1 left, right; raw
// little-endian 32-bit floats.
std::vector<float> Flatten (const std::vector<channels_t>& renders)
{
    std::vector<float> all;
    for (const auto& r : renders)
        for (const auto& c : r)
            all.insert (all.end(), c.begin(), c.end());
    return all;
}
} // namespace

TEST (ReferenceRender, WholeChainMatchesTheCommittedRender)
{
    const auto rendered = Flatten ({ Render (0), Render (1) });
    if (std::getenv ("FILIGREE_WRITE_REFERENCE") != nullptr)
    {
        ASSERT_TRUE (kReference.replaceWithData (rendered.data(), rendered.size() * sizeof (float)));
        GTEST_SKIP() << "reference written to " << kReference.getFullPathName();
    }
    juce::MemoryBlock data;
    ASSERT_TRUE (kReference.loadFileAsData (data)) << "missing " << kReference.getFullPathName();
    ASSERT_EQ (data.getSize(), rendered.size() * sizeof (float));
    const auto* reference = static_cast<const float*> (data.getData());

    // Per channel: the largest difference against the channel's peak.
    const size_t channelLength = (size_t) kSegment * kSettings.size();
    for (size_t c = 0; c < rendered.size() / channelLength; ++c)
    {
        double peak = 0.0, worst = 0.0;
        size_t worstAt = 0;
        for (size_t i = c * channelLength; i < (c + 1) * channelLength; ++i)
        {
            ASSERT_TRUE (std::isfinite (rendered[i])) << "at " << i;
            peak = std::max (peak, (double) std::abs (reference[i]));
            const double d = std::abs ((double) rendered[i] - (double) reference[i]);
            if (d > worst)
            {
                worst = d;
                worstAt = i;
            }
        }
        EXPECT_GT (peak, 1e-3) << "quality " << c / 2 << " channel " << c % 2 << ": the reference is silent";
        EXPECT_LE (worst, 1e-6 * peak) << "quality " << c / 2 << " channel " << c % 2 << " differs at frame "
                                       << worstAt % channelLength << " by " << worst << " (peak " << peak << ")";
    }
}

// The render itself must be repeatable, or the comparison above means nothing.
TEST (ReferenceRender, RenderIsDeterministic)
{
    const auto a = Render (0);
    const auto b = Render (0);
    EXPECT_EQ (a, b);
}
