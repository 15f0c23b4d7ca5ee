// The screens end to end: audio processed on a thread of its own moves the
// phaser, the editor's own frame tick picks the movement up, and the phaser
// screen's pixels on the display follow.
#include "EditorRig.h"
#include "WindowPixels.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// A host's audio thread: blocks of a quiet sine in real time, under the
// processor's callback lock as JUCE's wrapper takes it.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioProcessor& p) : processor (p), thread ([this] { Run(); }) {}
    ~AudioThread() { Stop(); }

    void Stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    void Run()
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto blockTime = std::chrono::microseconds ((int) (1.0e6 * kBlock / kRate));
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            for (int i = 0; i < kBlock; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / kRate)
                buffer.setSample (0, i, 0.1f * (float) std::sin (phase));
            buffer.copyFrom (1, 0, buffer, 0, 0, kBlock);
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }
            ++blocks;
            next += blockTime;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

void Set (FiligreeAudioProcessor& p, const char* id, float value)
{
    auto* param = p.GetValueTreeState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace

TEST (ScreensAlive, PhaserScreenFollowsTheAudio)
{
    if (! filigree::test::HasDisplay())
        GTEST_SKIP() << "no display";
    filigree::test::EditorRig rig;
    auto& processor = *rig.processor;
    for (const auto& [id, value] : { std::make_pair ("phaser.mix", 100.0f), std::make_pair ("phaser.speed", 50.0f),
                                     std::make_pair ("phaser.depth", 50.0f), std::make_pair ("zoomer.mix", 100.0f) })
        Set (processor, id, value);
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    auto& editor = rig.Open();
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setTopLeftPosition (0, 0);
    editor.setVisible (true);
    juce::Desktop::setMousePosition ({ 2500, 1550 }); // away from the window: nothing hovered
    auto& screen = *editor.screens.at ("phaser.s");
    auto& peer = *editor.getPeer();
    const auto area = screen.getBounds(); // the editor fills its window
    const auto pixels = [&] { return filigree::test::ReadWindowPixels (peer, area); };

    // With the phaser standing still the picture changes by its particles
    // alone: 16 dots at most, each a pixel column two rows tall at most,
    // leaving one spot and reaching another.
    constexpr int kParticlePixels = 16 * 2 * 2;

    AudioThread audio (processor);
    filigree::test::Pump (200);
    ASSERT_GT (audio.blocks.load(), 0);
    ASSERT_GT (screen.lastPaintMs, 0); // the window shows the screen already

    // Two frames of the screen, a moment apart, while the audio runs.
    const auto first = pixels();
    ASSERT_TRUE (first.isValid());
    int changed = 0;
    for (int tries = 0; tries < 50 && changed <= kParticlePixels; ++tries)
    {
        filigree::test::Pump (40);
        changed = filigree::test::DifferingPixels (first, pixels());
    }
    EXPECT_GT (changed, kParticlePixels);
    // The screen draws the audio's display values (0.01 to 0.98 once written).
    EXPECT_GE (processor.graphics.phaser.display[0], 0.01f);

    // The audio stopped: the screen keeps repainting for its particles, but
    // what the phaser draws no longer moves.
    audio.Stop();
    filigree::test::Pump (100);
    const auto paintedBefore = screen.lastPaintMs;
    const auto still = pixels();
    filigree::test::Pump (300);
    EXPECT_GT (screen.lastPaintMs, paintedBefore);
    EXPECT_LE (filigree::test::DifferingPixels (still, pixels()), kParticlePixels);

    processor.releaseResources();
}
