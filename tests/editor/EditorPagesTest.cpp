// The pages, the status line and the tile actions inside a real editor.
#include "EditorRig.h"
#include "editor/PagesSupport.h"
#include "editor/WebPages.h"
#include "framework/Log.h"
#include "support/TestProcessor.h"

using filigree::test::EditorRig;

namespace
{
// Returns the visibility of About, Settings and Presets in that order, which differs from their
// order as children.
std::vector<bool> Visible (stillwater::Editor& e)
{
    return { e.aboutDialog->isVisible(), e.settingsDialog->isVisible(), e.presetsDialog->isVisible() };
}

// Finds a settings-page row's combo box by its name. An unknown title throws with that title, so a
// renamed row fails the test rather than leaving nothing to return.
juce::ComboBox& List (PluginSettings& page, const char* title)
{
    for (auto& l : page.rowLists)
        if (l->getName() == title)
            return *l;
    throw std::runtime_error (title);
}
} // namespace

// The pages come last among the children, and later children are painted over earlier ones, so an
// open page covers every widget.
TEST (EditorPages, BuiltHiddenAboveEveryWidget)
{
    EditorRig rig;
    auto& editor = rig.Open();
    using V = std::vector<bool>;
    EXPECT_EQ (Visible (editor), (V { false, false, false }));
    // The pages are the last three children, Settings, About, Presets.
    const int n = editor.getNumChildComponents();
    ASSERT_GE (n, 3);
    EXPECT_EQ (editor.getChildComponent (n - 3), editor.settingsDialog.get());
    EXPECT_EQ (editor.getChildComponent (n - 2), editor.aboutDialog.get());
    EXPECT_EQ (editor.getChildComponent (n - 1), editor.presetsDialog.get());
    EXPECT_EQ (editor.aboutDialog->getName(), "about filigree 0.9.82");
}

TEST (EditorPages, FirstRunOfThisVersionShowsAbout)
{
    EditorRig rig;
    // One below the packed version counts as a version not yet run, so the About page opens by
    // itself with its diagnostics filled in.
    filigree::test::StoreSetting ("last_version_run", stillwater::kVersionPacked - 1);
    auto& editor = rig.Open();
    EXPECT_TRUE (editor.aboutDialog->isVisible());
    EXPECT_TRUE (editor.aboutDialog->diagnostics.getText().startsWith ("plugin version: 0.9.82"));
}

TEST (EditorPages, PageTilesToggleTheirPageRecentredAndHideTheOthers)
{
    EditorRig rig;
    // Scaling 1 on this display gives 648 x 540, half of the 1296 x 1080 design.
    auto& editor = rig.Open (1, { 1.0f, 2560.0f, 1600.0f }); // 648 x 540, f = 0.5
    ASSERT_EQ (editor.getWidth(), 648);
    using V = std::vector<bool>;

    editor.OnTileClicked (stillwater::kTileLogo);
    EXPECT_EQ (Visible (editor), (V { true, false, false }));
    // A page tile shows its page and hides whichever page was open; clicking the same tile again
    // hides its page.
    editor.OnTileClicked (stillwater::kTileSettings);
    EXPECT_EQ (Visible (editor), (V { false, true, false }));
    // Centred in 648 x 540: the 384 x 348 settings page sits at ((648 - 384) / 2, (540 - 348) / 2)
    // = (132, 96), and the 408 x 360 presets page at (120, 90).
    EXPECT_EQ (editor.settingsDialog->getBounds(), juce::Rectangle<int> (132, 96, 384, 348));
    editor.OnTileClicked (stillwater::kTilePresets);
    EXPECT_EQ (Visible (editor), (V { false, false, true }));
    EXPECT_EQ (editor.presetsDialog->getBounds(), juce::Rectangle<int> (120, 90, 408, 360));
    editor.OnTileClicked (stillwater::kTilePresets);
    EXPECT_EQ (Visible (editor), (V { false, false, false }));

    // A page dragged away comes back to the centre when shown again.
    editor.settingsDialog->setTopLeftPosition (0, 0);
    editor.OnTileClicked (stillwater::kTileSettings);
    EXPECT_EQ (editor.settingsDialog->getPosition(), juce::Point<int> (132, 96));
}

TEST (EditorPages, HelpBypassAndClearingErrors)
{
    EditorRig rig;
    auto& editor = rig.Open();
    auto& processor = *rig.processor;

    {
        // The opener is scoped to this block so it records only the help address, which carries
        // the build id as its v parameter.
        filigree::test::RecordedOpener opener;
        editor.OnTileClicked (stillwater::kTileHelp);
        ASSERT_EQ (opener.addresses.size(), 1u);
        EXPECT_EQ (opener.addresses[0], FILIGREE_CONFIGURED_BASE_URL "/plugins/filigree/help/?v="
                                            + std::string (stillwater::kBuildId));
    }

    editor.OnTileClicked (stillwater::kTileBypass);
    EXPECT_TRUE (processor.IsBypassed());
    editor.OnTileClicked (stillwater::kTileBypass);
    EXPECT_FALSE (processor.IsBypassed());

    filigree::test::CapturingLogger capture;
    stillwater::ForwardingLogger::Instance().Install (&capture);
    processor.errors.Set (6);
    // Log lines written while setting the error are dropped, leaving only what the clear clicks
    // log. The second click, with nothing left to clear, adds no line.
    capture.lines.clear();
    editor.OnTileClicked (stillwater::kTileClearErrors);
    editor.OnTileClicked (stillwater::kTileClearErrors);
    // Uninstalled before the checks so the forwarding logger stops sending lines to the local
    // capture.
    stillwater::ForwardingLogger::Instance().Uninstall();
    EXPECT_EQ (processor.errors.Get(), 0);
    EXPECT_EQ (capture.lines, juce::StringArray ("Clearing errors"));
}

TEST (EditorPages, StatusLineHoverTextsAndTheNewsLink)
{
    EditorRig rig;
    auto& editor = rig.Open();
    auto& label = *editor.statusLabel;
    auto& processor = *rig.processor;

    processor.remoteStatus = { stillwater::kRemoteNews, "Fresh presets to download" };
    // The remote status shows only when nothing is hovered. Hovering shows the tooltip after a
    // leading newline and makes the line clickable; leaving shows the news message instead.
    EXPECT_TRUE (label.getText().isEmpty()); // nothing hovered yet
    editor.onHover ("reverb.size", true);
    EXPECT_EQ (label.getText().toStdString(), "\n" + stillwater::Tooltips.at ("reverb.size"));
    EXPECT_TRUE (editor.statusClickable);
    editor.onHover ("reverb.size", false);
    EXPECT_EQ (label.getText(), "\nFresh presets to download");
    EXPECT_LT (label.getWidth(), 420);

    filigree::test::RecordedOpener opener;
    // A click on the label opens the link of the current remote status and a click elsewhere opens
    // nothing, so the opener ends with exactly the news address and then the download address.
    editor.mouseUp (filigree::test::MouseAt (label, { 3.0f, 3.0f }));
    editor.mouseUp (filigree::test::MouseAt (editor, { 3.0f, 3.0f })); // elsewhere: nothing
    processor.remoteStatus = { stillwater::kRemoteNewVersion, "Update available.\nClick to download: v1.2.3" };
    editor.mouseUp (filigree::test::MouseAt (label, { 3.0f, 3.0f }));
    const std::string base = FILIGREE_CONFIGURED_BASE_URL "/plugins/filigree/";
    const std::string id = stillwater::kBuildId;
    EXPECT_EQ (opener.addresses, (std::vector<std::string> { base + "#news?v=" + id, base + "download/?v=" + id }));
}

TEST (EditorPages, ScalingChoiceResizesTheEditorAndTheOpenPage)
{
    if (! filigree::test::HasDisplay())
        GTEST_SKIP() << "needs a display for the scale choice";
    EditorRig rig;
    auto& editor = rig.Open (2, { 1.0f, 2560.0f, 1600.0f });
    const float s = rig.processor->uiScale.scale;
    // Widths are checked as width times uiScale.scale, so the figures hold whatever scale the
    // display gets: 1296 at scaling 2, and 648 after choosing 50 %.
    ASSERT_EQ (editor.getWidth() * s, 1296.0f);
    editor.OnTileClicked (stillwater::kTileSettings);

    auto& page = *editor.settingsDialog;
    // In both settings tests an item's id is 100 plus the stored value: 101 stores scaling 1, and
    // 100 stores automute 0.
    List (page, "scaling").setSelectedId (101, juce::sendNotificationSync); // 50 %
    EXPECT_EQ (filigree::test::StoredSetting ("scaling"), 1);
    EXPECT_EQ (rig.processor->uiScale.resolution, 0);
    EXPECT_EQ (editor.getWidth() * s, 648.0f);
    EXPECT_TRUE (page.isVisible());
    // The open page stays up and rescales with the editor: its width is 16 x 48 = 768 design units
    // times page.scale, which is 384 when s is 1.
    EXPECT_FLOAT_EQ (page.scale, 0.5f / s);
    EXPECT_EQ (page.getWidth(), static_cast<int> (16.0f * 48.0f * page.scale));
}

// Choosing an item changes the processor's atomic flag at once, as well as the stored setting.
TEST (EditorPages, SettingsReachTheAudioSideAtOnce)
{
    EditorRig rig;
    auto& editor = rig.Open();
    ASSERT_TRUE (rig.processor->settings.automute.load());
    List (*editor.settingsDialog, "automute **").setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (filigree::test::StoredSetting ("automute"), 0);
    EXPECT_FALSE (rig.processor->settings.automute.load());
}

TEST (EditorPages, PresetsPageAppliesToTheProcessor)
{
    EditorRig rig;
    auto& editor = rig.Open();
    auto& processor = *rig.processor;
    processor.presets.Load (juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/filigree.presets"));
    // Requires more than two presets in the file built with the test binary before paging through
    // them.
    ASSERT_GT (processor.presets.Count(), 2);
    editor.OnTileClicked (stillwater::kTilePresets);
    EXPECT_EQ (editor.presetsDialog->table.getSelectedRow(), 0);
    // Next moves from the first row to program 1 and applies that preset's values to the
    // processor's parameters.
    filigree::test::Click (editor.presetsDialog->nextButton);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    // The first factory preset sets "grit" to 85.
    EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue ("grit")->load(), 85.0f);
}
