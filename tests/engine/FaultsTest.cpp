// Faults around running instances: other instances on other threads, the
// resource folder or the archive vanishing between instances, the data
// folder turning into a file, the settings file rewritten while audio runs.
// A running instance keeps its parameter state and keeps producing finite
// audio; nothing crashes or hangs.
#include "ProcessorRig.h"
#include "framework/Log.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using filigree::test::ProcessorRig;
using filigree::test::TempHome;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

struct audio_result_t
{
    bool finite = true;
    float lastPeak = 0.0f;
};

// Processes noise-like input block after block until `stop` (at least `minBlocks`).
audio_result_t ProcessUntil (FiligreeAudioProcessor& p, const std::atomic<bool>& stop, int minBlocks = 16)
{
    audio_result_t result;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    uint32_t seed = 1;
    for (int b = 0; b < minBlocks || ! stop.load(); ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                buffer.setSample (c, i, 0.25f * ((float) (seed >> 8) / 8388608.0f - 1.0f));
            }
        p.processBlock (buffer, midi);
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
            {
                const float x = buffer.getSample (c, i);
                result.finite = result.finite && std::isfinite (x);
                peak = std::max (peak, std::abs (x));
            }
        result.lastPeak = peak;
    }
    return result;
}

audio_result_t ProcessBlocks (FiligreeAudioProcessor& p, int blocks)
{
    std::atomic<bool> stop { true };
    return ProcessUntil (p, stop, blocks);
}

juce::MemoryBlock StateOf (FiligreeAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::unique_ptr<FiligreeAudioProcessor> MakePrepared()
{
    auto p = std::make_unique<FiligreeAudioProcessor>();
    p->setRateAndBufferSizeDetails (kRate, kBlock);
    p->prepareToPlay (kRate, kBlock);
    return p;
}
} // namespace

TEST (Faults, InstancesOnSeveralThreadsAllStayAudible)
{
    ProcessorRig rig;
    rig.Prepare (kRate, kBlock);
    std::vector<std::unique_ptr<FiligreeAudioProcessor>> others;
    for (int i = 0; i < 3; ++i)
        others.push_back (MakePrepared());
    rig.Set ("chorus.mix", 60.0f);
    others[0]->valueTreeState.getParameter ("reverb.mix")->setValueNotifyingHost (0.7f);

    std::atomic<bool> stop { false };
    std::vector<audio_result_t> results (4);
    std::vector<std::thread> threads;
    threads.emplace_back ([&] { results[0] = ProcessUntil (*rig.p, stop, 200); });
    for (size_t i = 0; i < others.size(); ++i)
        threads.emplace_back ([&, i] { results[i + 1] = ProcessUntil (*others[i], stop, 200); });
    // Instances come and go on this thread meanwhile.
    for (int i = 0; i < 4; ++i)
        MakePrepared().reset();
    stop = true;
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < results.size(); ++i)
    {
        EXPECT_TRUE (results[i].finite) << "instance " << i;
        EXPECT_GT (results[i].lastPeak, 1e-3f) << "instance " << i;
    }
    others.clear();
}

TEST (Faults, ResourcesVanishingBetweenInstancesLeaveTheRunningOneAlone)
{
    struct case_t
    {
        const char* what;
        bool removeFolder; // else only the archive goes
    };
    for (const auto& c : { case_t { "resource folder removed", true }, case_t { "archive removed", false } })
    {
        SCOPED_TRACE (c.what);
        ProcessorRig rig;
        rig.Prepare (kRate, kBlock);
        rig.Set ("reverb.mix", 40.0f);
        ProcessBlocks (*rig.p, 8);
        const auto before = StateOf (*rig.p);

        if (c.removeFolder)
            ASSERT_TRUE (rig.home.ResourceFolder().deleteRecursively());
        else
            ASSERT_TRUE (rig.home.ResourceFolder().getChildFile ("filigree.pak").deleteFile());

        auto later = MakePrepared();
        // A missing folder is code 4 for the new instance; a missing archive
        // after the images were loaded is no error at all.
        EXPECT_EQ (later->errors.Get(), c.removeFolder ? 4 : 0);
        const auto newOne = ProcessBlocks (*later, 8);
        EXPECT_TRUE (newOne.finite);
        if (! c.removeFolder)
        {
            EXPECT_GT (newOne.lastPeak, 1e-3f);
        }
        later.reset();

        const auto running = ProcessBlocks (*rig.p, 8);
        EXPECT_EQ (rig.p->errors.Get(), 0);
        EXPECT_TRUE (running.finite);
        EXPECT_GT (running.lastPeak, 1e-3f);
        EXPECT_EQ (StateOf (*rig.p), before);
    }
}

TEST (Faults, DataFolderTurningIntoAFileKeepsTheRunningInstanceState)
{
    ProcessorRig rig;
    rig.Prepare (kRate, kBlock);
    rig.Set ("chorus.mix", 50.0f);
    ProcessBlocks (*rig.p, 8);
    const auto before = StateOf (*rig.p);

    const auto folder = rig.home.DataFolder();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    // The running instance goes on without touching the files.
    const auto running = ProcessBlocks (*rig.p, 16);
    EXPECT_TRUE (running.finite);
    EXPECT_GT (running.lastPeak, 1e-3f);
    EXPECT_EQ (StateOf (*rig.p), before);

    // A new instance reports the data folder (code 5) and neither crashes nor hangs.
    auto later = MakePrepared();
    EXPECT_EQ (later->errors.Get(), 5);
    EXPECT_TRUE (ProcessBlocks (*later, 8).finite);
    later.reset();

    // Re-preparing the running instance reads the settings again: whatever
    // that reports, its parameters stay as they were.
    rig.Prepare (kRate, kBlock);
    EXPECT_TRUE (ProcessBlocks (*rig.p, 8).finite);
    EXPECT_EQ (StateOf (*rig.p), before);
}

// The settings watch only looks at the file: a data folder that becomes
// unusable while audio runs gives no error code and no log line however often
// it looks, nothing is created in its place, and the watch reads the file
// again once the folder is back.
TEST (Faults, SettingsWatchLeavesAnUnusableDataFolderAlone)
{
    struct Case
    {
        const char* blocked; // below the temp root
        bool fileInItsPlace; // else removed
    };
    const Case cases[] = {
        { "config/stillwater/filigree", true },
        { "config/stillwater", true },
        { "config", true },
        { "config/stillwater", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.blocked) + (c.fileInItsPlace ? " file" : " removed"));
        ProcessorRig rig;
        rig.Prepare (kRate, kBlock);
        filigree::SettingsWatch watch (rig.p->settings);
        std::atomic<bool> stop { false };
        audio_result_t result;
        std::thread audio ([&] { result = ProcessUntil (*rig.p, stop, 16); });

        const auto blocked = rig.home.Root().getChildFile (c.blocked);
        ASSERT_TRUE (blocked.deleteRecursively());
        if (c.fileInItsPlace)
        {
            ASSERT_TRUE (blocked.replaceWithText ("in the way"));
        }
        filigree::test::CapturingLogger capture;
        stillwater::ForwardingLogger::Instance().Install (&capture);
        for (int tick = 0; tick < 3; ++tick)
            watch.Check();
        stillwater::ForwardingLogger::Instance().Uninstall();
        stop = true;
        audio.join();

        EXPECT_EQ (rig.p->errors.Get(), 0);
        EXPECT_TRUE (capture.lines.isEmpty()) << capture.lines.joinIntoString ("|");
        EXPECT_EQ (blocked.existsAsFile(), c.fileInItsPlace);
        EXPECT_FALSE (blocked.isDirectory());
        EXPECT_TRUE (result.finite);
        EXPECT_GT (result.lastPeak, 1e-3f);

        blocked.deleteFile();
        ASSERT_TRUE (rig.home.DataFolder().createDirectory());
        ASSERT_TRUE (rig.home.DataFolder().getChildFile ("filigree.xml")
                         .replaceWithText ("<PROPERTIES><VALUE name=\"quality\" val=\"2\"/></PROPERTIES>"));
        watch.Check();
        EXPECT_EQ (rig.p->settings.quality.load(), 2);
        EXPECT_EQ (rig.p->errors.Get(), 0);
    }
}

TEST (Faults, SettingsFileRewrittenWhileProcessing)
{
    ProcessorRig rig;
    rig.Prepare (kRate, kBlock);
    rig.Set ("phaser.mix", 50.0f);
    rig.Set ("reverb.mix", 30.0f);
    ProcessBlocks (*rig.p, 8);
    const auto before = StateOf (*rig.p);
    const auto file = stillwater::GlobalSettings::SettingsFile (nullptr);

    std::atomic<bool> stop { false };
    audio_result_t result;
    std::thread audio ([&] { result = ProcessUntil (*rig.p, stop, 64); });
    const char* const contents[] = {
        nullptr, // a proper write through the properties file
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"quality\" val=\"1\"/></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"quality\" val=\"999\"/><VALUE name=\"automute\" val=\"-3\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VAL",
        "",
        "\x01\x02 not xml at all",
    };
    for (int round = 0; round < 5; ++round)
        for (const char* text : contents)
        {
            if (text == nullptr)
                filigree::test::WriteSetting ("quality", round % 2);
            else
                file.replaceWithText (text);
            rig.p->PublishSettings();
        }
    stop = true;
    audio.join();
    EXPECT_TRUE (result.finite);
    EXPECT_GT (result.lastPeak, 1e-3f);
    EXPECT_EQ (rig.p->errors.Get(), 0);
    EXPECT_EQ (StateOf (*rig.p), before);

    // A later preparation with whatever the file holds now still gives audio.
    rig.Prepare (kRate, kBlock);
    const auto after = ProcessBlocks (*rig.p, 16);
    EXPECT_TRUE (after.finite);
    EXPECT_GT (after.lastPeak, 1e-3f);
}
