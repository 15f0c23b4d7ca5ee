/*
 * Tests how the processor behaves as instances are built and torn down against state they share
 * process-wide: an instance count, image sets guarded by instance_mutex, a log file and a settings
 * file in the data folder. Each test makes a TempHome before any processor. Locals are destroyed
 * in reverse order, so the processors end before their temporary home does. The fixture then
 * checks that no instance remains and that the shared image sets were emptied. Error codes 4 and 5
 * mark a missing resource folder and an unusable data folder.
 */
#include "framework/Log.h"
#include "framework/Processor.h"

#include "support/TempHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>
#include <thread>

using filigree::test::TempHome;
using filigree::test::TestProcessor;

namespace
{
juce::File LogFile (const TempHome& home) { return home.DataFolder().getChildFile ("filigree.log"); }

// Every test ends with no processor alive: the shared state outlives test cases.
struct ProcessorLifecycle : ::testing::Test
{
    // Runs after the test body's locals are gone. It takes the lock because resolution_assets is
    // guarded by instance_mutex, as the image test below also does.
    void TearDown() override
    {
        EXPECT_EQ (stillwater::instance_count.load(), 0);
        std::lock_guard<std::mutex> lock (stillwater::instance_mutex);
        EXPECT_TRUE (stillwater::resolution_assets.empty());
    }
};
} // namespace

TEST_F (ProcessorLifecycle, JuceAnswersAndFieldsAfterConstruction)
{
    TempHome home;
    TestProcessor p;
    EXPECT_EQ (p.getName(), "filigree");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (p.hasEditor());
    // With no presets file there is only the default program, and renaming it has no effect.
    EXPECT_EQ (p.getNumPrograms(), 1);
    p.changeProgramName (0, "renamed");
    EXPECT_EQ (p.getProgramName (0), "default");
    EXPECT_EQ (p.GetLevels(), (std::pair<float, float> (0.0f, 0.0f)));
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    EXPECT_EQ (p.errors.Get(), 0);
    EXPECT_TRUE (p.firstInstance);
    EXPECT_TRUE (p.reinitSmoothers);
    // 99 is the mode before any preparation; the info text below shows the same value.
    EXPECT_EQ (p.processingMode.load(), 99);
    EXPECT_EQ (p.remoteStatus.code, stillwater::kRemoteNotStarted);
    // The settings object reports into the processor's own error counter.
    EXPECT_EQ (p.settings.errors, &p.errors);
    EXPECT_GT (p.uiScale.scale, 0.0f);
    EXPECT_NE (p.logger, nullptr);
    EXPECT_TRUE (home.DataFolder().getChildFile ("filigree.xml").existsAsFile());
}

TEST_F (ProcessorLifecycle, InfoTextBeforePreparationAndWithTwoInstances)
{
    TempHome home;
    TestProcessor a;
    // Seven lines: version, build date, instance count, two sample rates, mode and block size.
    auto lines = juce::StringArray::fromLines (a.GetInfoText());
    ASSERT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[0], "plugin version: 0.9.82");
    EXPECT_TRUE (lines[1].startsWith ("build date: "));
    EXPECT_EQ (lines[2], "active instances: 1");
    // The host sample-rate line ends with a space, and the comparison is exact.
    EXPECT_EQ (lines[3], "sample rate (host): 0 ");
    EXPECT_EQ (lines[4], "sample rate (internal): 0");
    EXPECT_EQ (lines[5], "processing mode: 99");
    EXPECT_EQ (lines[6], "nominal blocksize: 0");
    EXPECT_NE (a.GetInfoText().back(), '\n');

    TestProcessor b;
    EXPECT_FALSE (b.firstInstance);
    // Instance `a` reads the shared count live, so its text shows 2 once `b` exists.
    EXPECT_EQ (juce::StringArray::fromLines (a.GetInfoText())[2], "active instances: 2");
}

TEST_F (ProcessorLifecycle, OutputGuard)
{
    TempHome home;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        bool automute;
        std::vector<float> right; // the left channel stays quiet
        int expected;
    };
    // 15.8 in magnitude still passes, while the next float above it, any NaN and any infinity set
    // error 6, whatever the sign. An empty buffer passes, and with automute off nothing is
    // checked.
    const Case cases[] = {
        { true, { 0.5f, 15.8f, -15.8f }, 0 },
        { true, { 0.0f, std::nextafter (15.8f, 16.0f) }, 6 },
        { true, { -15.9f }, 6 },
        { true, { 0.0f, nan }, 6 },
        { true, { -inf }, 6 },
        { true, {}, 0 },
        { false, { 1000.0f, nan, -inf }, 0 },
    };
    for (const auto& c : cases)
    {
        // A new processor per case, so an error from an earlier case cannot remain.
        TestProcessor p;
        p.settings.automute = c.automute;
        juce::AudioBuffer<float> buffer (2, (int) c.right.size());
        buffer.clear();
        for (size_t i = 0; i < c.right.size(); ++i)
            buffer.setSample (1, (int) i, c.right[i]);
        p.CheckOutputLevel (juce::dsp::AudioBlock<float> (buffer));
        EXPECT_EQ (p.errors.Get(), c.expected) << c.automute << " " << c.right.size();
    }
    TestProcessor p;
    // A default AudioBlock has no channels and no samples.
    p.CheckOutputLevel (juce::dsp::AudioBlock<float>());
    EXPECT_EQ (p.errors.Get(), 0);
}

TEST_F (ProcessorLifecycle, BypassQuery)
{
    TempHome home;
    TestProcessor with;
    auto* bypass = with.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_FALSE (with.IsBypassed());
    // A normalised value of 1.0 means bypassed.
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (with.IsBypassed());
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (with.IsBypassed());

    TestProcessor without (false);
    EXPECT_FALSE (without.IsBypassed());
}

TEST_F (ProcessorLifecycle, LastInstanceEmptiesTheSharedImageSets)
{
    TempHome home;
    auto a = std::make_unique<TestProcessor>();
    {
        // Stand-ins for loaded images.
        std::lock_guard<std::mutex> lock (stillwater::instance_mutex);
        // The images are written under the same lock the processors use.
        stillwater::resolution_assets[stillwater::kResolutionM].images["ui"] = juce::Image (juce::Image::ARGB, 4, 4, true);
        stillwater::shared_jpg_assets.images["back"] = juce::Image (juce::Image::RGB, 4, 4, true);
        stillwater::shared_jpg_assets.names = { "back" };
    }
    auto b = std::make_unique<TestProcessor>();
    EXPECT_TRUE (a->firstInstance);
    EXPECT_FALSE (b->firstInstance);
    EXPECT_EQ (stillwater::instance_count.load(), 2);

    // Removing a non-last instance keeps the shared sets: the three resolution sets and the
    // inserted "ui" image remain.
    a.reset();
    // The first instance loaded the three sets of the archive; the stand-in stays too.
    EXPECT_EQ (stillwater::resolution_assets.size(), 3u);
    EXPECT_EQ (stillwater::resolution_assets[stillwater::kResolutionM].images.count ("ui"), 1u);
    EXPECT_EQ (stillwater::shared_jpg_assets.images.size(), 1u);

    // The last instance clears every shared set and name list, but the placeholder image stays
    // valid.
    b.reset();
    EXPECT_EQ (stillwater::instance_count.load(), 0);
    EXPECT_TRUE (stillwater::resolution_assets.empty());
    EXPECT_TRUE (stillwater::shared_jpg_assets.images.empty());
    EXPECT_TRUE (stillwater::shared_jpg_assets.names.empty());
    EXPECT_TRUE (stillwater::shared_jpg_assets.placeholder.isValid());

    // Once the count is back at zero, the next instance counts as first again.
    TestProcessor again;
    EXPECT_TRUE (again.firstInstance);
}

TEST_F (ProcessorLifecycle, InstancesOnTwoThreads)
{
    TempHome home;
    std::atomic<int> firsts { 0 }, wrongCounts { 0 };
    // `q` is built while `p` lives, so it must never be first and the count must read at least 2,
    // even while the other thread's instances come and go. `firsts` can exceed 1 when both threads
    // are between instances at the same time.
    auto work = [&] {
        for (int i = 0; i < 6; ++i)
        {
            TestProcessor p;
            TestProcessor q;
            firsts += p.firstInstance ? 1 : 0;
            if (q.firstInstance || stillwater::instance_count.load() < 2)
                ++wrongCounts;
            // Logs while the other thread builds and destroys instances.
            stillwater::Log ("logged while others come and go");
        }
    };
    std::thread t1 (work), t2 (work);
    t1.join();
    t2.join();
    EXPECT_EQ (wrongCounts.load(), 0);
    EXPECT_GE (firsts.load(), 1);
    EXPECT_EQ (stillwater::instance_count.load(), 0);
}

// They are also kept, and reach the file when the next instance opens it.
TEST_F (ProcessorLifecycle, LinesGoToStandardErrorAfterAnyDestruction)
{
    TempHome home;
    auto a = std::make_unique<TestProcessor>();
    stillwater::Log ("line one");
    {
        // `b` ends while `a` still lives; after that, lines go to standard error as well.
        TestProcessor b;
    }
    ::testing::internal::CaptureStderr();
    stillwater::Log ("line two");
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (err.find ("line two"), std::string::npos);

    // `c` opens the log file and writes the kept lines after its "Log started: " banner, which is
    // why "line two" follows the last banner.
    TestProcessor c;
    stillwater::Log ("line three");
    a.reset();

    const auto text = LogFile (home).loadFileAsString();
    EXPECT_TRUE (text.contains ("line one"));
    EXPECT_GT (text.indexOf ("line two"), text.lastIndexOf ("Log started: "));
    EXPECT_GT (text.indexOf ("line three"), text.indexOf ("line two"));
    // A banner is a row of asterisks, an empty CRLF line, then "Log started: ".
    EXPECT_TRUE (text.contains ("**********************************************************\r\n\r\nLog started: "));
}

// The first instance sets the settings file aside before its log file is
// installed: the line still reaches the file, after that instance's banner.
TEST_F (ProcessorLifecycle, SettingsSetAsideDuringConstructionIsInTheLogFile)
{
    TempHome home;
    const auto settingsFile = home.DataFolder().getChildFile ("filigree.xml");
    ASSERT_TRUE (home.DataFolder().createDirectory());
    // "quality=2" is not a settings document, so construction moves the file to
    // "filigree.xml.rejected" with its text unchanged.
    ASSERT_TRUE (settingsFile.replaceWithText ("quality=2"));
    {
        TestProcessor p;
    }
    EXPECT_EQ (home.DataFolder().getChildFile ("filigree.xml.rejected").loadFileAsString(), "quality=2");
    const auto text = LogFile (home).loadFileAsString();
    const auto line = "Settings file " + settingsFile.getFullPathName() + " not readable, set aside\r\n";
    EXPECT_GT (text.indexOf (line), text.lastIndexOf ("Log started: ")) << text;
}

TEST_F (ProcessorLifecycle, LongLogIsTrimmedOnConstruction)
{
    TempHome home;
    home.DataFolder().createDirectory();
    juce::String old;
    // Builds exactly 200000 characters of numbered lines.
    for (int i = 0; old.length() < 200000; ++i)
        old << "old line " << i << "\n";
    old = old.substring (0, 200000);
    // No byte-order mark and no line-ending conversion, so the file is exactly 200000 bytes.
    LogFile (home).replaceWithText (old, false, false, nullptr);
    ASSERT_EQ (LogFile (home).getSize(), 200000);

    TestProcessor p;
    const auto text = LogFile (home).loadFileAsString();
    // Trimming keeps at most the last 131072 bytes and starts at a line break. `kept` begins at
    // the first '\n' in that tail, newline included, so the cut-off first line is dropped.
    const auto tail = old.substring (200000 - 131072);
    const auto kept = tail.substring (tail.indexOfChar ('\n'));
    EXPECT_TRUE (text.startsWith (kept));
    EXPECT_LE (kept.length(), 131072);
    // The new banner follows the kept text.
    EXPECT_TRUE (text.substring (kept.length()).contains ("Log started: "));
}

TEST_F (ProcessorLifecycle, MissingResourceFolderGivesCode4AndEveryInstanceLooksAgain)
{
    // Two cases: no resource folder at all, or a plain file where the folder should be.
    for (const bool fileInItsPlace : { false, true })
    {
        TempHome home (false);
        if (fileInItsPlace)
        {
            home.ResourceFolder().getParentDirectory().createDirectory();
            home.ResourceFolder().replaceWithText ("not a folder");
        }
        TestProcessor a;
        EXPECT_EQ (a.errors.Get(), 4);
        EXPECT_EQ (a.getNumPrograms(), 1);
        EXPECT_EQ (a.getProgramName (0), "default");
        EXPECT_TRUE (stillwater::resolution_assets.empty());
        // A second instance reports 4 again, so the check for the folder is repeated for each
        // instance.
        TestProcessor b;
        EXPECT_EQ (b.errors.Get(), 4);
    }
}

TEST_F (ProcessorLifecycle, UnusableDataFolderGivesCode5AndNoLogFile)
{
    // This checks that a failed data folder never leads to a log at the filesystem root. The check
    // runs only if that file did not exist before.
    const juce::File rootLog ("/filigree.log");
    const bool rootLogExisted = rootLog.exists();
    TempHome home;
    // A plain file named "stillwater" in the config base blocks the data folder from being
    // created.
    home.ConfigBase().getChildFile ("stillwater").replaceWithText ("in the way");
    {
        TestProcessor p;
        EXPECT_EQ (p.errors.Get(), 5);
        EXPECT_EQ (p.logger, nullptr);
        // With no settings read, automute is on, and Log still reaches standard error.
        EXPECT_TRUE (p.settings.automute);
        ::testing::internal::CaptureStderr();
        stillwater::Log ("nowhere to write");
        EXPECT_NE (::testing::internal::GetCapturedStderr().find ("nowhere to write"), std::string::npos);
    }
    // The blocking file is left as it was.
    EXPECT_EQ (home.ConfigBase().getChildFile ("stillwater").loadFileAsString(), "in the way");
    if (! rootLogExisted)
    {
        EXPECT_FALSE (rootLog.exists());
    }
}

TEST_F (ProcessorLifecycle, MissingDataAndResourceFoldersLeaveCode4)
{
    TempHome home (false);
    home.ConfigBase().getChildFile ("stillwater").replaceWithText ("in the way");
    TestProcessor p;
    // With both folders unusable, the reported code is 4, not 5.
    EXPECT_EQ (p.errors.Get(), 4);
}
