// Audio at every common rate and block size, fixed and random (0 included),
// in every layout: the output must be finite, free of subnormals and not
// silent (a pending plug-in error mutes it, so a raised error fails here).
#include "Validate.h"

#include "BlockPlan.h"

#include <algorithm>
#include <cmath>

namespace filigree::host
{
namespace
{
constexpr double kRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int kBlocks[] = { 1, 31, 64, 256, 1024, 8192 };
constexpr int kRandomMax = 1024;
constexpr double kSeconds = 0.15;

// Every unit half in, so each one runs at every rate.
void SetUnitsHalfIn (HostedPlugin& plugin)
{
    for (const char* name : { "zoomer.mix", "phaser.mix", "voice.mix", "chorus.mix", "reverb.mix", "sparkle" })
        if (auto* p = FindParameter (plugin, name))
            p->setValueNotifyingHost (0.5f);
}

output_check_t RenderCase (HostedPlugin& plugin, ChannelLayout layout, double rate, const block_plan_t& plan, std::mt19937& random)
{
    plugin.Release();
    plugin.Prepare (rate, plan.size, false);
    const int ins = InputChannels (layout), outs = OutputChannels (layout);
    // At least two whole blocks, so the largest size is really handed over.
    const int frames = std::max ((int) std::lround (rate * kSeconds), 2 * plan.size);
    juce::AudioBuffer<float> audio (std::max (ins, outs), frames);
    audio.clear();
    FillNoise (audio, ins, 0, frames, random, 0.25f);
    plugin.Render (audio, MakeBlockSizes (plan, frames));
    output_check_t out;
    out.Add (audio, outs);
    return out;
}
} // namespace

void ValidateProcessing (validation_t& v)
{
    auto random = v.Random (2);
    for (auto layout : { ChannelLayout::mono, ChannelLayout::monoToStereo, ChannelLayout::stereo })
    {
        const std::string prefix = std::string ("processing.") + LayoutName (layout);
        auto plugin = v.Load (prefix, layout, 44100.0, 512);
        if (plugin == nullptr)
            continue;
        SetUnitsHalfIn (*plugin);
        for (const double rate : kRates)
        {
            std::string failures;
            std::vector<block_plan_t> plans;
            for (const int size : kBlocks)
                plans.push_back ({ false, size, 1 });
            plans.push_back ({ true, kRandomMax, (uint32_t) random() });
            for (const auto& plan : plans)
            {
                const auto out = RenderCase (*plugin, layout, rate, plan, random);
                if (! out.Clean() || ! out.Audible())
                    failures += fmt::format ("[block {}: {}] ", DescribeBlockPlan (plan), out.Describe());
            }
            v.Expect (failures.empty(), fmt::format ("{}.{}", prefix, rate), failures);
        }
    }
}

void ValidateRateChanges (validation_t& v)
{
    // A host may prepare again with a new rate or block size without releasing first.
    struct step_t
    {
        double rate;
        int block;
    };
    const step_t steps[] = { { 44100, 512 }, { 96000, 64 }, { 48000, 4096 }, { 22050, 1 }, { 192000, 8192 }, { 44100, 31 }, { 88200, 256 }, { 48000, 512 } };
    auto plugin = v.Load ("rate_changes", ChannelLayout::stereo, 44100.0, 512);
    if (plugin == nullptr)
        return;
    SetUnitsHalfIn (*plugin);
    auto random = v.Random (3);
    std::string failures;
    for (const auto& step : steps)
    {
        plugin->Prepare (step.rate, step.block, false);
        const int frames = std::max ((int) std::lround (step.rate * kSeconds), 2 * step.block);
        juce::AudioBuffer<float> audio (2, frames);
        FillNoise (audio, 2, 0, frames, random, 0.25f);
        plugin->Render (audio, MakeBlockSizes ({ false, step.block, 1 }, frames));
        output_check_t out;
        out.Add (audio, 2);
        if (! out.Clean() || ! out.Audible())
            failures += fmt::format ("[{} Hz, block {}: {}] ", step.rate, step.block, out.Describe());
    }
    v.Expect (failures.empty(), "rate_changes", failures);
}
} // namespace filigree::host
