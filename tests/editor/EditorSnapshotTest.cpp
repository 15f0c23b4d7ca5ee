// The whole editor drawn at each resolution from the frame-coded test art,
// saved as PNG (build/test-output) and probed where the art has flat colours.
#include "EditorRig.h"

using filigree::test::EditorRig;

namespace
{
void Save (const juce::Image& image, const juce::String& name)
{
    auto file = filigree::test::TestOutputFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Pixels of the label box (over the logo's clear top rows) that differ from the art.
int LabelPixels (const juce::Image& image, float k)
{
    int count = 0;
    for (int y = (int) (990 * k); y < (int) (1006 * k); ++y)
        for (int x = (int) (920 * k); x < (int) (1290 * k); ++x)
            if (image.getPixelAt (x, y) != juce::Colour (0xffff00ff))
                ++count;
    return count;
}
} // namespace

TEST (EditorSnapshot, EachResolutionShowsTheArtAndTheBuildLabel)
{
    struct Case
    {
        int scaling;
        float k; // image pixels per design unit
    };
    const Case cases[] = { { 1, 0.5f }, { 2, 1.0f }, { 3, 2.0f } };
    struct Probe
    {
        const char* what;
        float x, y;
        juce::uint32 colour;
    };
    const Probe probes[] = {
        { "panel", 600, 60, 0xff202020 },     { "bypass", 1032, 48, 0xffff0000 },
        { "presets", 1104, 48, 0xff00ff00 },  { "settings", 1176, 48, 0xff0000ff },
        { "help", 1248, 48, 0xffffff00 },     { "status line", 100, 1000, 0xff00ffff },
        { "logo", 1100, 1060, 0xff7f7f7f },   { "logo box above the logo", 1285, 1010, 0xffff00ff },
        { "screen bezel", 30, 114, 0xff404040 },
    };
    EditorRig rig;
    for (const auto& c : cases)
    {
        auto& editor = rig.Open (c.scaling, { 1.0f, 2560.0f, 1600.0f });
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        Save (image, juce::String ("editor-res") + juce::String (c.scaling - 1) + ".png");
        ASSERT_EQ (image.getWidth(), juce::roundToInt (1296 * c.k));
        for (const auto& p : probes)
            EXPECT_EQ (image.getPixelAt ((int) (p.x * c.k), (int) (p.y * c.k)), juce::Colour (p.colour))
                << p.what << " at resolution " << c.scaling - 1;
        EXPECT_GT (LabelPixels (image, c.k), 20) << c.scaling - 1;
    }
}

TEST (EditorSnapshot, OpeningAgainDoesNotDarkenTheLabel)
{
    EditorRig rig;
    const auto& shared = stillwater::resolution_assets.at (stillwater::kResolutionM).images.at ("ui");
    const auto before = shared.createCopy();
    const auto first = rig.Open (2).createComponentSnapshot ({ 0, 0, 1296, 1080 });
    rig.Open (3); // another resolution and back
    const auto again = rig.Open (2).createComponentSnapshot ({ 0, 0, 1296, 1080 });
    for (int y = 985; y < 1010; ++y)
        for (int x = 520; x < 1296; ++x)
        {
            ASSERT_EQ (first.getPixelAt (x, y), again.getPixelAt (x, y)) << x << "," << y;
            ASSERT_EQ (shared.getPixelAt (x, y), before.getPixelAt (x, y)) << x << "," << y;
        }
}

// The pictures for the README, from the real artwork: M, and S, the size most
// screens get.
TEST (EditorSnapshot, RealArtwork)
{
    if (! filigree::test::RealPak().existsAsFile())
        GTEST_SKIP() << "no artwork built";
    EditorRig rig (filigree::test::RealPak());
    for (const auto& [scaling, name] : { std::make_pair (2, "editor.png"), std::make_pair (1, "editor-s.png") })
    {
        auto& editor = rig.Open (scaling, { 1.0f, 2560.0f, 1600.0f });
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        // The screens' windows are clear until the screens draw there; a window shows black.
        juce::Image shown (juce::Image::RGB, image.getWidth(), image.getHeight(), true);
        {
            juce::Graphics g (shown);
            g.fillAll (juce::Colours::black);
            g.drawImageAt (image, 0, 0);
        }
        Save (shown, name);
        EXPECT_EQ (image.getWidth(), scaling == 2 ? 1296 : 648) << name;
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 18).getAlpha(), 255) << name;
    }
    EXPECT_EQ (rig.processor->errors.Get(), 0);
}
