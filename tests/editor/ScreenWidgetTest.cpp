// The Screen button: content area, its framed and titled image, clicks that
// toggle its switch parameter, hover, and snapshots of the three screens.
#include "editor/ScreenBuild.h"
#include "editor/product/UiTables.h"
#include "support/ScreenRig.h"

#include <gtest/gtest.h>

using namespace stillwater;

namespace
{
// The built resource pack under the build directory; only the snapshot test loads it.
const juce::File kRealPak = juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/filigree.pak");

// Runs the message loop in 5 ms slices until ms milliseconds have passed, so that messages posted
// by a click or an attachment are delivered before the test checks.
void Pump (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// A black background with a red marker block and its size.
juce::Image Background (int width, juce::Point<int> marker)
{
    // The height keeps the 1296 : 1080 ratio, for example 2592 wide gives 2160 high, by integer
    // division.
    juce::Image image (juce::Image::ARGB, width, width * 1080 / 1296, true);
    image.clear (image.getBounds(), juce::Colours::black);
    // A 4 x 4 red block, so a test can check where a pixel of the background lands in the cut
    // image.
    image.clear ({ marker.x, marker.y, 4, 4 }, juce::Colours::red);
    return image;
}

// For each resolution it records the background width and the units per pixel (kDesignWidth /
// width), then builds through MakeScreen, passing true where the still screen at the end of
// BuiltScreensSeeCurrentValuesAndReportHover passes false.
std::unique_ptr<Screen> Make (filigree::test::ScreenRig& rig, const std::string& name, const BackgroundMap& backgrounds,
                              const Screen::HoverCallback& onHover = {})
{
    std::map<Resolution, float> widths;
    std::unordered_map<Resolution, float> units;
    for (const auto& [res, image] : backgrounds)
    {
        widths[res] = (float) image->getWidth();
        units[res] = kDesignWidth / (float) image->getWidth();
    }
    return MakeScreen (name, ScreenLayout.at (name), true, rig.p.get(), backgrounds, widths, units, onHover);
}
} // namespace

TEST (ScreenWidget, ContentAreaByImageScale)
{
    struct case_t
    {
        int imageW, imageH; // drawn into 384 x 288
        bool overlay;
        juce::Rectangle<int> content;
    };
    const case_t cases[] = {
        { 768, 576, true, { 0, 0, 384, 288 } },  // scale 0.5 each way
        { 384, 288, true, { 0, 0, 384, 288 } },  // 1
        { 768, 288, true, { 0, 0, 384, 288 } },  // det 0.5
        { 640, 480, true, { 1, 1, 382, 286 } },  // 0.6: det 0.36
        { 640, 480, false, { 0, 0, 384, 288 } },
    };
    for (const auto& c : cases)
    {
        // A bare Screen with its fields set by hand: ContentArea depends on the bounds, imageArea,
        // the image for the current resolution, and overlay.
        Screen s;
        s.setBounds (24, 120, 384, 288);
        s.imageArea = { 24.0f, 120.0f, 384.0f, 288.0f };
        s.images[kResolutionM] = juce::Image (juce::Image::ARGB, c.imageW, c.imageH, true);
        s.resolution = kResolutionM;
        s.overlay = c.overlay;
        EXPECT_EQ (s.ContentArea(), c.content) << c.imageW << " " << c.overlay;
    }

    // One pixel wide and inset: width 0, not -1. A resolution without an image draws content only.
    Screen thin;
    thin.setBounds (0, 0, 1, 10);
    thin.imageArea = { 0.0f, 0.0f, 1.0f, 10.0f };
    thin.images[kResolutionM] = juce::Image (juce::Image::ARGB, 3, 30, true);
    thin.resolution = kResolutionM;
    EXPECT_EQ (thin.ContentArea(), juce::Rectangle<int> (1, 1, 0, 8));
    // kResolutionL has no image, so the content is the whole local bounds.
    thin.resolution = kResolutionL;
    EXPECT_EQ (thin.ContentArea(), thin.getLocalBounds());
}

TEST (ScreenWidget, ImageIsCutFromTheBackgroundWithTheTitle)
{
    struct case_t
    {
        int backgroundWidth;
        juce::Point<int> marker; // in the background
        juce::Rectangle<int> size;
        juce::Point<int> markerInScreen;
    };
    const case_t cases[] = {
        { 1296, { 24 + 100, 120 + 200 }, { 0, 0, 384, 288 }, { 100, 200 } },
        { 2592, { 48 + 200, 240 + 400 }, { 0, 0, 768, 576 }, { 200, 400 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.backgroundWidth);
        const auto background = Background (c.backgroundWidth, c.marker);
        // k is design units per background pixel (1 or 0.5), so the design area divided by k is
        // the same area in background pixels.
        const float k = 1296.0f / (float) c.backgroundWidth;
        const auto image = MakeScreenImage (&background, ScreenLayout.at ("phaser.s").area / k, k, "phaser");
        ASSERT_EQ (image.getBounds(), c.size);
        EXPECT_EQ (image.getPixelAt (c.markerInScreen.x, c.markerInScreen.y).getARGB(), 0xffff0000u);
        // A black pixel just left of the red one shows that the marker is not shifted or smeared.
        EXPECT_EQ (image.getPixelAt (c.markerInScreen.x - 1, c.markerInScreen.y).getARGB(), 0xff000000u);

        // The title: light ink centred in the top band (48 design units), none below it.
        const int band = (int) (50.0f / k);
        int inkTop = 0, inkBelow = 0, left = image.getWidth(), right = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f && image.getPixelAt (x, y).getRed() == image.getPixelAt (x, y).getGreen())
                {
                    (y < band ? inkTop : inkBelow)++;
                    if (y < band)
                    {
                        left = std::min (left, x);
                        right = std::max (right, x);
                    }
                }
        EXPECT_GT (inkTop, 50);
        EXPECT_EQ (inkBelow, 0);
        // The title is centred when the middle of its ink is within 5% of the image width from the
        // image's centre.
        EXPECT_NEAR ((left + right) / 2.0, image.getWidth() / 2.0, 0.05 * image.getWidth());
    }

    // A background without pixels gives no image, and no failure.
    EXPECT_FALSE (MakeScreenImage (nullptr, {}, 1.0f, "phaser").isValid());
}

TEST (ScreenWidget, ClicksToggleTheSwitchParameters)
{
    filigree::test::ScreenRig rig;
    const auto background = Background (1296, { 0, 0 });
    const BackgroundMap backgrounds { { kResolutionM, &background } };
    for (const auto& [name, paramId] : ScreenParams)
    {
        SCOPED_TRACE (name);
        auto screen = Make (rig, name, backgrounds);
        EXPECT_TRUE (screen->clickable);
        EXPECT_TRUE (screen->getClickingTogglesState());
        // The attachment ties the screen's toggle to the parameter; it is declared after the
        // screen, so it is destroyed first.
        juce::AudioProcessorValueTreeState::ButtonAttachment attachment (rig.p->GetValueTreeState(), paramId, *screen);
        auto* param = rig.p->GetValueTreeState().getParameter (paramId);

        screen->triggerClick();
        // The parameter is read only after the message loop has run.
        Pump (30);
        EXPECT_EQ (param->getValue(), 1.0f);
        EXPECT_TRUE (screen->getToggleState());
        screen->triggerClick();
        Pump (30);
        EXPECT_EQ (param->getValue(), 0.0f);

        // The host moves the switch: the toggle follows.
        param->setValueNotifyingHost (0.7f);
        EXPECT_TRUE (screen->getToggleState());
        param->setValueNotifyingHost (0.4f);
        EXPECT_FALSE (screen->getToggleState());
    }
}

TEST (ScreenWidget, BuiltScreensSeeCurrentValuesAndReportHover)
{
    filigree::test::ScreenRig rig;
    // Both values are set before the build, so the caches show 0.7 and 0.2 at once: the 0..100
    // values divided by 100.
    rig.Set ("chorus.mix", 70.0f);
    rig.Set ("reverb.size", 20.0f);
    const auto background = Background (1296, { 0, 0 });
    std::vector<std::string> hovers;
    auto ensemble = Make (rig, "ensemble.s", { { kResolutionM, &background } },
                          [&] (const std::string& n, bool in) { hovers.push_back (n + (in ? " in" : " out")); });
    auto reverb = Make (rig, "reverb.s", { { kResolutionM, &background } });
    EXPECT_FLOAT_EQ (rig.G().ensemble.chorusMix, 0.7f);
    EXPECT_FLOAT_EQ (rig.G().reverb.size, 0.2f);
    EXPECT_EQ (ensemble->resolution, 99);
    EXPECT_EQ (ensemble->title, "ensemble");
    EXPECT_TRUE (ensemble->images.at (kResolutionM).isValid());
    // Its update is bound to the processor: nothing moved since the build.
    EXPECT_FALSE (ensemble->onUpdate (false));
    rig.Set ("chorus.mix", 20.0f);
    EXPECT_TRUE (ensemble->onUpdate (false));

    const auto now = juce::Time::getCurrentTime();
    // A mouse event made by hand, so mouseEnter and mouseExit can be called without a real
    // pointer.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              ensemble.get(), ensemble.get(), now, {}, now, 0, false);
    ensemble->mouseEnter (e);
    ensemble->mouseExit (e);
    EXPECT_EQ (hovers, (std::vector<std::string> { "ensemble.s in", "ensemble.s out" }));

    // Without a parameter or forward a screen is disabled and never toggles.
    auto still = MakeScreen ("reverb.s", ScreenLayout.at ("reverb.s"), false, rig.p.get(), { { kResolutionM, &background } },
                             { { kResolutionM, 1296.0f } }, { { kResolutionM, 1.0f } }, {});
    EXPECT_FALSE (still->isEnabled());
    still->triggerClick();
    Pump (20);
    EXPECT_FALSE (still->getToggleState());
}

TEST (ScreenWidget, PaintRecordsItsTimeAndComposesTheImageOverTheDrawing)
{
    filigree::test::ScreenRig rig;
    // The marker at (898, 220) in the background lands at (10, 100) in a screen placed at (888,
    // 120).
    const auto background = Background (1296, { 888 + 10, 120 + 100 });
    auto screen = Make (rig, "reverb.s", { { kResolutionM, &background } });
    // Hand the screen the "ui" image's transparent window, as the real art has it.
    screen->images[kResolutionM].clear ({ 40, 60, 300, 180 });
    screen->resolution = kResolutionM;
    screen->setBounds (888, 120, 384, 288);
    screen->imageArea = { 888.0f, 120.0f, 384.0f, 288.0f };
    int64_t clock = 4242;
    // A fixed clock makes the paint time that is recorded known in advance.
    screen->clock = [&clock] { return clock; };

    const auto image = screen->createComponentSnapshot (screen->getLocalBounds(), false);
    EXPECT_EQ (screen->lastPaintMs, 4242);
    EXPECT_EQ (image.getPixelAt (10, 100).getARGB(), 0xffff0000u); // the overlay
    EXPECT_EQ (image.getPixelAt (100, 100).getARGB(), 0xff101010u); // the drawing through the window

    // Without the overlay, the marker pixel shows the drawing's background instead.
    screen->overlay = false;
    const auto bare = screen->createComponentSnapshot (screen->getLocalBounds(), false);
    EXPECT_EQ (bare.getPixelAt (10, 100).getARGB(), 0xff101010u);
}

TEST (ScreenWidget, SnapshotsOfTheThreeScreens)
{
    // The real art, with the units set to show something of everything.
    filigree::test::ScreenRig rig;
    Errors errors;
    Assets art;
    art.LoadResolution (kRealPak, kResolutionM, errors);
    // The snapshots need the built pack; any load error stops the test here.
    ASSERT_EQ (errors.Get(), 0);
    const auto* ui = &art.GetImage ("ui", &errors);
    const std::pair<const char*, float> values[] = {
        { "voice.mix", 60.0f },  { "voice.vowel", 30.0f }, { "chorus.mix", 90.0f }, { "chorus.halo", 2.3f },
        { "phaser.mix", 80.0f }, { "phaser.width", 60.0f }, { "phaser.speed", 30.0f }, { "zoomer.mix", 100.0f },
        { "reverb.mix", 80.0f }, { "reverb.size", 90.0f }, { "reverb.shape", 20.0f }, { "sparkle", 70.0f },
    };
    for (const auto& [id, v] : values)
        rig.Set (id, v);
    // Phaser display slots 0 to 5 get values from 0.2 to 0.8 in steps of 0.12.
    for (size_t k = 0; k < 6; ++k)
        rig.p->phaserDisplay[k].store (0.2f + 0.12f * (float) k);

    // Snapshots go to FILIGREE_SNAPSHOT_DIR when it is set, otherwise to test-output in the build
    // directory.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("FILIGREE_SNAPSHOT_DIR", {}).isNotEmpty()
                            ? juce::File (juce::SystemStats::getEnvironmentVariable ("FILIGREE_SNAPSHOT_DIR", {}))
                            : juce::File (FILIGREE_BINARY_DIR).getChildFile ("test-output");
    folder.createDirectory();
    for (const auto& [name, def] : ScreenLayout)
    {
        auto screen = Make (rig, name, { { kResolutionM, ui } });
        screen->resolution = kResolutionM;
        screen->setBounds (def.area.toNearestInt());
        screen->imageArea = def.area;
        // Let the phaser's particles fly out for a while first.
        for (int n = 0; n < (name == "phaser.s" ? 60 : 1); ++n)
        {
            screen->onUpdate (false);
            screen->createComponentSnapshot (screen->getLocalBounds(), false);
        }
        const auto image = screen->createComponentSnapshot (screen->getLocalBounds(), false);
        // The live drawing shows through the window: more than the background colour in the middle.
        EXPECT_GT (filigree::test::PixelsOtherThan (image, { 40, 60, 300, 150 }, juce::Colour (0xff101010)), 500) << name;

        // Named from the screen name up to its first dot, such as screen-reverb.png.
        const auto file = folder.getChildFile ("screen-" + juce::String (name).upToFirstOccurrenceOf (".", false, false) + ".png");
        // A JUCE FileOutputStream writes after the end of an existing file, so the old snapshot is
        // deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
