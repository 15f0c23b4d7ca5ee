// The left screen: circles, rings and dials from the cache, the zoomer's
// particles, and the 48-bit generator behind them.
#include "editor/product/PhaserScreen.h"
#include "support/ScreenRig.h"

#include <gtest/gtest.h>

using namespace filigree;
using filigree::test::PixelsOtherThan;
using filigree::test::Render;

namespace
{
const juce::Rectangle<int> kArea { 0, 0, 384, 288 };

phaser_cache_t Cache (float phaserMix, float width, float zoomerMix = 0.0f)
{
    phaser_cache_t c;
    c.phaserMix = phaserMix;
    c.width = width;
    c.zoomerMix = zoomerMix;
    return c;
}

int ActiveParticles (const ScreenDrawings& g)
{
    int n = 0;
    for (const auto& q : g.particles)
        n += q.active;
    return n;
}

// The state whose next draw has all 32 bits set: the draw that must be capped below 1.
uint64_t StateBeforeAllOnes()
{
    constexpr uint64_t mask = (uint64_t (1) << 48) - 1;
    const uint64_t a = 0x5DEECE66DULL;
    uint64_t inverse = a; // Newton's iteration for the inverse of an odd number modulo 2^64
    for (int n = 0; n < 6; ++n)
        inverse *= 2 - a * inverse;
    const uint64_t target = (uint64_t (0xffffffffu) << 16) | 0x1234;
    return ((target - 11) * inverse) & mask;
}
} // namespace

TEST (PhaserScreen, CircleGeometry)
{
    struct case_t
    {
        float phaserMix, width;
        float leftCentre, rightCentre, L;
    };
    const float W = 384.0f;
    const float l0 = W / 1.9f, l1 = 0.899999976f * W / 1.9f;
    const case_t cases[] = {
        { 1.0f, 1.0f, 128.0f, 256.0f, l1 },
        { 1.0f, 0.0f, 192.0f - 0.2f * l0, 192.0f + 0.2f * l0, l0 },
        { 0.0f, 0.0f, 192.0f - 0.2f * W / 64.0f, 192.0f + 0.2f * W / 64.0f, W / 64.0f },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.phaserMix << " " << k.width);
        const auto p = LayOutPhaser (Cache (k.phaserMix, k.width), kArea, false);
        EXPECT_NEAR (p.L, k.L, 1e-3f);
        EXPECT_NEAR (p.boxes[0].getCentreX(), k.leftCentre, 1e-3f);
        EXPECT_NEAR (p.boxes[1].getCentreX(), k.rightCentre, 1e-3f);
        EXPECT_NEAR (p.boxes[0].getCentreY(), 288.0f / 1.86f, 1e-3f);
    }

    // Ring diameters follow the modulation: L (0.02 + d^2).
    auto c = Cache (1.0f, 0.5f);
    c.display[0] = 0.98f;
    c.display[1] = 0.01f;
    const auto p = LayOutPhaser (c, kArea, false);
    EXPECT_NEAR (p.rings[0].getWidth(), 0.9804f * p.L, 1e-3f);
    EXPECT_NEAR (p.rings[1].getWidth(), 0.0201f * p.L, 1e-3f);
    EXPECT_NEAR (p.rings[0].getCentreX(), p.boxes[0].getCentreX(), 1e-3f);

    // Side dials: a quarter turn points the hand to three o'clock.
    c.display[4] = 0.25f;
    const auto d = LayOutPhaser (c, kArea, false).dials[0];
    const float R = 0.075f * 288.0f;
    EXPECT_NEAR (d.centre.x, 2.0f * R, 1e-3f);
    EXPECT_NEAR (d.longEnd.x - d.centre.x, R - 1.0f, 1e-3f);
    EXPECT_NEAR (d.longEnd.y, d.centre.y, 1e-3f);
}

TEST (PhaserScreen, RingsAndFillsOverSpeedAndReducedMovement)
{
    auto c = Cache (1.0f, 0.5f);
    c.display[0] = 0.9f;
    c.speed = 0.4f;
    auto p = LayOutPhaser (c, kArea, false);
    EXPECT_TRUE (p.ringsOn);
    EXPECT_NEAR (p.ringOpacity, 0.5f, 1e-6f);

    c.speed = 0.8f;
    EXPECT_FALSE (LayOutPhaser (c, kArea, false).ringsOn);
    c.speed = 0.2f;
    c.reducedMovement = true;
    p = LayOutPhaser (c, kArea, false);
    EXPECT_FALSE (p.ringsOn);
    // Fill brightness 0.5 in reduced mode: both circles alike.
    EXPECT_EQ (p.fills[0].getARGB(), p.fills[1].getARGB());
    EXPECT_EQ (p.fills[0].getAlpha(), 0x26);
}

TEST (PhaserScreen, OnlyBackgroundAndSwitchWhileBothUnitsAreOff)
{
    ScreenDrawings g;
    g.phaser = Cache (0.0f, 0.0f);
    const auto idle = Render ([&] (juce::Graphics& gr, const juce::Rectangle<int>& a) { g.PaintPhaser (gr, a, false); });
    EXPECT_EQ (PixelsOtherThan (idle, { 0, 0, 384, 240 }, juce::Colour (0xff101010)), 0);
    EXPECT_GT (PixelsOtherThan (idle, { 0, 240, 384, 48 }, juce::Colour (0xff101010)), 100);

    // Hovered: circles and dials are drawn but leave the picture as it was
    // (fills equal the background, hands at opacity 0); only the caption shows.
    const auto hovered = Render ([&] (juce::Graphics& gr, const juce::Rectangle<int>& a) { g.PaintPhaser (gr, a, true); });
    EXPECT_EQ (PixelsOtherThan (hovered, { 0, 0, 384, 120 }, juce::Colour (0xff202020)), 0);
}

TEST (PhaserScreen, ParticlesAreBornAtMostOnceAPaintAndLeaveAtTheEdges)
{
    ScreenDrawings g;
    g.phaser = Cache (0.0f, 0.0f, 1.0f);
    g.phaser.zoomerSpeed = 0.5f;
    const float W = 384.0f, cx = 192.0f, cy = 288.0f / 1.86f;

    int births = 0, chances = 0;
    for (int n = 0; n < 4000; ++n)
    {
        chances += ActiveParticles (g) < 16;
        std::array<bool, 16> before {};
        for (size_t k = 0; k < 16; ++k)
            before[k] = g.particles[k].active;
        const auto stateBefore = g.randomState;
        g.StepParticles (W, cx, cy);
        int born = 0;
        for (size_t k = 0; k < 16; ++k)
            born += ! before[k] && g.particles[k].active;
        // A newborn may be freed at once, so count births by the draws taken: 1 or 4.
        uint64_t s = stateBefore;
        int draws = 0;
        while (s != g.randomState && draws < 5)
        {
            s = (s * 0x5DEECE66DULL + 11) & ((uint64_t (1) << 48) - 1);
            ++draws;
        }
        ASSERT_TRUE (draws == 1 || draws == 4) << draws;
        ASSERT_LE (born, 1);
        births += draws == 4;
        for (const auto& q : g.particles)
            if (q.active)
            {
                ASSERT_GE (q.x, 0.0f);
                ASSERT_LT (q.x, W);
                ASSERT_GE (q.y, 0.0f);
                ASSERT_LT (q.y, 2.0f * cy);
            }
    }
    EXPECT_NEAR ((double) births / chances, 0.4, 0.03);
    EXPECT_GT (chances, 500);

    // All sixteen records live: nobody is born.
    for (auto& q : g.particles)
        q = { cx, cy, 0.0f, 0.0f, 0.0f, 0.0f, true };
    g.StepParticles (W, cx, cy);
    EXPECT_EQ (ActiveParticles (g), 16);

    // A newborn outside the picture (a picture too small to hold it) is freed in its first paint.
    g.particles = {};
    g.phaser.zoomerMix = 3.0f; // always born
    g.StepParticles (4.0f, 2.0f, 0.0f);
    EXPECT_EQ (ActiveParticles (g), 0);
}

TEST (PhaserScreen, ReducedMovementDrawsNoParticles)
{
    ScreenDrawings g;
    g.phaser = Cache (0.0f, 0.0f, 1.0f);
    g.phaser.reducedMovement = true;
    for (int n = 0; n < 50; ++n)
        Render ([&] (juce::Graphics& gr, const juce::Rectangle<int>& a) { g.PaintPhaser (gr, a, false); });
    EXPECT_EQ (ActiveParticles (g), 0);
    EXPECT_EQ (g.randomState, 0u);

    g.phaser.reducedMovement = false;
    for (int n = 0; n < 50; ++n)
        Render ([&] (juce::Graphics& gr, const juce::Rectangle<int>& a) { g.PaintPhaser (gr, a, false); });
    EXPECT_GT (ActiveParticles (g), 0);
}

TEST (PhaserScreen, GeneratorStaysBelowOne)
{
    ScreenDrawings g;
    g.randomState = StateBeforeAllOnes();
    EXPECT_FLOAT_EQ (g.NextRandom(), 0.99999988f);
    EXPECT_EQ (g.randomState >> 16, 0xffffffffu);

    g.randomState = 0;
    float lo = 1.0f, hi = 0.0f;
    for (int n = 0; n < 10000; ++n)
    {
        const float u = g.NextRandom();
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
        lo = std::min (lo, u);
        hi = std::max (hi, u);
        ASSERT_EQ (g.randomState >> 48, 0u);
    }
    EXPECT_LT (lo, 0.01f);
    EXPECT_GT (hi, 0.99f);
}
