// The helpers every screen draws with: caption band, mode switch, message panel.
#include "editor/product/ScreenDrawing.h"
#include "support/ScreenRig.h"

#include <gtest/gtest.h>

using namespace stillwater;
using filigree::test::Render;

namespace
{
// Tolerance of a hundredth of a pixel, which is tight enough to catch a wrong constant in the
// geometry.
constexpr float kTol = 0.01f;

// Compares x, y, width and height separately, each within kTol.
void ExpectRect (const juce::Rectangle<float>& r, float x, float y, float w, float h)
{
    EXPECT_NEAR (r.getX(), x, kTol);
    EXPECT_NEAR (r.getY(), y, kTol);
    EXPECT_NEAR (r.getWidth(), w, kTol);
    EXPECT_NEAR (r.getHeight(), h, kTol);
}
} // namespace

TEST (ScreenDrawing, GeometryOfAScreenSizedArea)
{
    const auto c = CaptionGeometry ({ 0.0f, 0.0f, 384.0f, 288.0f });
    // For an area 288 high, top, b and mid sit at 0.08, 0.92 and 0.54 of the height: 23.04, 264.96
    // and 155.52.
    EXPECT_NEAR (c.top, 23.04f, kTol);
    EXPECT_NEAR (c.b, 264.96f, kTol);
    EXPECT_NEAR (c.mid, 155.52f, kTol);
    ExpectRect (c.band, 0.0f, 126.37f, 384.0f, 58.29f);
    ExpectRect (c.textBox, 13.248f, 36.288f, 357.504f, 238.464f);
    EXPECT_EQ (c.font, 31u);

    const auto area = ModeSwitchArea ({ 0, 0, 384, 288 });
    // The area narrows by an inset m and shortens by 2.2 m: with m = 27, 384 - 27 = 357 and 288 -
    // 59.4 = 228.6.
    ExpectRect (area, 13.5f, 49.95f, 357.0f, 228.6f);
    const auto s = ModeSwitchGeometry (area);
    // Both boxes are 107.1 x 22.86 and rest on the area's bottom edge (255.69 + 22.86 = 278.55);
    // together with their 17.85 gap they are centred on x = 192, the middle of the area.
    ExpectRect (s.first, 75.98f, 255.69f, 107.1f, 22.86f);
    ExpectRect (s.second, 200.93f, 255.69f, 107.1f, 22.86f);
    EXPECT_EQ (s.font, 22u);
}

TEST (ScreenDrawing, OddAreas)
{
    struct case_t
    {
        juce::Rectangle<int> area;
        size_t captionFont, switchFont;
        float switchW, switchH;
    };
    // The expected switch sizes follow the same rule of m and 2.2 m: m = 26 for the one-pixel
    // inset and m = 1819 for the huge area.
    const case_t cases[] = {
        // Huge: wanted heights beyond the table give its last entry.
        { { 0, 0, 20000, 20000 }, 127u, 127u, 20000.0f - 1819.0f, 20000.0f - 2.2f * 1819.0f },
        // Inset by one pixel, as a screen whose image is drawn at an odd scale.
        { { 1, 1, 382, 286 }, 31u, 22u, 382.0f - 26.0f, 286.0f - 2.2f * 26.0f },
        // Tiny: nothing negative.
        { { 0, 0, 1, 1 }, 0u, 0u, 0.0f, 0.0f },
    };
    for (const auto& k : cases)
    {
        EXPECT_EQ (CaptionGeometry (k.area.toFloat()).font, k.captionFont) << k.area.toString();
        const auto area = ModeSwitchArea (k.area);
        EXPECT_NEAR (area.getWidth(), k.switchW, 0.05f) << k.area.toString();
        EXPECT_NEAR (area.getHeight(), k.switchH, 0.05f) << k.area.toString();
        const auto s = ModeSwitchGeometry (area);
        EXPECT_EQ (s.font, k.switchFont) << k.area.toString();
        // Even the one-pixel area must not produce negative box sizes.
        EXPECT_GE (s.first.getWidth(), 0.0f);
        EXPECT_GE (s.first.getHeight(), 0.0f);
    }
}

TEST (ScreenDrawing, ModeSwitchMarksTheActiveOption)
{
    const juce::Colour under (0xff808080);
    // The inactive box is expected to be the grey behind it, covered by 0xbf101010.
    const auto dimmed = under.overlaidWith (juce::Colour (0xbf101010));
    const juce::Rectangle<float> area (0.0f, 0.0f, 400.0f, 300.0f);
    const auto s = ModeSwitchGeometry (area);
    // A point inside each box clear of its outline and its centred text.
    const auto inside = [] (juce::Rectangle<float> b) { return b.getTopLeft().translated (4.0f, 4.0f).toInt(); };
    // Takes the box's left edge at its vertical centre, a pixel on the outline.
    const auto rim = [] (juce::Rectangle<float> b) { return juce::Point<int> (juce::roundToInt (b.getX()), (int) b.getCentreY()); };

    for (int state : { 0, 1 })
    {
        const auto image = Render ([&] (juce::Graphics& g, const juce::Rectangle<int>&) { DrawModeSwitch (g, "normal", "weird mono", state, area); },
                                   400, 300, under);
        const auto on = state == 0 ? s.first : s.second;
        const auto off = state == 0 ? s.second : s.first;
        EXPECT_EQ (image.getPixelAt (inside (on).x, inside (on).y).getARGB(), 0xffd0d0d0u) << state;
        EXPECT_EQ (image.getPixelAt (inside (off).x, inside (off).y).getARGB(), dimmed.getARGB()) << state;
        // The inactive box keeps the outline in the same light colour that fills the active box.
        EXPECT_EQ (image.getPixelAt (rim (off).x, rim (off).y).getARGB(), 0xffd0d0d0u) << state;
        // Text inside both boxes: dark on the lit box, light on the dimmed one.
        int darkInk = 0, lightInk = 0;
        // The scan stays 2 px inside each box so that its outline is not counted as text.
        for (int y = (int) on.getY() + 2; y < (int) on.getBottom() - 2; ++y)
            for (int x = (int) on.getX() + 2; x < (int) on.getRight() - 2; ++x)
                darkInk += image.getPixelAt (x, y).getBrightness() < 0.3f;
        for (int y = (int) off.getY() + 2; y < (int) off.getBottom() - 2; ++y)
            for (int x = (int) off.getX() + 2; x < (int) off.getRight() - 2; ++x)
                lightInk += image.getPixelAt (x, y).getBrightness() > 0.6f;
        EXPECT_GT (darkInk, 20) << state;
        EXPECT_GT (lightInk, 20) << state;
    }
}

TEST (ScreenDrawing, CaptionAndMessagePanel)
{
    const auto caption = Render ([] (juce::Graphics& g, const juce::Rectangle<int>& a) { DrawScreenCaption (g, a.toFloat(), "all processing bypassed"); });
    // Above the band the picture is untouched; the band's edge is dark; its middle carries white text.
    EXPECT_EQ (caption.getPixelAt (2, 100).getARGB(), 0xff808080u);
    EXPECT_EQ (caption.getPixelAt (2, 130).getARGB(), 0xff101010u);
    int white = 0;
    for (int x = 0; x < 384; ++x)
        white += caption.getPixelAt (x, 156).getBrightness() > 0.9f;
    EXPECT_GT (white, 10);

    const auto panel = Render ([] (juce::Graphics& g, const juce::Rectangle<int>& a) { DrawMessagePanel (g, a, "first\nsecond"); });
    // Opposite corners are red, so the panel fills the whole area.
    EXPECT_EQ (panel.getPixelAt (1, 1).getARGB(), 0xffff0000u);
    EXPECT_EQ (panel.getPixelAt (383, 287).getARGB(), 0xffff0000u);
    // Two lines of white text below 0.32 h - a line.
    int rows = 0;
    for (int y = 0; y < 288; ++y)
    {
        bool ink = false;
        for (int x = 0; x < 384 && ! ink; ++x)
            ink = panel.getPixelAt (x, y).getGreen() > 200;
        rows += ink;
    }
    EXPECT_GT (rows, 20);
}
