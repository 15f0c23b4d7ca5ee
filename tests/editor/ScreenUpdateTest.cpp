// When the screens' update functions report a change, and that the paint
// functions draw from the cache alone.
#include "editor/product/ScreenGraphics.h"
#include "support/ScreenRig.h"

#include <gtest/gtest.h>

using filigree::test::Render;
using filigree::test::SameImage;
using filigree::test::ScreenRig;

namespace
{
// One row per screen: its name in ScreenGraphics, a 0..100 parameter it shows, and a switch
// parameter it reacts to.
struct screen_case_t
{
    const char* screen;
    const char* floatParam; // a 0..100 parameter the screen shows
    const char* switchParam;
};
constexpr screen_case_t kScreens[] = {
    { "ensemble.s", "chorus.tone", "chorus.invertedmono" },
    { "phaser.s", "phaser.width", "phaser.overdrive" },
    { "reverb.s", "reverb.size", "reverb.percmode" },
};

// Calls the screen's update with the rig's graphics state and processor, and returns whether that
// update reported a change.
bool Update (ScreenRig& rig, const char* screen, bool hovered = false)
{
    return stillwater::ScreenGraphics.at (screen).update (&rig.G(), rig.p.get(), hovered);
}
} // namespace

TEST (ScreenUpdate, FirstUpdateAfterConstructionAndAfterEachNewEditorReportsAChange)
{
    ScreenRig rig;
    // Every parameter a screen reads at 0, so no real value differs from the caches' zeros.
    for (const char* id : { "zoomer.speed", "phaser.speed", "phaser.depth", "voice.vowel", "voice.tone", "chorus.halo",
                            "chorus.tone", "reverb.size", "reverb.shape", "reverb.tone" })
        rig.Set (id, 0.0f);

    for (const auto& s : kScreens)
    {
        // The caches start with their mixes at -1 (see TableRatesAndNewEditorReset), so the first
        // update differs even though every value it reads is 0; the second finds nothing new.
        EXPECT_TRUE (Update (rig, s.screen)) << s.screen;
        EXPECT_FALSE (Update (rig, s.screen)) << s.screen;
    }
    // ResetForEditor sets the caches back to their starting values, so each screen again reports a
    // change once.
    rig.G().ResetForEditor();
    for (const auto& s : kScreens)
    {
        EXPECT_TRUE (Update (rig, s.screen)) << s.screen;
        EXPECT_FALSE (Update (rig, s.screen)) << s.screen;
    }
}

TEST (ScreenUpdate, SmallMovesHoverAndSwitches)
{
    ScreenRig rig;
    rig.Set ("phaser.mix", 50.0f); // the phaser screen compares its values only while its zoomer is off
    for (const auto& s : kScreens)
    {
        SCOPED_TRACE (s.screen);
        rig.Set (s.floatParam, 40.0f);
        // The first update takes in the new value, and the assert makes sure the screen has then
        // settled.
        Update (rig, s.screen);
        ASSERT_FALSE (Update (rig, s.screen));

        rig.Set (s.floatParam, 40.0005f); // 0.000005 after scaling
        EXPECT_FALSE (Update (rig, s.screen));
        // 40.002 moves the scaled value by 0.00002, which counts as a change, while the 0.000005
        // move above does not.
        rig.Set (s.floatParam, 40.002f);
        EXPECT_TRUE (Update (rig, s.screen));
        EXPECT_FALSE (Update (rig, s.screen));

        // Hovering counts as a change once when it starts and once when it ends.
        EXPECT_TRUE (Update (rig, s.screen, true));
        EXPECT_FALSE (Update (rig, s.screen, true));
        EXPECT_TRUE (Update (rig, s.screen, false));

        rig.Set (s.switchParam, 1.0f);
        EXPECT_TRUE (Update (rig, s.screen));
        EXPECT_FALSE (Update (rig, s.screen));
        rig.Set (s.switchParam, 0.0f);
        EXPECT_TRUE (Update (rig, s.screen));
    }
}

TEST (ScreenUpdate, EnsembleSeesErrorsAndBypass)
{
    ScreenRig rig;
    Update (rig, "ensemble.s");
    // The ensemble screen copies the processor's error code into its cache; clearing the code
    // again is reported as a change too.
    rig.p->errors.code.store (6);
    EXPECT_TRUE (Update (rig, "ensemble.s"));
    EXPECT_EQ (rig.G().ensemble.errorCode, 6);
    EXPECT_FALSE (Update (rig, "ensemble.s"));
    rig.p->errors.code.store (0);
    EXPECT_TRUE (Update (rig, "ensemble.s"));

    rig.Set ("bypass", 1.0f);
    EXPECT_TRUE (Update (rig, "ensemble.s"));
    EXPECT_TRUE (rig.G().ensemble.bypassed);
    EXPECT_FALSE (Update (rig, "ensemble.s"));
}

TEST (ScreenUpdate, PhaserComparesOnlyTheMovingPartsWhileTheZoomerIsOff)
{
    ScreenRig rig;
    rig.Set ("phaser.mix", 50.0f);
    Update (rig, "phaser.s");
    ASSERT_FALSE (Update (rig, "phaser.s"));

    // The dials' values and the reduced-movement flag alone are no change...
    for (size_t k = 2; k < 6; ++k)
        rig.p->phaserDisplay[k].store (0.3f + 0.1f * (float) k);
    rig.p->settings.gfx_reduce.store (true);
    EXPECT_FALSE (Update (rig, "phaser.s"));
    EXPECT_FLOAT_EQ (rig.G().phaser.display[2], 0.0f);
    EXPECT_FALSE (rig.G().phaser.reducedMovement);

    // ... but they are stored with the next change of the modulation.
    rig.p->phaserDisplay[1].store (0.5f);
    EXPECT_TRUE (Update (rig, "phaser.s"));
    EXPECT_FLOAT_EQ (rig.G().phaser.display[1], 0.5f);
    EXPECT_FLOAT_EQ (rig.G().phaser.display[5], 0.8f);
    EXPECT_TRUE (rig.G().phaser.reducedMovement);

    // With the phaser off the display values read as zeros.
    rig.Set ("phaser.mix", 0.0f);
    // Turning the phaser's mix to 0 is itself a change, and the stored display values then read as
    // 0.
    EXPECT_TRUE (Update (rig, "phaser.s"));
    EXPECT_FLOAT_EQ (rig.G().phaser.display[1], 0.0f);

    // While the zoomer runs the particles move: every update is a change.
    rig.Set ("zoomer.mix", 30.0f);
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE (Update (rig, "phaser.s"));
}

TEST (ScreenUpdate, ConstPaintersDrawFromTheCacheAlone)
{
    ScreenRig rig;
    rig.Set ("chorus.mix", 80.0f);
    rig.Set ("voice.mix", 60.0f);
    rig.Set ("reverb.mix", 70.0f);
    for (const char* screen : { "ensemble.s", "reverb.s" })
    {
        SCOPED_TRACE (screen);
        const auto& gfx = stillwater::ScreenGraphics.at (screen);
        // A first update fills the cache from the mixes set above, so the render before the
        // changes has something to show.
        gfx.update (&rig.G(), rig.p.get(), false);
        const auto paint = [&] (juce::Graphics& g, const juce::Rectangle<int>& a) { gfx.paint (&rig.G(), g, a, false); };
        const auto before = Render (paint);
        rig.Set ("chorus.halo", 6.0f);
        rig.Set ("reverb.size", 5.0f);
        rig.Set ("chorus.mix", 10.0f);
        rig.Set ("reverb.mix", 10.0f);
        // The parameters have moved but the cache has not, so the paint output must be identical.
        EXPECT_TRUE (SameImage (before, Render (paint)));
        gfx.update (&rig.G(), rig.p.get(), false);
        EXPECT_FALSE (SameImage (before, Render (paint)));
        // Sets the values to differ from the 6, 5, 10 and 10 set above, so the next screen's
        // update again sees a change.
        rig.Set ("chorus.halo", 0.25f);
        rig.Set ("reverb.size", 70.0f);
        rig.Set ("chorus.mix", 80.0f);
        rig.Set ("reverb.mix", 70.0f);
    }
}

TEST (ScreenUpdate, TableRatesAndNewEditorReset)
{
    // The ensemble and reverb screens are listed at 60 and the phaser at 30.
    EXPECT_FLOAT_EQ (stillwater::ScreenGraphics.at ("ensemble.s").rate, 60.0f);
    EXPECT_FLOAT_EQ (stillwater::ScreenGraphics.at ("reverb.s").rate, 60.0f);
    EXPECT_FLOAT_EQ (stillwater::ScreenGraphics.at ("phaser.s").rate, 30.0f);

    ScreenRig rig;
    auto& g = rig.G();
    // The random state starts at 0; ResetForEditor keeps whatever the state has advanced to, but
    // clears the particles and puts the caches back to -1.
    EXPECT_EQ (g.randomState, 0u);
    EXPECT_FLOAT_EQ (g.ensemble.voiceMix, -1.0f);
    EXPECT_FLOAT_EQ (g.reverb.mix, -1.0f);
    EXPECT_FLOAT_EQ (g.phaser.phaserMix, -1.0f);
    g.NextRandom();
    const auto state = g.randomState;
    g.particles[3].active = true;
    g.particles[3].x = 5.0f;
    g.ResetForEditor();
    EXPECT_EQ (g.randomState, state);
    EXPECT_FALSE (g.particles[3].active);
    EXPECT_FLOAT_EQ (g.particles[3].x, 0.0f);
    EXPECT_FLOAT_EQ (g.ensemble.chorusMix, -1.0f);
    EXPECT_FLOAT_EQ (g.reverb.mix, -1.0f);
    EXPECT_FLOAT_EQ (g.phaser.zoomerMix, -1.0f);
}
