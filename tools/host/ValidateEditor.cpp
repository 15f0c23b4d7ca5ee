// The editor opened and closed again and again while the audio thread
// processes (needs a display: run under Xvfb).
#include "Validate.h"

#include "ProcessingThread.h"

namespace filigree::host
{
namespace
{
// Each opening creates, shows and destroys a new editor, so this gives 20 full create and destroy
// cycles against the running audio.
constexpr int kOpenings = 20;
}

// With editor checks off, only check.editor=skipped is printed. With no primary display, the check
// fails at once and opens no window.
void ValidateEditor (validation_t& v)
{
    if (! v.editor)
    {
        Put ("check.editor", "skipped");
        return;
    }
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        v.Expect (false, "editor", "no display: run under xvfb-run, or pass --skip-editor");
        return;
    }
    auto plugin = v.Load ("editor", ChannelLayout::stereo, 48000.0, 256);
    if (plugin == nullptr)
        return;
    auto random = v.Random (10);
    // Parameters are randomised before the audio thread starts, so every editor opens on a
    // non-default state.
    RandomiseParameters (*plugin, random);

    ProcessingThread audio (*plugin, ChannelLayout::stereo, 256, random());
    audio.Start();
    int opened = 0;
    std::string failures;
    for (int i = 0; i < kOpenings; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->Instance().createEditorIfNeeded());
        if (editor == nullptr)
        {
            failures += fmt::format ("[opening {}: no editor] ", i);
            continue;
        }
        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        // 40 ms of message dispatch lets the window appear before its size is read. A zero or
        // negative size is recorded as a failure, but the opening still counts.
        PumpFor (40);
        if (editor->getWidth() <= 0 || editor->getHeight() <= 0)
            failures += fmt::format ("[opening {}: editor of {}x{}] ", i, editor->getWidth(), editor->getHeight());
        editor->setVisible (false);
        editor->removeFromDesktop();
        editor.reset();
        // A short dispatch between tearing one editor down and creating the next gives the message
        // thread a turn in between.
        PumpFor (5);
        ++opened;
    }
    const bool moving = audio.WaitForBlocks (32);
    audio.Stop();
    v.Expect (failures.empty() && moving && audio.Output().Clean() && audio.LastPeak() > 1e-6, "editor",
              fmt::format ("{}opened {} times; audio {} blocks: {}, last peak {}", failures, opened, audio.Blocks(),
                           audio.Output().Describe(), audio.LastPeak()));
}
} // namespace filigree::host
