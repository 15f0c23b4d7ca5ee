// The editor's dials and screens as the editor builds, places and ticks them.
#include "support/DialIndex.h"
#include "EditorRig.h"
#include "editor/product/ScreenGraphics.h"

#include <gtest/gtest.h>
#include <set>

using filigree::test::EditorRig;

namespace
{
using filigree::test::DialIndex;
} // namespace

TEST (EditorWidgets, EveryDialAndScreenIsBuiltAndAttached)
{
    EditorRig rig;
    auto& editor = rig.Open();
    // Each KnobLayout entry gets a dial and a slider attachment. Each of the three screens holds
    // one image per resolution and sits at LookupScreenRect scaled by its resolution's layout
    // factor; chorus.halo drags at 325, every other dial at 275.
    EXPECT_EQ (editor.knobs.size(), stillwater::KnobLayout.size());
    EXPECT_EQ (editor.sliderAttachments.size(), stillwater::KnobLayout.size());
    ASSERT_EQ (editor.screens.size(), 3u);
    EXPECT_EQ (editor.buttonAttachments.size(), 3u);
    EXPECT_TRUE (editor.screenListeners.empty());
    for (const auto& [name, screen] : editor.screens)
    {
        EXPECT_TRUE (screen->isVisible()) << name;
        EXPECT_EQ (screen->getParentComponent(), &editor) << name;
        EXPECT_TRUE (screen->overlay) << name;
        EXPECT_EQ (screen->resolution, rig.processor->uiScale.resolution) << name;
        EXPECT_EQ (screen->images.size(), 3u) << name;
        EXPECT_EQ (screen->imageArea, stillwater::LookupScreenRect (name, editor.LayoutFactor (screen->resolution))) << name;
    }
    for (const auto& [id, knob] : editor.knobs)
    {
        EXPECT_EQ (knob->getParentComponent(), &editor) << id;
        EXPECT_EQ (knob->frames.size(), 3u) << id;
        EXPECT_EQ (knob->getMouseDragSensitivity(), id == "chorus.halo" ? 325 : 275) << id;
    }
    EXPECT_EQ (rig.processor->errors.Get(), 0);

    // Reduced movement: the screens draw without their image.
    rig.editor.reset();
    filigree::test::StoreSetting ("gfx_reduce", 1);
    for (const auto& [name, screen] : rig.Open().screens)
        EXPECT_FALSE (screen->overlay) << name;
    filigree::test::StoreSetting ("gfx_reduce", 0);
}

TEST (EditorWidgets, DialsShowTheFrameOfTheirParameter)
{
    EditorRig rig;
    auto& editor = rig.Open();
    const float f = editor.LayoutFactor (rig.processor->uiScale.resolution);
    auto& tree = rig.processor->GetValueTreeState();
    for (const auto& [id, frame] : { std::make_pair ("reverb.mix", 40), std::make_pair ("level", 79), std::make_pair ("chorus.halo", 10) })
    {
        auto* param = tree.getParameter (id);
        const auto& range = param->getNormalisableRange();
        // Puts the value in the middle of frame k of 80, at start + (end - start) * (k + 0.5) /
        // 80. The test art paints red 3 * k and green 8 * dial index + 4, so level at frame 79
        // shows red 237.
        param->setValueNotifyingHost (range.convertTo0to1 (range.start + (range.end - range.start) * (frame + 0.5f) / 80.0f));
        const auto& knob = stillwater::KnobLayout.at (id);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        // The dial centre in design units times the layout factor gives its pixel in the snapshot.
        const auto c = image.getPixelAt ((int) (knob.centre.x * f), (int) (knob.centre.y * f));
        EXPECT_EQ (c.getRed(), 3 * frame) << id;
        EXPECT_EQ (c.getGreen(), 8 * DialIndex (id) + 4) << id;
    }
}

TEST (EditorWidgets, FrameTickOnAnInjectedClock)
{
    if (! filigree::test::HasDisplay())
        GTEST_SKIP() << "no display";
    EditorRig rig;
    auto& editor = rig.Open();
    editor.addToDesktop (0);
    editor.setTopLeftPosition (0, 0);
    editor.setVisible (true);
    // The mouse away from the window, so that the slow-down applies below.
    juce::Desktop::setMousePosition ({ 2500, 1550 });
    filigree::test::Pump (100);

    // Time starts at 1000000 and each OnFrame call below advances it by 1 ms, so run(1000) covers
    // one simulated second.
    int64_t now = 1000000;
    editor.clock = [&now] { return now; };
    editor.lastFrameMs = 0;
    std::map<std::string, std::vector<int64_t>> asked;
    for (auto& [name, screen] : editor.screens)
    {
        screen->lastPaintMs = 0;
        // Each screen's update records the time it was asked and reports true.
        screen->onUpdate = [&asked, &now, n = name] (bool) {
            asked[n].push_back (now);
            return true;
        };
    }
    const auto run = [&] (int ms) {
        asked.clear();
        for (int n = 0; n < ms; ++n, ++now)
        {
            editor.OnFrame (60, 0.0);
            for (auto& [name, screen] : editor.screens)
                screen->lastPaintMs = 0; // the repaint is not painted in between here
        }
    };
    // Collects the distinct differences between successive requests, so a one-value set means the
    // screen was asked at a steady interval.
    const auto gaps = [&] (const std::string& name) {
        std::set<int64_t> out;
        const auto& t = asked[name];
        for (size_t k = 1; k < t.size(); ++k)
            out.insert (t[k] - t[k - 1]);
        return out;
    };

    run (1000);
    // At 60 frames per second a frame is 16 ms, and the ensemble and reverb screens are asked on
    // every one.
    EXPECT_EQ (gaps ("ensemble.s"), (std::set<int64_t> { 16 }));
    EXPECT_EQ (gaps ("reverb.s"), (std::set<int64_t> { 16 }));
    EXPECT_EQ (gaps ("phaser.s"), (std::set<int64_t> { 48 })); // 33 ms, at 16-ms frames

    // Three editors open, the mouse elsewhere: 60 x 0.9 gives 18 ms, so every second frame.
    EditorRig second, third;
    second.Open();
    third.Open();
    // ASSERT, because the slower frame interval checked next applies only with three editors open.
    ASSERT_EQ (stillwater::open_editor_count.load(), 3);
    run (1000);
    EXPECT_EQ (gaps ("ensemble.s"), (std::set<int64_t> { 32 }));

    // Hidden: nothing steps.
    editor.setVisible (false);
    run (200);
    EXPECT_TRUE (asked.empty());
}
