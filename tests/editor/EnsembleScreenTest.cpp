// The centre screen: model choice, voice placement, squares, texts, and the
// error panel and bypass caption that replace the picture.
#include "editor/product/EnsembleScreen.h"
#include "editor/product/ScreenDrawing.h"
#include "engine/dsp/EnsembleModels.h"
#include "framework/Errors.h"
#include "support/ScreenRig.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace filigree;
using filigree::test::PixelsOtherThan;
using filigree::test::Render;

namespace
{
const juce::Rectangle<int> kArea { 0, 0, 384, 288 };

ensemble_cache_t Cache (float halo, float chorusMix)
{
    ensemble_cache_t c;
    c.voiceMix = 0.0f;
    c.halo = halo;
    c.chorusMix = chorusMix;
    return c;
}

std::vector<std::string> Texts (const ensemble_picture_t& p)
{
    std::vector<std::string> out;
    for (size_t n = 0; n < p.textCount; ++n)
        out.push_back (p.texts[n].text);
    return out;
}
} // namespace

TEST (EnsembleScreen, HaloPicksTheModelsAndTexts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct case_t
    {
        float halo;
        int i;
        float f;
        std::vector<std::string> texts; // in drawing order, at chorus mix 1
    };
    const case_t cases[] = {
        { 3.0f, 3, 0.0f, { "1974-S", "home" } },
        { 3.5f, 3, 0.5f, { "1979-Y", "1974-S", "flat", "home" } }, // equal weights: model 4 first, 3 last
        { 3.6f, 3, 0.6f, { "1974-S", "1979-Y", "home", "flat" } },
        { 3.75f, 3, 0.75f, { "1979-Y", "flat" } }, // model 3 at weight 0.075: left out
        { 8.0f, 7, 1.0f, { "1982-C", "glaze" } },
        { 0.45f, 0, 0.45f, { "1978-B", "1978-A", "spin", "drift" } },
        // Out of range or not finite: clamped first.
        { 12.0f, 7, 1.0f, { "1982-C", "glaze" } },
        { -3.0f, 0, 0.0f, { "1978-A", "drift" } },
        { nan, 0, 0.0f, { "1978-A", "drift" } },
        { inf, 7, 1.0f, { "1982-C", "glaze" } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.halo);
        const auto p = LayOutEnsemble (Cache (k.halo, 1.0f), kArea, false);
        EXPECT_EQ (p.model, k.i);
        EXPECT_FLOAT_EQ (p.f, k.f);
        EXPECT_EQ (Texts (p), k.texts);
    }

    const auto half = LayOutEnsemble (Cache (3.5f, 1.0f), kArea, false);
    for (size_t n = 0; n < half.textCount; ++n)
        EXPECT_NEAR (half.texts[n].alpha, 0.5f, 1e-6f);
    // Texts fade with the chorus mix and vanish at 0.1 and below.
    EXPECT_FLOAT_EQ (LayOutEnsemble (Cache (3.0f, 0.6f), kArea, false).texts[0].alpha, 0.6f);
    EXPECT_EQ (LayOutEnsemble (Cache (3.0f, 0.1f), kArea, false).textCount, 0u);
    EXPECT_EQ (LayOutEnsemble (Cache (3.0f, 0.0f), kArea, false).textCount, 0u);
}

TEST (EnsembleScreen, VoicesStandAtTheModelPointsAtFullChorusMix)
{
    const auto& table = stillwater::GetEnsembleModelTable();
    for (int model : { 0, 3, 5, 8 })
    {
        SCOPED_TRACE (model);
        const auto p = LayOutEnsemble (Cache ((float) model, 1.0f), kArea, false);
        const auto& pts = table.display.at ((uint32_t) model).points;
        for (size_t n = 0; n < 4; ++n)
        {
            const float px = p.r0.getX() + (pts[4 * n] + 1.0f) / 2.0f * p.r0.getWidth();
            const float py = p.r0.getY() + (pts[4 * n + 1] + 1.0f) / 2.0f * p.r0.getHeight();
            EXPECT_NEAR (p.outer[n].box.getCentreX(), px, 1e-3f);
            EXPECT_NEAR (p.outer[n].box.getCentreY(), py, 1e-3f);
            EXPECT_NEAR (p.outer[n].box.getWidth(), 2.0f + (p.u * (1.0f + pts[4 * n + 2]) - 2.0f), 1e-3f);
        }
    }

    // Geometry of the 384 x 288 screen: u = 264.96 / 6.4, R0 rounded to whole pixels.
    const auto p = LayOutEnsemble (Cache (0.0f, 1.0f), kArea, false);
    EXPECT_NEAR (p.u, 41.4f, 1e-3f);
    EXPECT_EQ (p.r0, juce::Rectangle<float> (50.0f, 73.0f, 285.0f, 166.0f));
    EXPECT_NEAR (p.ref.y, 23.04f + 132.48f + 0.81f * 41.4f, 1e-3f);

    // At chorus mix 0 the voices sit three quarters of the way out from the centre, as 2-pixel dots.
    const auto q = LayOutEnsemble (Cache (0.0f, 0.0f), kArea, false);
    const auto O = q.r0.getCentre();
    const juce::Point<float> P0 (q.r0.getX() + 0.1f * q.r0.getWidth(), q.r0.getY() + 0.1f * q.r0.getHeight());
    EXPECT_NEAR (q.outer[0].box.getCentreX(), O.x + 0.75f * (P0.x - O.x), 1e-3f);
    EXPECT_NEAR (q.outer[0].box.getCentreY(), O.y + 0.75f * (P0.y - O.y), 1e-3f);
    EXPECT_FLOAT_EQ (q.outer[0].box.getWidth(), 2.0f);
}

TEST (EnsembleScreen, CirclesFadeNearTheLabelLine)
{
    // Model 7's voices lie on the middle line (y = 0), below the label line's reference.
    const auto p = LayOutEnsemble (Cache (7.0f, 1.0f), kArea, false);
    for (size_t n = 0; n < 4; ++n)
    {
        const auto c = p.outer[n].box.getCentre();
        const float expected = c.y < p.ref.y ? 1.0f
                                             : juce::jlimit (0.0f, 1.0f, 0.22f * c.getDistanceFrom (p.ref) / p.u + 0.12f);
        EXPECT_NEAR (p.outer[n].opacity, expected, 1e-5f);
    }
    // Model 0's upper voices stand above it: full opacity.
    const auto top = LayOutEnsemble (Cache (0.0f, 1.0f), kArea, false);
    EXPECT_FLOAT_EQ (top.outer[0].opacity, 1.0f);
    EXPECT_FLOAT_EQ (top.outer[2].opacity, 1.0f);
    EXPECT_LT (top.outer[1].opacity, 1.0f);
}

TEST (EnsembleScreen, VoiceSquaresFollowVowelToneAndMixes)
{
    auto c = Cache (0.0f, 0.0f);
    c.voiceMix = 0.5f;
    const auto p = LayOutEnsemble (c, kArea, false);
    ASSERT_TRUE (p.squaresOn);
    const float sides[] = { 161.28f, 172.8f, 195.84f, 184.32f };
    for (size_t n = 0; n < 4; ++n)
    {
        EXPECT_NEAR (p.squares[n].getWidth(), sides[n], 1e-3f);
        EXPECT_NEAR (p.squares[n].getCentreX(), 192.0f, 1e-3f);
        EXPECT_NEAR (p.squares[n].getCentreY(), 23.04f + 38.4f + 0.5f * (264.96f - 76.8f), 1e-3f);
    }
    EXPECT_NEAR (p.cornerFactor, 0.36f, 1e-6f);
    EXPECT_EQ (p.aC, 255);
    EXPECT_FLOAT_EQ (p.squareOpacity, 0.5f);

    c.chorusMix = 1.0f;
    const auto full = LayOutEnsemble (c, kArea, false);
    EXPECT_EQ (full.aC, 64);
    EXPECT_FLOAT_EQ (full.squareOpacity, 0.5f * 64.0f / 255.0f);

    c.voiceMix = 0.0f;
    EXPECT_FALSE (LayOutEnsemble (c, kArea, false).squaresOn);

    // The vowel's cubics at the top of the range; tone shrinks the squares and sharpens the corners.
    c.voiceMix = 1.0f;
    c.vowel = 1.0f;
    c.voiceTone = 1.0f;
    const auto bright = LayOutEnsemble (c, kArea, false);
    EXPECT_NEAR (bright.squares[0].getWidth(), (0.629999936f - 1.2249999f + 0.725000024f + 0.419999987f) * 0.95f * 384.0f, 1e-3f);
    EXPECT_NEAR (bright.cornerFactor, 0.04f, 1e-6f);
}

TEST (EnsembleScreen, ErrorPanelAndBypassCaption)
{
    struct case_t
    {
        int32_t code;
        std::string message;
    };
    const case_t cases[] = {
        { 1, "Unsupported IO configuration" }, { 3, "Reinstall - can't find image" },
        { 6, "Output exceeds +24dBfs" },       { 7, "unhandled error" },
        { -1, "unhandled error" },
    };
    for (const auto& k : cases)
    {
        const auto text = juce::StringArray::fromLines (ErrorPanelText (k.code));
        ASSERT_EQ (text.size(), 7) << k.code;
        EXPECT_EQ (text[0], "muting due to:");
        EXPECT_EQ (text[1].toStdString(), k.message) << k.code;
        EXPECT_TRUE (text[6].startsWith ("contact "));
    }

    filigree::ScreenDrawings g;
    g.ensemble = Cache (2.0f, 1.0f);
    g.ensemble.voiceMix = 1.0f;
    const auto paint = [&g] (bool hovered) {
        return Render ([&] (juce::Graphics& gr, const juce::Rectangle<int>& a) { g.PaintEnsemble (gr, a, hovered); });
    };
    const auto sw = stillwater::ModeSwitchGeometry (stillwater::ModeSwitchArea (kArea));
    const auto switchBox = sw.first.toNearestInt().reduced (3);

    // Error pending (even with bypass on, even hovered): red panel, no caption band, no switch.
    g.ensemble.errorCode = 6;
    g.ensemble.bypassed = true;
    const auto error = paint (true);
    EXPECT_EQ (error.getPixelAt (2, 2).getARGB(), 0xffff0000u);
    EXPECT_EQ (error.getPixelAt (2, 140).getARGB(), 0xffff0000u);
    // The panel's text is white over red: every pixel keeps full red, none of the switch's greys.
    for (int y = switchBox.getY(); y < switchBox.getBottom(); ++y)
        for (int x = switchBox.getX(); x < switchBox.getRight(); ++x)
            ASSERT_EQ (error.getPixelAt (x, y).getRed(), 255) << x << "," << y;

    // Bypass alone: the dark background and the caption band, nothing else.
    g.ensemble.errorCode = 0;
    const auto bypass = paint (false);
    EXPECT_EQ (PixelsOtherThan (bypass, { 0, 0, 384, 120 }, juce::Colour (0xff101010)), 0);
    EXPECT_EQ (PixelsOtherThan (bypass, switchBox, juce::Colour (0xff101010)), 0);
    EXPECT_GT (PixelsOtherThan (bypass, { 0, 130, 384, 50 }, juce::Colour (0xff101010)), 50);

    // Neither: the picture and the switch.
    g.ensemble.bypassed = false;
    const auto normal = paint (false);
    EXPECT_EQ (normal.getPixelAt (sw.first.toNearestInt().getX() + 3, sw.first.toNearestInt().getY() + 3).getARGB(), 0xffd0d0d0u);
    EXPECT_GT (PixelsOtherThan (normal, { 0, 0, 384, 240 }, juce::Colour (0xff101010)), 500);
}
