// Re-preparation at a stopped-to-playing edge, and a quality change that
// takes effect at the next start of playback and not before.
#include "ProcessorRig.h"
#include "engine/SettingsWatch.h"

#include <gtest/gtest.h>

using namespace filigree::test;

namespace
{
void RunBlocks (ProcessorRig& rig, int count)
{
    const auto in = Sine (64 * count, 0.01, 0.5f);
    rig.Run ({ in, in }, { 64 });
}
} // namespace

TEST (Transport, QualityChangeTakesEffectAtTheNextPlaybackStartAndNotBefore)
{
    ProcessorRig rig (0);
    rig.Prepare (44100, 64);
    ASSERT_EQ (rig.p->getLatencySamples(), 3);

    // The Settings page writes the file and publishes it.
    WriteSetting ("quality", 1);
    rig.p->PublishSettings();
    ASSERT_EQ (rig.p->settings.quality.load(), 1);

    RunBlocks (rig, 4); // stopped
    EXPECT_EQ (rig.p->processingMode.load(), 0);
    EXPECT_EQ (rig.p->getLatencySamples(), 3);
    EXPECT_EQ (rig.p->reverbRate, 44100u);

    rig.head.playing = true;
    RunBlocks (rig, 1);
    EXPECT_EQ (rig.p->processingMode.load(), 1);
    EXPECT_EQ (rig.p->internalRate.load(), 176400u);
    EXPECT_EQ (rig.p->getLatencySamples(), 4);
    EXPECT_EQ (rig.p->reverbRate, 176400u);
    EXPECT_EQ (rig.p->errors.Get(), 0);

    // Stopping does nothing; starting again with nothing changed keeps it all.
    rig.head.playing = false;
    RunBlocks (rig, 2);
    rig.head.playing = true;
    RunBlocks (rig, 2);
    EXPECT_EQ (rig.p->processingMode.load(), 1);
}

TEST (Transport, StartRightAfterPreparationDoesNotPrepareTwice)
{
    ProcessorRig rig (0);
    rig.Prepare (44100, 64);
    WriteSetting ("quality", 2);
    rig.p->PublishSettings();
    rig.head.playing = true;
    RunBlocks (rig, 3);
    EXPECT_EQ (rig.p->processingMode.load(), 0);

    rig.head.playing = false;
    RunBlocks (rig, 1);
    rig.head.playing = true;
    RunBlocks (rig, 1);
    EXPECT_EQ (rig.p->processingMode.load(), 2);
    EXPECT_EQ (rig.p->getLatencySamples(), 0);
}

TEST (Transport, StartReinitialisesTheSmoothersInTheSameBlock)
{
    ProcessorRig rig (0);
    rig.Prepare (44100, 64);
    RunBlocks (rig, 2);
    rig.Set ("voice.mix", 100.0f);
    RunBlocks (rig, 1); // stopped: the smoother only starts moving
    EXPECT_LT (rig.p->smoothed.voice_mix, 0.5f);
    rig.head.playing = true;
    RunBlocks (rig, 1);
    EXPECT_FLOAT_EQ (rig.p->smoothed.voice_mix, 1.0f);
}

TEST (Transport, NoPositionLeavesThePlayingStateAlone)
{
    ProcessorRig rig (0);
    rig.Prepare (44100, 64);
    RunBlocks (rig, 1);
    WriteSetting ("quality", 2);
    rig.p->PublishSettings();
    rig.head.delivers = false;
    rig.head.playing = true;
    RunBlocks (rig, 2);
    EXPECT_EQ (rig.p->processingMode.load(), 0);
    rig.head.delivers = true;
    RunBlocks (rig, 1);
    EXPECT_EQ (rig.p->processingMode.load(), 2);
}

TEST (SettingsWatch, ReloadsWhenTheFileChangesOnly)
{
    TempHome home;
    WriteSetting ("quality", 0);
    stillwater::GlobalSettings settings;
    settings.Reload();
    filigree::SettingsWatch watch (settings);
    WriteSetting ("quality", 2);
    EXPECT_EQ (settings.quality.load(), 0); // the audio side sees nothing until published
    watch.Check();
    EXPECT_EQ (settings.quality.load(), 2);
    settings.quality = 0; // stands for a value nobody wrote to the file
    watch.Check();
    EXPECT_EQ (settings.quality.load(), 0);
}

// The watch only reads: missing keys are not written back, and a file it
// cannot read stays where it is for the next preparation or write.
TEST (SettingsWatch, ReadsTheFileWithoutWritingOrMovingIt)
{
    TempHome home;
    WriteSetting ("quality", 0);
    stillwater::Errors errors;
    stillwater::GlobalSettings settings (&errors);
    settings.Reload();
    filigree::SettingsWatch watch (settings);
    const auto file = home.DataFolder().getChildFile ("filigree.xml");

    const juce::String partial = "<PROPERTIES><VALUE name=\"quality\" val=\"2\"/><VALUE name=\"automute\" val=\"0\"/></PROPERTIES>";
    ASSERT_TRUE (file.replaceWithText (partial));
    watch.Check();
    EXPECT_EQ (settings.quality.load(), 2);
    EXPECT_FALSE (settings.automute.load());
    EXPECT_TRUE (settings.gfx_60fps.load());
    EXPECT_EQ (file.loadFileAsString(), partial);

    const juce::String cutOff = "<PROPERTIES><VALUE name=\"quality\" val=\"1\"";
    ASSERT_TRUE (file.replaceWithText (cutOff));
    watch.Check();
    EXPECT_EQ (settings.quality.load(), 2);
    EXPECT_EQ (file.loadFileAsString(), cutOff);
    EXPECT_FALSE (home.DataFolder().getChildFile ("filigree.xml.rejected").exists());
    EXPECT_EQ (errors.Get(), 0);
}
