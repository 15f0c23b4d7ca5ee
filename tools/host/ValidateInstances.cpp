// Several instances in one process, each on its own audio thread, while the
// message thread automates them and other instances come and go.
#include "Validate.h"

#include "ProcessingThread.h"

#include <chrono>

namespace filigree::host
{
// Four instances with different layouts, rates and block sizes, including a 31-sample block at
// 22050 Hz, each get their own ProcessingThread. All of them are loaded before any thread starts.
void ValidateInstances (validation_t& v)
{
    struct instance_t
    {
        ChannelLayout layout;
        double rate;
        int block;
    };
    const instance_t setups[] = { { ChannelLayout::stereo, 44100, 256 }, { ChannelLayout::mono, 48000, 64 },
                                  { ChannelLayout::monoToStereo, 96000, 512 }, { ChannelLayout::stereo, 22050, 31 } };
    auto random = v.Random (9);
    std::vector<std::unique_ptr<HostedPlugin>> plugins;
    std::vector<std::unique_ptr<ProcessingThread>> threads;
    for (const auto& s : setups)
    {
        auto plugin = v.Load ("instances", s.layout, s.rate, s.block);
        // One failed load ends the whole check. v.Load has already printed instances.load as
        // failed.
        if (plugin == nullptr)
            return;
        RandomiseParameters (*plugin, random);
        threads.push_back (std::make_unique<ProcessingThread> (*plugin, s.layout, s.block, random()));
        // The thread keeps a reference to *plugin. Moving the unique_ptr into plugins afterwards
        // leaves the object at the same address.
        plugins.push_back (std::move (plugin));
    }
    for (auto& t : threads)
        t->Start();

    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    int comings = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (2000);
    while (std::chrono::steady_clock::now() < end)
    {
        for (auto& plugin : plugins)
        {
            // The list is rebuilt for each instance on every round. One random parameter per
            // instance changes per round, and a draw of bypass sets nothing.
            const auto parameters = PluginParameters (*plugin);
            auto* p = parameters[random() % parameters.size()];
            if (p != plugin->Instance().getBypassParameter())
                p->setValueNotifyingHost (value (random));
        }
        // Another instance comes and goes: the process-wide state is shared with the running ones.
        if (comings < 6)
        {
            // At most six extra instances, one in each of the first six rounds. Each renders one
            // 512-sample block of noise and is destroyed at the end of this scope while the four
            // threads keep running.
            if (auto extra = v.Load ("instances.extra", ChannelLayout::stereo, 48000, 512))
            {
                juce::AudioBuffer<float> audio (2, 512);
                FillNoise (audio, 2, 0, 512, random, 0.25f);
                extra->Render (audio, { 512 });
            }
            ++comings;
        }
        // 5 ms of message dispatch each round paces the loop and delivers host notifications.
        PumpFor (5);
    }
    bool moving = true;
    for (auto& t : threads)
        moving = t->WaitForBlocks (16) && moving;
    std::string failures;
    for (size_t i = 0; i < threads.size(); ++i)
    {
        // Each thread is stopped before its output and peak are read, so the numbers cover its
        // last block.
        threads[i]->Stop();
        const auto& out = threads[i]->Output();
        if (! out.Clean() || threads[i]->LastPeak() <= 1e-6)
            failures += fmt::format ("[instance {}: {} blocks, {}, last peak {}] ", i, threads[i]->Blocks(), out.Describe(), threads[i]->LastPeak());
    }
    v.Expect (moving && failures.empty(), "instances", (moving ? "" : "an audio thread stalled; ") + failures);
}
} // namespace filigree::host
