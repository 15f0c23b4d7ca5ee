// Sizing for the chosen resolution and display scale, and where the children go.
#include "EditorRig.h"

using filigree::test::EditorRig;
using stillwater::display_t;

namespace
{
juce::Rectangle<int> Bounds (stillwater::Editor& editor, const std::string& tile)
{
    return editor.tiles.at (tile)->getBounds();
}
} // namespace

// The test art's "ui" is 648, 1296 and 2592 pixels wide at resolutions 0, 1, 2.
TEST (EditorLayout, ScaleChoiceSizesTheEditor)
{
    struct Case
    {
        int scaling;
        display_t display;
        int resolution;
        int width, height;
        float f;
    };
    // Scalings 1, 2 and 3 pick resolutions 0, 1 and 2 whatever the display, while scaling 0
    // chooses from it. The factor is the ui width at that resolution, divided by the display
    // scale, divided by 1296, and the editor is 1296 x 1080 times it. For example, at scale 2 and
    // resolution 0, 648 / 2 / 1296 = 0.25 gives 324 x 270.
    const Case cases[] = {
        { 0, { 1.0f, 1920.0f, 1080.0f }, 0, 648, 540, 0.5f },   // 810 is not above 1080
        { 0, { 1.0f, 2560.0f, 1600.0f }, 1, 1296, 1080, 1.0f },
        { 0, { 2.0f, 1440.0f, 900.0f }, 1, 648, 540, 0.5f },     // 2880 x 1800 physical
        { 0, { 2.0f, 2560.0f, 1600.0f }, 2, 1296, 1080, 1.0f },  // 2592 pixels on 1296 points
        { 1, { 2.0f, 2560.0f, 1600.0f }, 0, 324, 270, 0.25f },
        { 2, { 2.0f, 2560.0f, 1600.0f }, 1, 648, 540, 0.5f },
        { 3, { 2.0f, 2560.0f, 1600.0f }, 2, 1296, 1080, 1.0f },
        { 1, { 1.0f, 1920.0f, 1080.0f }, 0, 648, 540, 0.5f },
        { 2, { 1.0f, 1920.0f, 1080.0f }, 1, 1296, 1080, 1.0f },
        { 3, { 1.0f, 1920.0f, 1080.0f }, 2, 2592, 2160, 2.0f },
        { 3, { 1.0f, 1918.5f, 1081.0f }, 2, 2592, 2160, 2.0f },  // snapped sizes change nothing here
    };
    EditorRig rig;
    for (const auto& c : cases)
    {
        auto& editor = rig.Open (c.scaling, c.display);
        const auto where = ::testing::Message() << "scaling " << c.scaling << " scale " << c.display.scale << " "
                                                << c.display.logicalWidth;
        EXPECT_EQ (rig.processor->uiScale.resolution, c.resolution) << where;
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << where;
        EXPECT_FLOAT_EQ (editor.LayoutFactor (c.resolution), c.f) << where;
        EXPECT_EQ (Bounds (editor, "bg"), editor.getLocalBounds()) << where;
        // Opening leaves a size pending, which the first host resize consumes, as
        // HostResizeIsUndoneOnceThenKept shows.
        EXPECT_TRUE (editor.sizePending) << where;
    }
}

TEST (EditorLayout, PlacesChildrenOnTheScaledGrid)
{
    struct Case
    {
        int scaling;
        display_t display;
        juce::Rectangle<int> status, logo, bypass, help;
    };
    // Each rectangle is the f = 1 one times f, so status {12, 900, 420, 168} becomes {6, 450, 210,
    // 84} at 0.5 and {24, 1800, 840, 336} at 2.
    const Case cases[] = {
        // f = 0.5
        { 1, { 1.0f, 2560.0f, 1600.0f }, { 6, 450, 210, 84 }, { 456, 492, 192, 48 }, { 504, 12, 24, 24 }, { 612, 12, 24, 24 } },
        // f = 1: the table's own rectangles
        { 3, { 2.0f, 2560.0f, 1600.0f }, { 12, 900, 420, 168 }, { 912, 984, 384, 96 }, { 1008, 24, 48, 48 }, { 1224, 24, 48, 48 } },
        // f = 2
        { 3, { 1.0f, 2560.0f, 1600.0f }, { 24, 1800, 840, 336 }, { 1824, 1968, 768, 192 }, { 2016, 48, 96, 96 }, { 2448, 48, 96, 96 } },
    };
    EditorRig rig;
    for (const auto& c : cases)
    {
        auto& editor = rig.Open (c.scaling, c.display);
        EXPECT_EQ (editor.statusLabel->getBounds(), c.status) << c.scaling;
        EXPECT_EQ (Bounds (editor, "logo"), c.logo) << c.scaling;
        EXPECT_EQ (Bounds (editor, "bypass"), c.bypass) << c.scaling;
        EXPECT_EQ (Bounds (editor, "help"), c.help) << c.scaling;
        // These factors give whole numbers, so the logo's float image area matches its integer
        // bounds exactly.
        EXPECT_EQ (editor.tiles.at ("logo")->imageArea, c.logo.toFloat()) << c.scaling;
    }
}

TEST (EditorLayout, UnevenFactorRoundsOutwardAndKeepsTheFloatArea)
{
    // A "ui" 907.2 wide is not possible; f = 0.7 comes from 1296 x 0.7 / scale.
    EditorRig rig;
    // Scaling 2 fixes resolution 1, and a scale of 1296 / 907.2 gives f = 1296 / scale / 1296 =
    // 0.7.
    auto& editor = rig.Open (2, { 1296.0f / 907.2f, 2560.0f, 1600.0f });
    const float f = editor.LayoutFactor (1);
    ASSERT_NEAR (f, 0.7f, 1e-5f);
    const auto& bypass = *editor.tiles.at ("bypass");
    EXPECT_EQ (bypass.imageArea, (stillwater::TileLayout.at ("bypass").area * f));
    // Tiles take the smallest integer rectangle holding their float area, while the status label
    // rounds its left and bottom edges to the nearest pixel.
    EXPECT_EQ (bypass.getBounds(), bypass.imageArea.getSmallestIntegerContainer());
    const auto a = stillwater::StatusTextArea * f;
    EXPECT_EQ (editor.statusLabel->getX(), juce::roundToInt (a.getX()));
    EXPECT_EQ (editor.statusLabel->getBottom(), juce::roundToInt (a.getBottom()));
}

TEST (EditorLayout, StatusFontFollowsTheFactor)
{
    struct Case
    {
        int scaling;
        float scale;
        float height;
    };
    // 28.8 x f truncated; f = 4.5 would ask for 129, which gives entry 127.
    const Case cases[] = { { 1, 1.0f, 14.0f }, { 2, 1.0f, 28.0f }, { 3, 1.0f, 57.0f }, { 3, 2.0f / 4.5f * 1.0f, 127.0f } };
    EditorRig rig;
    for (const auto& c : cases)
    {
        auto& editor = rig.Open (c.scaling, { c.scale, 2560.0f, 1600.0f });
        // Traced: f = 0.5 asks for 14.4 and gets 14, f = 1 asks for 28.8 and gets 28, and f = 2
        // asks for 57.6 and gets 57.
        EXPECT_FLOAT_EQ (editor.statusLabel->getFont().getHeight(), c.height) << c.scaling << " " << c.scale;
    }
}

TEST (EditorLayout, HostResizeIsUndoneOnceThenKept)
{
    EditorRig rig;
    auto& editor = rig.Open (2, { 1.0f, 2560.0f, 1600.0f });
    const auto logo = Bounds (editor, "logo");
    // The first host resize is put back to 1296 x 1080 and clears sizePending; the second is kept,
    // and tile bounds stay where layout put them.
    editor.setSize (700, 500);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1296, 1080));
    EXPECT_FALSE (editor.sizePending);
    editor.setSize (700, 500);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
    EXPECT_EQ (Bounds (editor, "logo"), logo);
}

TEST (EditorLayout, SettingsChangeAppliesANewResolutionOnly)
{
    EditorRig rig;
    auto& editor = rig.Open (2, { 1.0f, 2560.0f, 1600.0f });
    ASSERT_EQ (editor.getWidth(), 1296);

    filigree::test::StoreSetting ("scaling", 1);
    editor.onSettingsChanged();
    EXPECT_EQ (rig.processor->uiScale.resolution, 0);
    // The editor's logical width times the display scale equals the resolution 0 ui width, 648.
    EXPECT_EQ (editor.getWidth() * rig.processor->uiScale.scale, 648.0f);
    EXPECT_EQ (editor.tiles.at ("bg")->resolution, 0);

    // The same resolution again: nothing is resized.
    editor.setSize (300, 200);
    // Two calls, so the first is undone if a size is pending and the second sticks; the later
    // settings change then keeps 300 x 200 because the resolution is unchanged.
    editor.setSize (300, 200);
    filigree::test::StoreSetting ("scaling", 1);
    editor.onSettingsChanged();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
}

TEST (UiScaleLookups, TableRectanglesScaleAndUnknownNamesAreEmpty)
{
    // Layout lookups scale the table rectangle by the factor. Names are matched case for case, and
    // a name absent from a table gives an empty rectangle, as "logo" does for the screen table.
    EXPECT_EQ (stillwater::LookupLayoutRect ("logo", 0.5f), juce::Rectangle<float> (456, 492, 192, 48));
    EXPECT_EQ (stillwater::LookupScreenRect ("phaser.s", 2.0f), juce::Rectangle<float> (48, 240, 768, 576));
    EXPECT_EQ (stillwater::LookupLayoutRect ("Logo", 1.0f), juce::Rectangle<float>());
    EXPECT_EQ (stillwater::LookupScreenRect ("logo", 1.0f), juce::Rectangle<float>());
    const float scale = stillwater::GetDisplayScale();
    EXPECT_GT (scale, 0.0f);
    // Without a display the scale falls back to exactly 1.
    if (! filigree::test::HasDisplay())
    {
        EXPECT_EQ (scale, 1.0f);
    }
}
