/*
 * Tests the base page and its look and feel: the frame layout at scale 1, centring in grid units,
 * the close button and its callback, dragging by the header, and the painted panel and close disc.
 * It also checks which font every text gets and how the combo box is drawn. Each test builds its
 * own dialog or feel on the stack. Tests that attach the feel to a combo box detach it again
 * before either goes out of scope.
 */
#include "editor/Fonts.h"
#include "editor/PluginDialog.h"
#include "editor/PagesSupport.h"

#include <gtest/gtest.h>

using filigree::test::Click;
using filigree::test::MouseAt;

// A new dialog is hidden, at scale 1 and unsized. Sized to 768×696, its 24-pixel close button sits
// at 24,24 and the content label fills everything under the 72-pixel header: 696 − 72 = 624.
TEST (PluginDialog, FrameGeometryAtScaleOne)
{
    PluginDialog d ("frame", [] {});
    EXPECT_EQ (d.getName(), "frame");
    EXPECT_FALSE (d.isVisible());
    EXPECT_FLOAT_EQ (d.scale, 1.0f);
    EXPECT_TRUE (d.getBounds().isEmpty());

    d.setSize (768, 696);
    EXPECT_EQ (d.closeButton.getBounds(), juce::Rectangle<int> (24, 24, 24, 24));
    EXPECT_EQ (d.contentLabel.getBounds(), juce::Rectangle<int> (0, 72, 768, 624));
    EXPECT_EQ (PluginDialog::HeaderHeight (1.0f), 72);
    EXPECT_EQ (d.getLookAndFeel().findColour (juce::ListBox::backgroundColourId), juce::Colour (0xff000000));
}

TEST (PluginDialog, PlaceCentredInGridUnits)
{
    struct case_t
    {
        float scale, parentW, parentH, wUnits, hUnits;
        juce::Rectangle<int> expected;
    };
    // At scale 1 a unit is 48 pixels: 16 × 48 = 768, (1296 − 768) / 2 = 264, and (1080 − 696) / 2
    // = 192. At scale 0.5 a unit is 24: 17 × 24 = 408 and (648 − 408) / 2 = 120. In the last case
    // (500 − 816) / 2 = −158.
    const case_t cases[] = {
        { 1.0f, 1296, 1080, 16, 14.5f, { 264, 192, 768, 696 } },
        { 1.0f, 1296, 1080, 20, 15, { 168, 180, 960, 720 } },
        { 1.0f, 1296, 1080, 17, 15, { 240, 180, 816, 720 } },
        { 0.5f, 648, 540, 17, 15, { 120, 90, 408, 360 } },
        // A parent smaller than the page: it overhangs on both sides, truncated toward zero.
        { 1.0f, 500, 500, 17, 15, { -158, -110, 816, 720 } },
    };
    for (const auto& c : cases)
    {
        PluginDialog d ("p", [] {});
        // The scale must be set before PlaceCentred, because it sets the unit size used there.
        d.scale = c.scale;
        d.PlaceCentred ({ c.parentW, c.parentH }, c.wUnits, c.hUnits);
        EXPECT_EQ (d.getBounds(), c.expected) << c.scale << " " << c.wUnits;
    }
}

// Hiding the dialog through setVisible never calls the callback; only the close button calls it,
// once, and hides the dialog as well.
TEST (PluginDialog, CloseButtonHidesAndCallsBackButHidingElsewhereDoesNot)
{
    int calls = 0;
    juce::Component parent;
    parent.setSize (900, 900);
    PluginDialog d ("p", [&calls] { ++calls; });
    parent.addChildComponent (d);
    d.setSize (400, 300);

    d.setVisible (true);
    d.setVisible (false); // as the editor's tile does it
    EXPECT_EQ (calls, 0);

    d.setVisible (true);
    // Click pumps messages because triggerClick delivers the click asynchronously.
    Click (d.closeButton);
    EXPECT_FALSE (d.isVisible());
    EXPECT_EQ (calls, 1);
}

TEST (PluginDialog, CloseButtonWithoutCallbackOnlyHides)
{
    // An empty callback: the click must hide the dialog without calling it.
    PluginDialog d ("p", {});
    d.setSize (400, 300);
    d.setVisible (true);
    Click (d.closeButton);
    EXPECT_FALSE (d.isVisible());
}

TEST (PluginDialog, DraggedByHeaderOnly)
{
    juce::Component parent;
    parent.setSize (1000, 1000);
    PluginDialog d ("p", [] {});
    parent.addAndMakeVisible (d);
    d.setBounds (100, 100, 400, 300);

    // Below the header the content label takes the press, so nothing drags.
    EXPECT_EQ (d.getComponentAt (200, 150), &d.contentLabel);
    // A header point hits the dialog itself, so the dialog's own mouse handlers see header
    // presses.
    EXPECT_EQ (d.getComponentAt (200, 40), &d);

    // The press records where the drag starts. A drag to 250,60 is 50 right and 20 down, so bounds
    // at 100,100 move to 150,120.
    d.mouseDown (MouseAt (d, { 200.0f, 40.0f }));
    auto drag = MouseAt (d, { 200.0f, 40.0f });
    // The dragger reads the offset from the press: move 50 right, 20 down.
    const auto moved = drag.withNewPosition (juce::Point<float> (250.0f, 60.0f));
    d.mouseDrag (moved);
    EXPECT_EQ (d.getPosition(), juce::Point<int> (150, 120));
}

TEST (PluginDialog, PaintsPanelTitleAndDiscWithoutSymbolUntilHovered)
{
    PluginDialog d ("settings", [] {});
    d.setSize (768, 696);
    const auto img = d.createComponentSnapshot (d.getLocalBounds(), true, 1.0f);
    // Inside the panel: black; the header line at y = 72 in the outline colour.
    EXPECT_EQ (img.getPixelAt (400, 400), juce::Colour (0xff000000));
    // The header line is a quarter of the way from 0xff101010 towards 0xffd0d0d0.
    const auto outline = juce::Colour (0xff101010).interpolatedWith (juce::Colour (0xffd0d0d0), 0.25f);
    EXPECT_EQ (img.getPixelAt (400, 72), outline);
    EXPECT_GT (filigree::test::Ink (img, { 0, 12, 768, 48 }, juce::Colour (0xff000000)), 100);

    // The disc is plain red: the cross is transparent while the mouse is elsewhere.
    const auto disc = d.closeButton.createComponentSnapshot (d.closeButton.getLocalBounds(), true, 1.0f);
    const juce::Colour red (0xffff3c55);
    int red_pixels = 0, other_inside = 0;
    // The central 12×12 square of the 24-pixel button, 144 pixels, must be pure red, with no trace
    // of the cross symbol.
    for (int y = 6; y < 18; ++y)
        for (int x = 6; x < 18; ++x)
            (disc.getPixelAt (x, y) == red ? red_pixels : other_inside)++;
    EXPECT_EQ (other_inside, 0);
    EXPECT_EQ (red_pixels, 144);
}

// The cases pin the size table: 32 at scale 1, 64 at 2 and 16 at 0.5. Both 3.92 and 10 give 127,
// so large scales are not plain 32 × scale.
TEST (PluginFeel, EveryTextUsesTheScaledTableEntry)
{
    struct case_t
    {
        float scale;
        float height;
    };
    for (const auto& c : { case_t { 1.0f, 32.0f }, case_t { 2.0f, 64.0f }, case_t { 3.92f, 127.0f },
                           case_t { 10.0f, 127.0f }, case_t { 0.5f, 16.0f } })
    {
        PluginFeel feel;
        feel.scale = c.scale;
        juce::TextButton button;
        juce::ComboBox box;
        juce::Label label;
        label.setFont (juce::Font (70.0f)); // the label's own font is ignored
        for (const auto& f : { feel.getTextButtonFont (button, 10), feel.getPopupMenuFont(), feel.getComboBoxFont (box),
                               feel.getLabelFont (label) })
        {
            EXPECT_FLOAT_EQ (f.getHeight(), c.height) << c.scale;
            // Button, menu, combo box and label text all share one typeface object.
            EXPECT_EQ (f.getTypefacePtr(), stillwater::OnestRegularFont.GetTypeface());
        }
    }
}

TEST (PluginFeel, ComboBoxTextSpansTheBoxAndMenusHaveNoShadow)
{
    PluginFeel feel;
    // Zero flags means the menu window is created without a drop shadow.
    EXPECT_EQ (feel.getMenuWindowFlags(), 0);

    juce::ComboBox box;
    box.setLookAndFeel (&feel);
    box.setSize (300, 40);
    juce::Label label;
    feel.positionComboBoxText (box, label);
    // The label is inset one pixel at the top and left, and one pixel top and bottom: 300 − 1 =
    // 299 wide and 40 − 2 = 38 high.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 299, 38));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 32.0f);
    box.setLookAndFeel (nullptr);
}

TEST (PluginFeel, ComboBoxDrawsNoArrow)
{
    PluginFeel feel;
    juce::ComboBox box;
    box.setLookAndFeel (&feel);
    box.setSize (200, 40);
    juce::Image img (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (img);
        // The arrow button area passed is x 170, 30 pixels wide, at the box's right end.
        feel.drawComboBox (g, 200, 40, false, 170, 0, 30, 40, box);
    }
    // Where V4 draws its arrow (the right end) there is only the fill.
    const auto fill = box.findColour (juce::ComboBox::backgroundColourId);
    // The region x 150 to 195, y 5 to 35 covers that button area; every pixel there must equal the
    // background fill.
    EXPECT_EQ (filigree::test::Ink (img, { 150, 5, 45, 30 }, fill), 0);
    box.setLookAndFeel (nullptr);
}
