// No allocation on the audio thread in steady state: operator new is counted
// around every process call, with every unit running and parameters moving.
#include "Validate.h"

#include "AllocationCounter.h"
#include "BlockPlan.h"

namespace filigree::host
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kMaxBlock = 512;

// JUCE 7.0.5's VST3 wrapper copies each input bus's channel mapping (a
// std::vector) on every process call. That one allocation per call is the
// framework's, not the plug-in's: it is reported, and only it is let through.
constexpr const char* kWrapperFunction = "void juce::JuceVST3Component::processAudio<float>(";

struct counted_t
{
    int64_t allocations = 0, calls = 0;
    std::vector<allocation_site_t> sites;
};

// Sizes and automation the counted part goes through, after a warm-up of the same.
counted_t CountedRun (HostedPlugin& plugin, const block_plan_t& plan, std::mt19937& random, output_check_t& out)
{
    const auto parameters = PluginParameters (plugin);
    const auto* bypass = plugin.Instance().getBypassParameter();
    std::uniform_real_distribution<float> value (0.5f, 1.0f);
    const auto sizes = MakeBlockSizes (plan, (int64_t) kRate);
    juce::AudioBuffer<float> audio (2, kMaxBlock);
    counted_t counted;
    for (int pass = 0; pass < 2; ++pass) // the first pass warms up
    {
        ClearAllocationSites();
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            const int n = sizes[i];
            if (i % 4 == 0)
                for (auto* p : parameters)
                    if (p != bypass)
                        p->setValue (value (random));
            FillNoise (audio, 2, 0, n, random, 0.25f);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, n);
            const auto before = CountedAllocations();
            {
                const ScopedAllocationCount count;
                plugin.Process (block);
            }
            if (pass == 1)
            {
                counted.allocations += CountedAllocations() - before;
                ++counted.calls;
                out.Add (block, 2);
            }
        }
    }
    counted.sites = AllocationSites();
    return counted;
}

// True when every allocation is the wrapper's one per call.
bool OnlyWrapperAllocations (const counted_t& c, std::string& where)
{
    bool wrapperOnly = c.sites.size() == 1 && c.allocations == c.calls;
    for (const auto& site : c.sites)
    {
        const auto text = DescribeCodeAddress (site.caller);
        where += fmt::format ("{} x{}; ", text, site.count);
        wrapperOnly = wrapperOnly && text.find (kWrapperFunction) != std::string::npos;
    }
    return wrapperOnly;
}
} // namespace

void ValidateAllocation (validation_t& v)
{
    auto plugin = v.Load ("allocation", ChannelLayout::stereo, kRate, kMaxBlock);
    if (plugin == nullptr)
        return;
    auto random = v.Random (8);
    std::string failures;
    const block_plan_t plans[] = { { false, kMaxBlock, 1 }, { true, kMaxBlock, (uint32_t) random() }, { false, 1, 1 } };
    for (const auto& plan : plans)
    {
        output_check_t out;
        const auto counted = CountedRun (*plugin, plan, random, out);
        std::string where;
        const bool wrapperOnly = counted.allocations > 0 && OnlyWrapperAllocations (counted, where);
        if (wrapperOnly)
            Put ("allocation.framework_per_call." + DescribeBlockPlan (plan), (double) counted.allocations / (double) counted.calls);
        if ((counted.allocations != 0 && ! wrapperOnly) || ! out.Clean() || ! out.Audible())
            failures += fmt::format ("[blocks {}: {} allocations in {} calls at {}{}] ", DescribeBlockPlan (plan), counted.allocations,
                                     counted.calls, where, out.Describe());
    }
    v.Expect (failures.empty(), "allocation", failures);
}
} // namespace filigree::host
