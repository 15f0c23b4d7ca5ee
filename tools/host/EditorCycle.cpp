/*
 * Stresses editor creation and destruction against concurrent processing. A worker thread keeps
 * feeding 512-sample blocks of noise through processBlock under the plug-in's callback lock.
 * Meanwhile the calling thread opens, shows and deletes the editor `times` times, running the
 * message loop between steps. The worker counts blocks and non-finite samples in atomics, and it
 * is stopped and joined before those counts are read and reported.
 */
#include "EditorCycle.h"

#include "Report.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace filigree::host
{
namespace
{
void PumpFor (int ms)
{
    // Runs the message loop in 5 ms slices until at least ms milliseconds have passed, so window
    // messages are handled while the editor exists.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace

bool CycleEditors (HostedPlugin& plugin, int times, int channels)
{
    // Without a primary display, as on a headless machine, no editor window can be shown, so the
    // cycle fails at once.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        PutError ("--editor needs a display");
        return false;
    }

    auto& instance = plugin.Instance();
    std::atomic<bool> stop { false };
    std::atomic<int64_t> blocks { 0 }, nonFinite { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;
        // Seed 1 gives the same noise, uniform in [-0.25, 0.25), on every run.
        juce::Random random (1);
        while (! stop.load())
        {
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            {
                // This is the lock HostedPlugin::Process also takes, so this block never runs at
                // the same time as other code holding it.
                const juce::ScopedLock lock (instance.getCallbackLock());
                instance.processBlock (buffer, midi);
            }
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite.fetch_add (1);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    int opened = 0;
    for (int i = 0; i < times; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        // A null editor ends the loop early, which leaves opened below times.
        if (editor == nullptr)
            break;
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        // The 40 ms pause lets the window appear and handle its first messages while audio keeps
        // running.
        PumpFor (40);
        // editorBeingDeleted clears the processor's record of its active editor. Without it,
        // createEditorIfNeeded would hand back the editor being destroyed.
        instance.editorBeingDeleted (editor.get());
        editor.reset();
        PumpFor (10);
        ++opened;
    }

    // Stop is set and the thread joined before the counts are read, so no block is still running
    // when they are reported.
    stop = true;
    audio.join();
    Put ("editor.cycles", opened);
    Put ("editor.blocks", (int64_t) blocks.load());
    Put ("editor.nonfinite", (int64_t) nonFinite.load());
    if (opened != times)
        PutError (fmt::format ("the plug-in made no editor at opening {}", opened + 1));
    else if (nonFinite.load() != 0)
        PutError ("non-finite audio while the editor opened and closed");
    return opened == times && nonFinite.load() == 0;
}
} // namespace filigree::host
