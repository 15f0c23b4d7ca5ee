// Opening and closing the editor: the open-editor count, the first-run About
// request, the renderer setting, and the images the editor collects.
#include "editor/OpenGLProbe.h"
#include "editor/WallClock.h"

#include "EditorRig.h"

using filigree::test::EditorRig;
using stillwater::open_editor_count;

// Opening and closing ten times in a row must bring the shared open-editor count back to 0 after
// every close. Once the editor it made is deleted, the processor must no longer report an active
// editor.
TEST (EditorLifecycle, OpenAndCloseRepeatedlyKeepsTheCount)
{
    EditorRig rig;
    for (int i = 0; i < 10; ++i)
    {
        // The unique_ptr owns the editor that createEditorIfNeeded returns, so reset() below
        // deletes it and ends that editor's share of the count.
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor->createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<stillwater::Editor*> (editor.get()), nullptr);
        EXPECT_EQ (open_editor_count.load(), 1);
        editor.reset();
        EXPECT_EQ (open_editor_count.load(), 0);
        EXPECT_EQ (rig.processor->getActiveEditor(), nullptr);
    }
}

// The count is one global across processor instances: three processors with one editor each give
// 3, and closing any one of them lowers the single total.
TEST (EditorLifecycle, EditorsOfSeveralInstancesCountTogether)
{
    EditorRig rig;
    auto second = std::make_unique<FiligreeAudioProcessor>();
    auto third = std::make_unique<FiligreeAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> a (rig.processor->createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> b (second->createEditor());
    EXPECT_EQ (open_editor_count.load(), 2);
    std::unique_ptr<juce::AudioProcessorEditor> c (third->createEditor());
    EXPECT_EQ (open_editor_count.load(), 3);
    a.reset();
    EXPECT_EQ (open_editor_count.load(), 2);
    b.reset();
    c.reset();
    EXPECT_EQ (open_editor_count.load(), 0);
}

TEST (EditorLifecycle, AboutPageOnTheFirstRunOfThisBuild)
{
    struct Case
    {
        int stored; // -1: key absent
        bool requested;
    };
    // Every stored value below 2386 asks for the About page, including 0, a negative value and a
    // missing key; 2386 and above do not.
    const Case cases[] = { { -1, true }, { 0, true }, { 2385, true }, { -5, true }, { 2386, false }, { 2400, false } };
    for (const auto& c : cases)
    {
        EditorRig rig;
        // The rig's constructor has already stored last_version_run, so the absent-key case has to
        // delete the settings file to remove it.
        if (c.stored == -1)
            rig.home.DataFolder().getChildFile ("filigree.xml").deleteFile();
        else
            filigree::test::StoreSetting ("last_version_run", c.stored);
        EXPECT_EQ (rig.Open().aboutRequested, c.requested) << c.stored;
        // Opening writes 2386 in every case, even over the higher 2400. The second Open below
        // therefore finds it stored and asks for nothing.
        EXPECT_EQ (filigree::test::StoredSetting ("last_version_run"), 2386) << c.stored;
        // Reopening the window: not again.
        EXPECT_FALSE (rig.Open().aboutRequested) << c.stored;
    }
}

TEST (EditorLifecycle, FrameRateFollowsTheSetting)
{
    EditorRig rig;
    // gfx_60fps at 1 gives 60 frames per second and at 0 gives 30; each pass reads the clock just
    // before opening, so the frame stamp can be compared with it.
    for (const auto& [stored, rate] : { std::pair { 1, 60 }, std::pair { 0, 30 } })
    {
        filigree::test::StoreSetting ("gfx_60fps", stored);
        const auto before = stillwater::WallClockMs();
        auto& editor = rig.Open();
        EXPECT_EQ (editor.frameRate, rate);
        EXPECT_GE (editor.lastFrameMs, before + 10);
    }
}

TEST (EditorLifecycle, OpenGLOnlyForRendererTwoAndOnlyWhereItCanRun)
{
    struct Case
    {
        int renderer;
        int available;
        bool context;
    };
    // Only renderer 2 gets an OpenGL context, and only while the availability override is 1;
    // renderers 0 and 1 never get one.
    const Case cases[] = { { 0, 1, false }, { 1, 1, false }, { 2, 1, true }, { 2, 0, false } };
    EditorRig rig;
    for (const auto& c : cases)
    {
        filigree::test::StoreSetting ("gfx_renderer", c.renderer);
        stillwater::detail::SetOpenGLAvailableOverride (c.available);
        auto& editor = rig.Open();
        // ASSERT rather than EXPECT, so a missing context ends the case before the target
        // component is read from it.
        ASSERT_EQ (editor.openGLContext != nullptr, c.context) << c.renderer << " " << c.available;
        if (c.context)
        {
            EXPECT_EQ (editor.openGLContext->getTargetComponent(), &editor);
        }
        // Drawn either way.
        const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds());
        // With or without a context, the pixel at (4, 4) is the dark panel colour 0xff202020.
        EXPECT_EQ (snapshot.getPixelAt (4, 4), juce::Colour (0xff202020));
        // Closed explicitly so that the count can be checked at 0 between cases.
        rig.editor.reset();
        EXPECT_EQ (open_editor_count.load(), 0);
    }
    // Set back to -1 after the loop so the last case's availability is not left in place for tests
    // that run later.
    stillwater::detail::SetOpenGLAvailableOverride (-1);
}

// On a real window, with whatever OpenGL this machine offers (none, or a
// software GLX under Xvfb): the window opens, draws and closes.
TEST (EditorLifecycle, OpenGLWindowOpensAndCloses)
{
    // Skipped when the desktop reports no primary display, because the window below is put on the
    // real desktop.
    if (! filigree::test::HasDisplay())
        GTEST_SKIP() << "no display";
    EditorRig rig;
    filigree::test::StoreSetting ("gfx_renderer", 2);
    for (int i = 0; i < 3; ++i)
    {
        auto& editor = rig.Open();
        // Here no override is set, so the context is present exactly when OpenGLAvailable() says
        // OpenGL can run.
        EXPECT_EQ (editor.openGLContext != nullptr, stillwater::OpenGLAvailable());
        editor.addToDesktop (0);
        editor.setVisible (true);
        // Runs the message loop for 150 ms so the window can be shown and painted before the
        // snapshot is taken.
        filigree::test::Pump (150);
        EXPECT_EQ (editor.createComponentSnapshot ({ 0, 0, 8, 8 }).getPixelAt (4, 4), juce::Colour (0xff202020));
        rig.editor.reset();
        EXPECT_EQ (open_editor_count.load(), 0);
    }
}

TEST (EditorLifecycle, CollectsTheUiImageOfEveryResolution)
{
    EditorRig rig;
    auto& editor = rig.Open();
    const auto ui = editor.FindImages ("ui");
    ASSERT_EQ (ui.size(), 3u);
    const std::pair<stillwater::Resolution, float> sizes[] = {
        { stillwater::kResolutionS, 648 }, { stillwater::kResolutionM, 1296 }, { stillwater::kResolutionL, 2592 }
    };
    for (const auto& [r, w] : sizes)
    {
        // Height follows the 1296 x 1080 design: S is 648 x 540, M is 1296 x 1080 and L is 2592 x
        // 2160. Design units per pixel are 1296 / w, giving 2, 1 and 0.5.
        EXPECT_EQ (editor.editorSizes.at (r), juce::Rectangle<float> (0, 0, w, w * 1080 / 1296)) << r;
        EXPECT_FLOAT_EQ (editor.designUnitsPerPixel.at (r), 1296.0f / w) << r;
        // Pointers into the shared set: no copy.
        EXPECT_EQ (ui.at (r), &stillwater::resolution_assets.at (r).images.at ("ui"));
    }
    // Finding images that every set has records no error.
    EXPECT_EQ (rig.processor->errors.Get(), 0);

    // A name the sets lack: each resolution's placeholder, and code 3.
    const auto missing = editor.FindImages ("no such image");
    ASSERT_EQ (missing.size(), 3u);
    for (const auto& [r, image] : missing)
    {
        EXPECT_EQ (image, &stillwater::resolution_assets.at (r).placeholder);
        EXPECT_EQ (image->getWidth(), 64);
    }
    EXPECT_EQ (rig.processor->errors.Get(), 3);
}

TEST (EditorLifecycle, ArchiveWithoutImagesStillBuildsAnEditor)
{
    // An empty juce::File does not exist, so the rig copies nothing and the resource folder keeps
    // its image-free archive; scaling 1 picks the small size.
    EditorRig rig (juce::File {});
    auto& editor = rig.Open (1);
    EXPECT_EQ (rig.processor->errors.Get(), 0);
    // Every set is empty: its 64 x 64 placeholder stands in for "ui".
    EXPECT_EQ (editor.getWidth(), 64);
    // The six tiles are built even though no set has real images.
    EXPECT_EQ (editor.tiles.size(), 6u);
}

// The small set's "ui" is replaced by an empty image. The editor then leaves that size empty and
// records no design-units-per-pixel entry for S. It falls back to factor 1 and the 1296 x 1080
// grid, so every tile's area stays finite and the snapshot stays valid.
TEST (EditorLifecycle, UiWithoutPixelsNeverReachesADivide)
{
    EditorRig rig;
    stillwater::resolution_assets.at (stillwater::kResolutionS).images["ui"] = juce::Image();
    auto& editor = rig.Open (1);
    EXPECT_EQ (editor.editorSizes.at (stillwater::kResolutionS), juce::Rectangle<float>());
    EXPECT_EQ (editor.designUnitsPerPixel.count (stillwater::kResolutionS), 0u);
    // Laid out as the bare design grid rather than vanishing.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1296, 1080));
    EXPECT_FLOAT_EQ (editor.LayoutFactor (stillwater::kResolutionS), 1.0f);
    for (const auto& [key, tile] : editor.tiles)
        EXPECT_TRUE (std::isfinite (tile->imageArea.getWidth())) << key;
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (snapshot.isValid());
}

// A host scale factor of 2 leaves the bounds the editor opened with and applies no transform.
TEST (EditorLifecycle, HostScaleFactorIsIgnored)
{
    EditorRig rig;
    auto& editor = rig.Open();
    const auto bounds = editor.getBounds();
    editor.setScaleFactor (2.0f);
    EXPECT_EQ (editor.getBounds(), bounds);
    EXPECT_EQ (editor.getTransform(), juce::AffineTransform());
}

TEST (EditorLifecycle, CatchallListenerForwardsEveryButton)
{
    int calls = 0;
    stillwater::CatchallButtonListener listener ([&calls] { ++calls; });
    juce::TextButton a, b;
    a.addListener (&listener);
    b.addListener (&listener);
    a.triggerClick();
    b.triggerClick();
    a.triggerClick();
    // triggerClick posts its click as a message, so the dispatch loop has to run before the three
    // clicks from the two buttons are counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (calls, 3);
    a.removeListener (&listener);
    b.removeListener (&listener);
}
