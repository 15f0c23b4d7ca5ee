// Parameter changes as hosts send them: between 32-sample pieces of one
// block, and from the message thread while the audio thread processes.
#include "Validate.h"

#include "ProcessingThread.h"

#include <chrono>

namespace filigree::host
{
namespace
{
constexpr double kRate = 48000.0;
// kBlock is a whole multiple of kSubBlock, so each block splits into exactly 32 pieces of 32
// samples with no shorter last piece.
constexpr int kBlock = 1024;
constexpr int kSubBlock = 32;

// Every parameter gets a new random value before each 32-sample piece. The bypass parameter is not
// left out here. Each piece is a view into one shared buffer, so the plug-in writes the block in
// place, one piece at a time.
void SubBlockAutomation (validation_t& v)
{
    auto plugin = v.Load ("automation.sub_blocks", ChannelLayout::stereo, kRate, kBlock);
    if (plugin == nullptr)
        return;
    auto random = v.Random (4);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    const auto parameters = PluginParameters (*plugin);
    // Two seconds in whole blocks: 96000 / 1024 is truncated to 93 blocks.
    const int blocks = (int) (2.0 * kRate) / kBlock;

    juce::AudioBuffer<float> audio (2, kBlock);
    output_check_t all, last;
    for (int b = 0; b < blocks; ++b)
    {
        FillNoise (audio, 2, 0, kBlock, random, 0.25f);
        for (int start = 0; start < kBlock; start += kSubBlock)
        {
            for (auto* p : parameters)
                p->setValue (value (random));
            // A non-owning view of both channels starting at start, so processing writes straight
            // into audio and audio holds the whole output block afterwards.
            juce::AudioBuffer<float> piece (audio.getArrayOfWritePointers(), 2, start, kSubBlock);
            plugin->Process (piece);
        }
        // all takes every block for the finiteness and subnormal checks, but only the final 8
        // blocks go into last, so only they decide audibility.
        all.Add (audio, 2);
        if (b >= blocks - 8)
            last.Add (audio, 2);
    }
    v.Expect (all.Clean() && last.Audible(), "automation.sub_blocks",
              fmt::format ("whole run {}; last blocks {}", all.Describe(), last.Describe()));
}

// The audio runs on a ProcessingThread in 256-sample blocks while this thread, acting as the
// message thread, changes one random parameter at a time for 1.5 s.
void MessageThreadAutomation (validation_t& v)
{
    auto plugin = v.Load ("automation.message_thread", ChannelLayout::stereo, kRate, 256);
    if (plugin == nullptr)
        return;
    auto random = v.Random (5);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    const auto parameters = PluginParameters (*plugin);
    const auto* bypass = plugin->Instance().getBypassParameter();

    ProcessingThread audio (*plugin, ChannelLayout::stereo, 256, random());
    audio.Start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
    int changes = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        // When the draw lands on bypass, nothing is set, but the pick still counts as a change.
        auto* p = parameters[random() % parameters.size()];
        if (p != bypass)
            p->setValueNotifyingHost (value (random));
        ++changes;
        // Every 8 picks, the message loop runs for 1 ms, so anything queued for the message thread
        // is dispatched during the run.
        if (changes % 8 == 0)
            PumpFor (1);
    }
    // The last changes reach the audio thread before the output is judged.
    const bool moving = audio.WaitForBlocks (128);
    audio.Stop();
    // LastPeak above 1e-6 requires the final output to be non-silent, while Output covers
    // finiteness over the whole run.
    v.Expect (moving && audio.Output().Clean() && audio.LastPeak() > 1e-6, "automation.message_thread",
              fmt::format ("{} changes over {} blocks: {}, last peak {}", changes, audio.Blocks(),
                           audio.Output().Describe(), audio.LastPeak()));
}
} // namespace

// Each case loads its own instance through v.Load, so a failed load reports and skips only that
// case.
void ValidateAutomation (validation_t& v)
{
    SubBlockAutomation (v);
    MessageThreadAutomation (v);
}
} // namespace filigree::host
