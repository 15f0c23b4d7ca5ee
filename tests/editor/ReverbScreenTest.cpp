// The right screen: room size, marks, echoes and sparkle squares.
#include "editor/product/ReverbScreen.h"
#include "support/ScreenRig.h"

#include <gtest/gtest.h>

using namespace filigree;
using filigree::test::PixelsOtherThan;
using filigree::test::Render;

namespace
{
// One screen-sized area at the origin, so positions in a layout are relative to the screen's own
// corner.
const juce::Rectangle<int> kArea { 0, 0, 384, 288 };

// Builds a cache with only these five fields set; every other field keeps the value it is
// default-initialised to.
reverb_cache_t Cache (float mix, float size, float shape, bool percussive = false, float sparkle = 0.0f)
{
    reverb_cache_t c;
    c.mix = mix;
    c.size = size;
    c.shape = shape;
    c.percussive = percussive;
    c.sparkle = sparkle;
    return c;
}
} // namespace

TEST (ReverbScreen, RoomBrightnessOverTheMix)
{
    // Brightness climbs from 0.02 at zero mix to 0.7 at a third, then rises 0.05 for each sixth up
    // to 0.8 at two thirds, and reaches 1 at full mix.
    const std::pair<float, float> cases[] = { { 0.0f, 0.02f }, { 1.0f / 3.0f, 0.7f }, { 0.5f, 0.75f },
                                               { 2.0f / 3.0f, 0.8f }, { 1.0f, 1.0f } };
    for (const auto& [mix, k] : cases)
        EXPECT_NEAR (RoomBrightness (mix), k, 1e-6f) << mix;

    EXPECT_EQ (LayOutReverb (Cache (1.0f, 0.5f, 0.4f), kArea, false).room.getARGB(), 0xffcfdfffu);
    // At the same full mix, percussive mode gives a different room colour from normal mode.
    EXPECT_EQ (LayOutReverb (Cache (1.0f, 0.5f, 0.4f, true), kArea, false).room.getARGB(), 0xffbfe5cfu);
}

TEST (ReverbScreen, MarksMainSquareAndEchoesBySize)
{
    struct case_t
    {
        float mix, size, shape;
        bool percussive;
        bool marks;
        float fade, mainOpacity;
        size_t echoes;
    };
    // Marks show only outside percussive mode and only for sizes up to 0.15 (0.16 turns them off).
    // Small sizes fade the marks and the main square: size 0.1 gives 2/3, and size 0.05 at mix
    // 0.05 gives a fade of 0.5 and an opacity of 1/3. Two echoes appear only for a large, soft
    // (shape 0), non-percussive room.
    const case_t cases[] = {
        { 0.5f, 0.1f, 0.0f, false, true, 2.0f / 3.0f, 2.0f / 3.0f, 0 },
        { 0.05f, 0.05f, 0.0f, false, true, 0.5f, 1.0f / 3.0f, 0 },
        { 0.5f, 0.15f, 0.0f, false, true, 0.0f, 1.0f, 0 },
        { 0.5f, 0.16f, 0.0f, false, false, 0.0f, 1.0f, 0 },
        { 0.5f, 0.1f, 0.0f, true, false, 0.0f, 1.0f, 0 },
        { 0.5f, 1.0f, 0.0f, true, false, 0.0f, 1.0f, 0 },
        { 0.5f, 1.0f, 0.0f, false, false, 0.0f, 1.0f, 2 },
        { 0.5f, 1.0f, 0.8f, false, false, 0.0f, 1.0f, 0 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.mix << " " << k.size << " " << k.shape << " " << k.percussive);
        const auto p = LayOutReverb (Cache (k.mix, k.size, k.shape, k.percussive), kArea, false);
        EXPECT_EQ (p.marksOn, k.marks);
        // The fade is only checked where marks are on.
        if (k.marks)
        {
            EXPECT_NEAR (p.fade, k.fade, 1e-5f);
        }
        EXPECT_NEAR (p.squares[0].opacity, k.mainOpacity, 1e-5f);
        EXPECT_EQ (p.echoCount, k.echoes);
    }

    // Percussion mode sizes the room by half the size.
    const float W = 384.0f;
    // With W = 384 the percussive room is 106.67 + (219.43 - 106.67) * 0.5, about 163.05: halfway
    // along the size range, as size 0.5 would give in normal mode.
    EXPECT_NEAR (LayOutReverb (Cache (0.5f, 1.0f, 0.0f, true), kArea, false).D, W / 3.6f + (W / 1.75f - W / 3.6f) * 0.5f, 1e-3f);
    EXPECT_NEAR (LayOutReverb (Cache (0.5f, 1.0f, 0.0f), kArea, false).D, W / 1.75f, 1e-3f);
}

TEST (ReverbScreen, LargeSoftRoomGrowsCircularEchoes)
{
    const auto p = LayOutReverb (Cache (0.5f, 1.0f, 0.0f), kArea, false);
    // One main square and two echoes.
    ASSERT_EQ (p.squareCount, 3u);
    const auto& main = p.squares[0];
    EXPECT_NEAR (main.box.getCentreX(), 192.0f, 1e-3f);
    // The main square is centred across the area and at 288 / 1.86, about 154.84, down from the
    // top.
    EXPECT_NEAR (main.box.getCentreY(), 288.0f / 1.86f, 1e-3f);
    // The echoes are listed outer first: 1.8 times the main side at opacity 0.25, then 1.4 times
    // at opacity 0.5; corners of half the side make every square a circle.
    const float ratios[] = { 1.0f, 1.8f, 1.4f };
    const float opacities[] = { 1.0f, 0.25f, 0.5f };
    for (size_t n = 0; n < 3; ++n)
    {
        EXPECT_NEAR (p.squares[n].box.getWidth(), ratios[n] * main.box.getWidth(), 1e-3f) << n;
        EXPECT_NEAR (p.squares[n].corner, p.squares[n].box.getWidth() / 2.0f, 1e-3f) << n;
        EXPECT_NEAR (p.squares[n].opacity, opacities[n], 1e-5f) << n;
        EXPECT_NEAR (p.squares[n].box.getCentreX(), main.box.getCentreX(), 1e-3f) << n;
    }
    EXPECT_NEAR (p.thickness, p.inner / 32.0f, 1e-5f);

    // The largest shape: corners a tenth of the side.
    const auto hard = LayOutReverb (Cache (0.5f, 0.5f, 0.8f), kArea, false);
    // Shape 0.8 gives corners a tenth of the side instead of the circle of shape 0.
    EXPECT_NEAR (hard.squares[0].corner, 0.1f * hard.squares[0].box.getWidth(), 1e-4f);
}

TEST (ReverbScreen, SparkleSquares)
{
    struct case_t
    {
        float sparkle, size;
        std::vector<std::pair<float, float>> inner; // side ratio, opacity
    };
    // Full sparkle adds inner squares at 0.6 and 0.2 of the main side, half sparkle adds one at
    // 0.8 with opacity 0.5, and zero sparkle adds none.
    const case_t cases[] = {
        { 1.0f, 0.5f, { { 0.6f, 1.0f }, { 0.2f, 1.0f } } },
        { 0.5f, 0.5f, { { 0.8f, 0.5f } } },
        { 1.0f, 0.075f, { { 0.6f, 0.5f }, { 0.2f, 0.5f } } }, // a small room's alpha carries over
        { 0.0f, 0.5f, {} },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.sparkle);
        const auto p = LayOutReverb (Cache (0.5f, k.size, 0.5f, false, k.sparkle), kArea, false);
        ASSERT_EQ (p.sparkleCount, k.inner.size());
        const auto& main = p.squares[0];
        for (size_t n = 0; n < k.inner.size(); ++n)
        {
            // Sparkle squares sit at the end of the squares array, so they are indexed back from
            // squareCount.
            const auto& s = p.squares[p.squareCount - k.inner.size() + n];
            EXPECT_NEAR (s.box.getWidth(), k.inner[n].first * main.box.getWidth(), 1e-3f);
            EXPECT_NEAR (s.opacity, k.inner[n].second, 1e-5f);
            EXPECT_NEAR (s.box.getCentreX(), main.box.getCentreX(), 1e-3f);
        }
    }
}

TEST (ReverbScreen, MixZeroDrawsOnlyBackgroundAndSwitch)
{
    ScreenDrawings g;
    g.reverb = Cache (0.0f, 1.0f, 0.0f, false, 1.0f);
    const auto off = Render ([&] (juce::Graphics& gr, const juce::Rectangle<int>& a) { g.PaintReverb (gr, a, false); });
    // At zero mix the top 240 rows stay the background colour 0xff101010, even with sparkle at 1;
    // only the bottom 48-row strip, where the switch is, gets drawn.
    EXPECT_EQ (PixelsOtherThan (off, { 0, 0, 384, 240 }, juce::Colour (0xff101010)), 0);
    EXPECT_GT (PixelsOtherThan (off, { 0, 240, 384, 48 }, juce::Colour (0xff101010)), 100);

    // PaintReverb draws from g.reverb, so changing the cached mix alone is enough to bring the
    // room back.
    g.reverb.mix = 1.0f;
    const auto on = Render ([&] (juce::Graphics& gr, const juce::Rectangle<int>& a) { g.PaintReverb (gr, a, false); });
    EXPECT_GT (PixelsOtherThan (on, { 0, 0, 384, 240 }, juce::Colour (0xff101010)), 1000);
}
