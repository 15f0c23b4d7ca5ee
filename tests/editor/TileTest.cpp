// The tile widget: resolution switching and its log line, the build label's
// geometry, and hover, click, highlight and bypass fill through mouse events
// delivered by a real window.
#include "editor/Tile.h"
#include "editor/WallClock.h"
#include "framework/Log.h"

#include "EditorRig.h"
#include "PeerMouse.h"
#include "support/TestProcessor.h"

namespace
{
juce::Image Flat (int w, int h, juce::Colour colour)
{
    // The third argument skips clearing on creation. The clear that follows fills every pixel with
    // the one colour.
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// Records what a Tile calls back: each hover id with its enter/leave flag, each click code, and
// the bypass answer the tile polls.
struct Calls
{
    std::vector<std::pair<std::string, bool>> hovers;
    std::vector<int> clicks;
    bool bypassed = false;
};

std::unique_ptr<Tile> MakeTile (Calls& calls, const std::string& name, stillwater::TileLayer layer,
                                const stillwater::ImageMap& images = {})
{
    // The lambdas capture calls by reference, so calls must outlive the tile.
    return std::make_unique<Tile> (
        name, images, layer, [&calls] (const std::string& id, bool in) { calls.hovers.emplace_back (id, in); },
        [&calls] (stillwater::TileLayer code) { calls.clicks.push_back (code); }, [&calls] { return calls.bypassed; });
}

// A window holding a background and one tile of each acting layer.
struct TileWindow : juce::Component
{
    explicit TileWindow (Calls& calls)
        : backgroundImage (Flat (300, 100, juce::Colour (0xff102030))), logoImage (Flat (50, 30, juce::Colour (0xff808080)))
    {
        // bg covers the whole window. The four other tiles sit in a row at y 10, starting 40 px
        // apart. The picture tile uses the passive layer.
        const std::pair<const char*, std::pair<stillwater::TileLayer, juce::Rectangle<int>>> layout[] = {
            { "bg", { stillwater::kTileBackground, { 0, 0, 300, 100 } } },
            { "logo", { stillwater::kTileLogo, { 10, 10, 50, 30 } } },
            { "settings", { stillwater::kTileSettings, { 70, 10, 30, 30 } } },
            { "bypass", { stillwater::kTileBypass, { 110, 10, 30, 30 } } },
            { "picture", { stillwater::kTilePassive, { 150, 10, 30, 30 } } },
        };
        for (const auto& [name, entry] : layout)
        {
            stillwater::ImageMap images;
            // Only bg and logo get an image, and only at resolution M. The other tiles get an
            // empty map and draw no picture.
            if (std::string (name) == "bg")
                images[stillwater::kResolutionM] = &backgroundImage;
            if (std::string (name) == "logo")
                images[stillwater::kResolutionM] = &logoImage;
            auto tile = MakeTile (calls, name, entry.first, images);
            tile->setBounds (entry.second);
            tile->imageArea = entry.second.toFloat();
            // Resolution M with a scale of 1 makes bg and logo pick up their flat images.
            tile->SetResolution (1.0f, stillwater::kResolutionM);
            // bg is added first, so it lies below the tiles added after it.
            addAndMakeVisible (*tile);
            tiles[name] = std::move (tile);
        }
        // The window matches the background: 300 by 100, placed at 10,10.
        setBounds (10, 10, 300, 100);
    }

    juce::Image backgroundImage, logoImage;
    std::map<std::string, std::unique_ptr<Tile>> tiles;
};

using Mouse = filigree::test::PeerMouse;

struct TileMouseTest : ::testing::Test
{
    Calls calls;
    std::unique_ptr<TileWindow> window;
    std::unique_ptr<Mouse> mouse;

    void SetUp() override
    {
        if (! filigree::test::HasDisplay())
            GTEST_SKIP() << "no display";
        window = std::make_unique<TileWindow> (calls);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        // Pumping events lets the window get its peer and paint before any mouse event is sent.
        filigree::test::Pump (100);
        mouse = std::make_unique<Mouse> (Mouse { *window->getPeer() });
        // The mouse starts over the background, and the record is cleared, so each test sees only
        // its own moves.
        mouse->MoveTo ({ 250, 80 });
        calls.hovers.clear();
    }
    void TearDown() override
    {
        window.reset();
        // Resets the global modifier state so a shift from one test does not carry into the next.
        juce::ModifierKeys::currentModifiers = {};
    }

    // Renders the component itself into a 1 by 1 snapshot, rather than reading the screen.
    juce::Colour PixelAt (int x, int y) { return window->createComponentSnapshot ({ x, y, 1, 1 }).getPixelAt (0, 0); }
};

// a over b, as the software renderer blends (within rounding).
juce::Colour Over (juce::Colour b, juce::Colour a) { return b.overlaidWith (a); }

void ExpectNear (juce::Colour actual, juce::Colour expected)
{
    // Compares only red, green and blue, each within 2, to absorb blend rounding. Alpha is not
    // checked.
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << actual.toDisplayString (true);
}
} // namespace

TEST_F (TileMouseTest, HoverReportsOnlyActingTiles)
{
    mouse->MoveTo ({ 20, 20 });  // logo
    mouse->MoveTo ({ 80, 20 });  // settings
    mouse->MoveTo ({ 160, 20 }); // passive picture
    mouse->MoveTo ({ 250, 80 }); // background
    const std::vector<std::pair<std::string, bool>> expected {
        { "logo", true }, { "logo", false }, { "settings", true }, { "settings", false }
    };
    // Background and passive tiles report no hover. Moving from one tile to another reports the
    // leave before the next enter.
    EXPECT_EQ (calls.hovers, expected);
}

TEST_F (TileMouseTest, ClickCodes)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        const char* what;
        juce::Point<float> press, release;
        int button, keys;
        std::vector<int> codes;
    };
    // Logo gives 2, or 99 with shift. Settings gives 3 with or without shift. Bypass gives 7 on a
    // right click and also when released outside the tile. Background and picture give no code.
    const Case cases[] = {
        { "logo", { 20, 20 }, { 20, 20 }, left, 0, { 2 } },
        { "shift logo", { 20, 20 }, { 20, 20 }, left, shift, { 99 } },
        { "settings", { 80, 20 }, { 80, 20 }, left, 0, { 3 } },
        { "shift settings", { 80, 20 }, { 80, 20 }, left, shift, { 3 } },
        { "right-click bypass", { 120, 20 }, { 120, 20 }, right, 0, { 7 } },
        { "bypass released outside", { 120, 20 }, { 250, 90 }, left, 0, { 7 } },
        { "background", { 250, 80 }, { 250, 80 }, left, 0, {} },
        { "passive picture", { 160, 20 }, { 160, 20 }, left, 0, {} },
    };
    for (const auto& c : cases)
    {
        calls.clicks.clear();
        mouse->Click (c.press, c.release, c.button, c.keys);
        EXPECT_EQ (calls.clicks, c.codes) << c.what;
    }
}

TEST_F (TileMouseTest, HotSpotUnderTheMouseIsHighlighted)
{
    const juce::Colour bg (0xff102030);
    mouse->MoveTo ({ 80, 20 });
    // The hovered settings tile draws white at alpha 0.2 over the background.
    ExpectNear (PixelAt (85, 25), Over (bg, juce::Colours::white.withAlpha (0.2f)));
    ExpectNear (PixelAt (120, 20), bg); // bypass, not hovered
    mouse->MoveTo ({ 20, 20 });
    // Hovering the logo shows its own grey with no white overlay, and the settings highlight is
    // gone.
    ExpectNear (PixelAt (20, 20), juce::Colour (0xff808080)); // the logo shows no highlight
    ExpectNear (PixelAt (85, 25), bg);
}

TEST_F (TileMouseTest, BypassTileBlinksRedWhileBypassed)
{
    const juce::Colour bg (0xff102030);
    calls.bypassed = true;
    auto& tile = *window->tiles.at ("bypass");
    for (const bool hovered : { false, true })
    {
        mouse->MoveTo (hovered ? juce::Point<float> (120, 20) : juce::Point<float> (250, 80));
        juce::Colour pixel;
        bool phase = false;
        // Retried when the phase turned during the paint.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // The blink phase is read before and after the snapshot. If it changed, the read is
            // retried up to three times, so phase matches the pixel.
            phase = Tile::BlinkPhase (stillwater::WallClockMs());
            pixel = PixelAt (120, 20);
            if (Tile::BlinkPhase (stillwater::WallClockMs()) == phase)
                break;
        }
        // After the repaint, the tile holds the value the polled callback returned.
        EXPECT_TRUE (tile.bypassed);
        EXPECT_EQ (tile.blinkOn, phase);
        // Red at alpha 0x40 in the on phase and 0xa6 in the off phase. When hovered, the white
        // highlight is layered on top.
        auto expected = Over (bg, juce::Colour (phase ? 0x40ff0000u : 0xa6ff0000u));
        if (hovered)
            expected = Over (expected, juce::Colours::white.withAlpha (0.2f));
        ExpectNear (pixel, expected);
    }
    calls.bypassed = false;
    mouse->MoveTo ({ 250, 80 });
    // After the move repaints, the red fill is gone.
    ExpectNear (PixelAt (120, 20), bg);
    EXPECT_FALSE (tile.bypassed);
}

TEST (Tile, ResolutionSwitchAndItsLogLine)
{
    filigree::test::CapturingLogger capture;
    stillwater::ForwardingLogger::Instance().Install (&capture);
    Calls calls;
    juce::Image ui (juce::Image::ARGB, 1296, 1080, true);
    const stillwater::ImageMap images { { stillwater::kResolutionM, &ui } };

    auto quiet = MakeTile (calls, "bg", stillwater::kTileBackground, images);
    // A scale of 1.0004 at resolution 1 logs nothing but still takes the image.
    quiet->SetResolution (1.0004f, 1);
    EXPECT_TRUE (capture.lines.isEmpty());
    EXPECT_EQ (quiet->getImage(), ui);

    auto tile = MakeTile (calls, "bg", stillwater::kTileBackground, images);
    // A fresh tile starts at resolution 99 with no image.
    EXPECT_EQ (tile->resolution, 99);
    EXPECT_FALSE (tile->getImage().isValid());
    tile->SetResolution (0.5f, 1);
    ASSERT_EQ (capture.lines.size(), 1);
    // The line reports the resolution, the image size and origin, the multiplier to three decimals
    // and the calculated value.
    EXPECT_EQ (capture.lines[0], "res: 1, raw: [1296,1080], img size: [1296,1080], img bounds: [0,0], ui_mult=0.500, calced=1.000");
    EXPECT_EQ (tile->getImage(), ui);
    // juce::Image equality compares the shared pixel data, not copies.
    EXPECT_EQ (tile->background, ui); // shares the pixels

    // The same resolution again: only the scale.
    tile->SetResolution (0.25f, 1);
    EXPECT_EQ (capture.lines.size(), 1);
    EXPECT_EQ (tile->uiScale, 0.25f);

    // A hot spot keeps the resolution and shows nothing.
    auto spot = MakeTile (calls, "help", stillwater::kTileHelp);
    // The help tile has no images, so it stores the resolution and keeps an invalid image.
    spot->SetResolution (1.0f, 2);
    EXPECT_EQ (spot->resolution, 2);
    EXPECT_FALSE (spot->getImage().isValid());
    stillwater::ForwardingLogger::Instance().Uninstall();
}

TEST (Tile, BuildLabelGeometry)
{
    struct Case
    {
        float c;
        juce::Rectangle<float> box;
        size_t entry;
        float height;
    };
    // At c = 1 the box is 524,988,768,19 with entry 28 and height 19. Halving gives 262,494,384,10
    // with entry 14, since 9.5 becomes 10. Doubling gives entry 57 and height 38. At 64/1296 the
    // box shrinks to 26,49,38,1 with entry and height 1.
    const Case cases[] = { { 1.0f, { 524, 988, 768, 19 }, 28, 19 }, { 0.5f, { 262, 494, 384, 10 }, 14, 10 },
                           { 2.0f, { 1048, 1976, 1536, 38 }, 57, 38 }, { 64.0f / 1296.0f, { 26, 49, 38, 1 }, 1, 1 } };
    for (const auto& c : cases)
    {
        const auto label = BuildLabelLayout (c.c);
        ASSERT_TRUE (label.has_value());
        EXPECT_EQ (label->box, c.box) << c.c;
        EXPECT_EQ (label->fontEntry, c.entry) << c.c;
        EXPECT_EQ (label->fontHeight, c.height) << c.c;
    }
    // Outside a VST3 client the format is empty and the text ends with the blank.
    const auto text = BuildLabelText();
    // 41 characters: forty lowercase hex digits followed by one space.
    ASSERT_EQ (text.size(), 41u);
    EXPECT_EQ (text.back(), ' ');
    // The first non-hex character is at position 40, which is the trailing space.
    EXPECT_EQ (text.find_first_not_of ("0123456789abcdef"), 40u);
}
