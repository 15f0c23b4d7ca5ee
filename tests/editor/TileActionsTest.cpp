/*
 * Drives RunTileAction with each tile layer against three real dialogs and a test processor. It
 * checks which page shows, how often the placement callback runs, the bypass state, page opening
 * and error clearing. pages_t bundles the dialogs with the placement callback. Each dialog's own
 * close callback only counts calls, so the tests can show that a tile never goes through them.
 */
#include "editor/AboutDialog.h"
#include "editor/PagesSupport.h"
#include "editor/PluginSettings.h"
#include "editor/PresetsDialog.h"
#include "editor/TileActions.h"
#include "editor/WebPages.h"
#include "framework/Log.h"
#include "support/TempHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct TileActionsTest : ::testing::Test
{
    // Declared first, so it is built before every other member and destroyed after them.
    filigree::test::TempHome home;
    filigree::test::TestProcessor processor;
    // closes counts the close callbacks of all three dialogs. placed counts only the placement
    // callback in pages.
    int closes = 0;
    int placed = 0;
    juce::Component editor;
    PluginSettings settings { &processor.errors, [this] { ++closes; } };
    AboutDialog about { [] { return std::string ("info"); }, [this] { ++closes; } };
    PresetsDialog presets { &processor.presets, [] (int) {}, [this] { ++closes; } };
    stillwater::pages_t pages;

    void SetUp() override
    {
        editor.setSize (1296, 1080);
        // The dialogs start as hidden children of an editor sized like the full UI, so toggling
        // visibility happens inside a parent.
        for (PluginDialog* p : std::initializer_list<PluginDialog*> { &settings, &about, &presets })
            editor.addChildComponent (p);
        // The aggregate order here is about, presets, settings, then the placement callback.
        // Visible() reports in a different order.
        pages = { &about, &presets, &settings, [this] { ++placed; } };
    }

    void Act (stillwater::TileLayer layer) { stillwater::RunTileAction (layer, pages, processor, processor.errors); }

    // Reports in the order about, settings, presets.
    std::vector<bool> Visible() const { return { about.isVisible(), settings.isVisible(), presets.isVisible() }; }
};
} // namespace

TEST_F (TileActionsTest, PageTilesToggleTheirPageAndHideTheOthers)
{
    using V = std::vector<bool>;
    Act (stillwater::kTileLogo);
    EXPECT_EQ (Visible(), (V { true, false, false }));
    EXPECT_EQ (placed, 1);
    Act (stillwater::kTileSettings);
    EXPECT_EQ (Visible(), (V { false, true, false }));
    EXPECT_EQ (placed, 2);
    Act (stillwater::kTilePresets);
    EXPECT_EQ (Visible(), (V { false, false, true }));
    Act (stillwater::kTilePresets);
    // A second press on the presets tile hides it, leaving every page hidden.
    EXPECT_EQ (Visible(), (V { false, false, false }));
    // Hiding re-centres nothing, and a tile never runs a page's close callback.
    EXPECT_EQ (placed, 3);
    EXPECT_EQ (closes, 0);
}

TEST_F (TileActionsTest, HelpTileOpensTheHelpPage)
{
    filigree::test::RecordedOpener opener;
    Act (stillwater::kTileHelp);
    ASSERT_EQ (opener.addresses.size(), 1u);
    // Built on the configured maker address, the same one the update check uses.
    EXPECT_EQ (opener.addresses[0], std::string (FILIGREE_CONFIGURED_BASE_URL "/plugins/filigree/help/?v=")
                                        + stillwater::AddressBuildId());
}

TEST_F (TileActionsTest, BypassTileFlipsBypass)
{
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // A press sets the bypass parameter to 1.0, and a second press returns it to 0.
    Act (stillwater::kTileBypass);
    EXPECT_EQ (bypass->getValue(), 1.0f);
    EXPECT_TRUE (processor.IsBypassed());
    Act (stillwater::kTileBypass);
    EXPECT_EQ (bypass->getValue(), 0.0f);

    // The false argument builds a processor without a bypass parameter.
    filigree::test::TestProcessor plain (false);
    plain.ToggleBypass(); // no bypass parameter: nothing to do, nothing breaks
    EXPECT_FALSE (plain.IsBypassed());
}

TEST_F (TileActionsTest, ShiftClickOnTheLogoClearsTheErrorAndLogsOnce)
{
    filigree::test::CapturingLogger capture;
    stillwater::ForwardingLogger::Instance().Install (&capture);
    Act (stillwater::kTileClearErrors); // nothing pending: nothing logged
    EXPECT_EQ (capture.lines.size(), 0);
    // Error code 6 is set, and the capture is cleared so that only the line from clearing is
    // counted.
    processor.errors.Set (6);
    capture.lines.clear();
    Act (stillwater::kTileClearErrors);
    // Uninstalled before the ASSERT below, so an early return on failure cannot leave the capture
    // logger installed.
    stillwater::ForwardingLogger::Instance().Uninstall();
    EXPECT_EQ (processor.errors.Get(), 0);
    ASSERT_EQ (capture.lines.size(), 1);
    EXPECT_EQ (capture.lines[0], "Clearing errors");
}

TEST_F (TileActionsTest, OtherLayersDoNothing)
{
    filigree::test::RecordedOpener opener;
    processor.errors.Set (3);
    // Besides the two named layers, a raw 6 cast to TileLayer must also do nothing.
    for (auto layer : { stillwater::kTileBackground, stillwater::kTilePassive, static_cast<stillwater::TileLayer> (6) })
        Act (layer);
    EXPECT_EQ (Visible(), (std::vector<bool> { false, false, false }));
    EXPECT_TRUE (opener.addresses.empty());
    EXPECT_EQ (processor.errors.Get(), 3);
    EXPECT_FALSE (processor.IsBypassed());
    // Leaves the processor's error code at 0 before teardown.
    processor.errors.Clear();
}
