/*
 * Tests the settings page against the settings file under a temporary home. It covers defaults on
 * a fresh file, rows that start from stored values, each selection written at once, the close
 * callback running only for scaling, reselection writing nothing, the layout at scale 1 and an
 * unusable data folder. The fixture counts both callbacks and reads values back by parsing the
 * file itself, so checks see what was written rather than the page's state. Item ids are the
 * stored value plus 100.
 */
#include "editor/PluginSettings.h"
#include "editor/PagesSupport.h"
#include "framework/GlobalSettings.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
struct SettingsPageTest : ::testing::Test
{
    filigree::test::TempHome home;
    stillwater::Errors errors;
    int closed = 0;
    int written = 0;

    std::unique_ptr<PluginSettings> MakePage()
    {
        // The second argument counts close calls and the third counts writes.
        return std::make_unique<PluginSettings> (&errors, [this] { ++closed; }, [this] { ++written; });
    }

    // The value stored in the settings file now (absent: -1).
    int Stored (const std::string& key) const
    {
        const auto file = stillwater::GlobalSettings::SettingsFile (nullptr);
        auto xml = juce::parseXML (file);
        // Returns −1 for a missing or unparsable file, an absent key, or an entry without a val
        // attribute.
        if (xml == nullptr)
            return -1;
        for (auto* v : xml->getChildIterator())
            if (v->getStringAttribute ("name") == juce::String (key))
                return v->getIntAttribute ("val", -1);
        return -1;
    }
};

juce::ComboBox& List (PluginSettings& page, const std::string& title)
{
    for (auto& l : page.rowLists)
        if (l->getName() == juce::String (title))
            return *l;
    // Throwing makes a renamed or missing row fail the test instead of returning a bad reference.
    throw std::runtime_error ("no row " + title);
}
} // namespace

TEST_F (SettingsPageTest, FreshFileShowsTheDefaults)
{
    auto page = MakePage();
    EXPECT_EQ (page->getName(), "settings");
    ASSERT_EQ (page->rowLists.size(), 7u);
    const char* expected[] = { "fine, i guess [default]",  "same as playback [default]", "auto-select [default]",
                               "auto-select [default]",    "normal ui [default]",        "mute @ +24dBfs [default]",
                               "check for updates [default]" };
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (page->rowLists[i]->getText(), expected[i]) << i;
        // Each label is named after its row's title plus "_lbl", and shows that title as its text.
        EXPECT_EQ (page->rowLabels[i]->getName(), page->rowLists[i]->getName() + "_lbl");
        EXPECT_EQ (page->rowLabels[i]->getText(), page->rowLists[i]->getName());
    }
    // The first row lists its default in the middle.
    auto& quality = *page->rowLists[0];
    // The default, id 100, is listed second, between 101 and 102.
    EXPECT_EQ (quality.getItemId (0), 101);
    EXPECT_EQ (quality.getItemId (1), 100);
    EXPECT_EQ (quality.getItemId (2), 102);
    EXPECT_EQ (page->footnote.getText(), "* updates on playback start   ** requires plugin restart");
}

TEST_F (SettingsPageTest, RowsStartFromTheStoredValues)
{
    // The values are stored before the page is built, so the page must read them at construction:
    // scaling 3 shows as id 103.
    stillwater::GlobalSettings::SetQuality (&errors, 2);
    stillwater::GlobalSettings::SetAutomute (&errors, 0);
    stillwater::GlobalSettings::SetScaling (&errors, 3);
    auto page = MakePage();
    EXPECT_EQ (List (*page, "playback quality *").getText(), "meh [zero-latency]");
    EXPECT_EQ (List (*page, "automute **").getText(), "off [not recommended]");
    EXPECT_EQ (List (*page, "scaling").getSelectedId(), 103);
}

TEST_F (SettingsPageTest, EveryChoiceLandsInTheFileAtOnce)
{
    struct case_t
    {
        const char* title;
        const char* key;
        int value;
    };
    // Cases for the same key run in order, so the last one wins: quality ends at 2 and
    // gfx_renderer at 1.
    const case_t cases[] = {
        { "playback quality *", "quality", 1 },   { "playback quality *", "quality", 2 },
        { "render quality", "render_hq", 1 },     { "scaling", "scaling", 1 },
        { "scaling", "scaling", 3 },              { "graphics engine **", "gfx_renderer", 2 },
        { "graphics engine **", "gfx_renderer", 1 }, { "ui mode **", "gfx_reduce", 1 },
        { "automute **", "automute", 0 },         { "check for updates **", "update_check", 0 },
    };
    auto page = MakePage();
    for (const auto& c : cases)
    {
        const int writtenBefore = written;
        // Synchronous notification runs the page's change handler before the check, without
        // pumping messages.
        List (*page, c.title).setSelectedId (c.value + 100, juce::sendNotificationSync);
        EXPECT_EQ (Stored (c.key), c.value) << c.title;
        EXPECT_EQ (written, writtenBefore + 1) << c.title;
    }
    // A record read now sees the same.
    stillwater::GlobalSettings record (&errors);
    // A separate record reloaded from the file confirms the values round-trip, with no errors
    // recorded.
    record.Reload();
    EXPECT_EQ (record.quality.load(), 2);
    EXPECT_TRUE (record.render_hq.load());
    EXPECT_EQ (record.scaling.load(), 3);
    EXPECT_EQ (record.gfx_renderer.load(), 1);
    EXPECT_TRUE (record.gfx_reduce.load());
    EXPECT_FALSE (record.automute.load());
    EXPECT_FALSE (record.update_check.load());
    EXPECT_EQ (errors.Get(), 0);
}

// Quality and automute changes leave the close callback alone; scaling runs it once and is still
// stored as 2.
TEST_F (SettingsPageTest, OnlyScalingRunsTheCloseCallback)
{
    auto page = MakePage();
    List (*page, "playback quality *").setSelectedId (101, juce::sendNotificationSync);
    List (*page, "automute **").setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (closed, 0);
    List (*page, "scaling").setSelectedId (102, juce::sendNotificationSync);
    EXPECT_EQ (closed, 1);
    EXPECT_EQ (Stored ("scaling"), 2);
}

TEST_F (SettingsPageTest, PickingTheSelectedOptionWritesNothing)
{
    auto page = MakePage();
    const auto file = stillwater::GlobalSettings::SettingsFile (nullptr);
    const auto before = file.loadFileAsString();
    // On a fresh file, id 100 is already selected, so ComboBox sends no change: nothing is written
    // and the file text stays identical.
    List (*page, "render quality").setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (written, 0);
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (SettingsPageTest, LayoutAtScaleOne)
{
    auto page = MakePage();
    page->setSize (768, 696);
    for (int i = 0; i < 7; ++i)
    {
        // Rows are 60 pixels apart from y 96. Labels span x 48 to 322; lists span x 322 to 720, 3
        // pixels lower and 46 high. Seven rows × 60 = 420 gives the content height used in the
        // snapshot test.
        EXPECT_EQ (page->rowLabels[(size_t) i]->getBounds(), juce::Rectangle<int> (48, 96 + 60 * i, 274, 57)) << i;
        EXPECT_EQ (page->rowLists[(size_t) i]->getBounds(), juce::Rectangle<int> (322, 99 + 60 * i, 398, 46)) << i;
    }
    EXPECT_EQ (page->footnote.getBounds(), juce::Rectangle<int> (48, 636, 672, 57));
    EXPECT_EQ (page->closeButton.getBounds(), juce::Rectangle<int> (24, 24, 24, 24));
}

TEST_F (SettingsPageTest, UnusableDataFolderIsRecordedAndThePageStillWorks)
{
    // A file where the data folder should be.
    home.ConfigBase().getChildFile ("stillwater").replaceWithText ("x");
    auto page = MakePage();
    EXPECT_EQ (errors.Get(), 5);
    List (*page, "playback quality *").setSelectedId (102, juce::sendNotificationSync);
    EXPECT_EQ (List (*page, "playback quality *").getSelectedId(), 102);
}
