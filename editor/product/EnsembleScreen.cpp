/*
 * Turns the ensemble's parameters into the centre screen's picture in two steps. UpdateEnsemble
 * copies the processor's values into the shared cache and reports whether anything moved.
 * PaintEnsemble draws from that cache alone and lays the picture out afresh on each paint through
 * LayOutEnsemble. The chorus halo picks two neighbouring models and a fraction between them; four
 * voices glide along curves through the models' display points, and each voice is drawn as three
 * nested circles. An error code, or else bypass, replaces the whole picture.
 */
#include "editor/product/EnsembleScreen.h"

#include "editor/Fonts.h"
#include "editor/product/ScreenDrawing.h"
#include "engine/FiligreeAudioProcessor.h"
#include "engine/dsp/EnsembleModels.h"

#include <cmath>
#include <fmt/format.h>

namespace filigree
{
namespace
{
using P = FiligreeAudioProcessor;

struct point4_t
{
    float x, y, z, w;
};

// Each model's display points hold four floats per voice (x, y, size weight, opacity weight), so
// voice n starts at offset 4n.
point4_t ModelPoint (int model, int n)
{
    const auto& pts = stillwater::GetEnsembleModelTable().display.at ((uint32_t) model).points;
    const auto k = (size_t) (4 * n);
    return { pts[k], pts[k + 1], pts[k + 2], pts[k + 3] };
}

// Catmull-Rom segment between pi (at f = 0) and pj (at f = 1), with pp and pk as the outer
// neighbours; it passes through both ends with a smooth slope.
float CatmullRom (float pp, float pi, float pj, float pk, float f)
{
    return pi + f * ((pj - pp) / 2.0f + f * ((2.0f * pj + pp) - (5.0f * pi + pk) / 2.0f + f * (3.0f * (pi - pj) - pp + pk) / 2.0f));
}

// Circles above the reference point stay fully visible. Below it, visibility grows with distance:
// 0.12 at the point itself and 1 from 4u away, since 0.22 × 4 + 0.12 = 1.
float Fade (juce::Point<float> c, juce::Point<float> ref, float u)
{
    if (c.y < ref.y)
        return 1.0f;
    return juce::jlimit (0.0f, 1.0f, 0.22f * std::hypot (ref.x - c.x, ref.y - c.y) / u + 0.12f);
}

// Weights of the two models' texts across the fraction.
void TextWeights (float f, float& A, float& B)
{
    // Three linear pieces: A runs 1, 0.9, 0.1, 0 at f = 0, 1/3, 2/3, 1, and B is always 1 − A.
    // Most of the swap happens in the middle third.
    if (f <= 1.0f / 3.0f)
    {
        A = 1.0f - 0.1f * 3.0f * f;
        B = 0.1f * 3.0f * f;
    }
    else if (f <= 2.0f / 3.0f)
    {
        A = 0.1f + 0.8f * (2.0f - 3.0f * f);
        B = 0.9f - 0.8f * (2.0f - 3.0f * f);
    }
    else
    {
        A = 0.1f * (3.0f - 3.0f * f);
        B = 1.0f - 0.1f * (3.0f - 3.0f * f);
    }
}
} // namespace

// Example: 2.75 gives i = 2 and f = 0.75. Exactly 8 is turned into i = 7 and f = 1, so i + 1 never
// passes 8.
void SplitHalo (float halo, int& i, float& f) noexcept
{
    const float h = std::isnan (halo) ? 0.0f : juce::jlimit (0.0f, 8.0f, halo);
    i = (int) h;
    f = h - (float) i;
    if (i >= 8)
    {
        i = 7;
        f = 1.0f;
    }
}

// Each case is a cubic in the vowel in Horner form. Any n outside 1 to 3 uses the last curve.
float VoiceSquareFraction (int n, float v) noexcept
{
    switch (n)
    {
        case 1: return ((0.629999936f * v - 1.2249999f) * v + 0.725000024f) * v + 0.419999987f;
        case 2: return ((0.334999979f * v - 0.664999962f) * v + 0.519999981f) * v + 0.449999988f;
        case 3: return ((0.504999995f * v - 0.959999919f) * v + 0.555000007f) * v + 0.50999999f;
        default: return ((0.764999986f * v - 1.4799999f) * v + 0.814999938f) * v + 0.479999989f;
    }
}

std::string ErrorPanelText (int32_t code)
{
    return fmt::format ("muting due to:\n{}\nplugin config is intact.\nbackup session and restart, or\n"
                        "shift-click 'stillwater' logo to\nattempt recovery.\ncontact support@stillwater-audio.example",
                        stillwater::ErrorMessage (code));
}

ensemble_picture_t LayOutEnsemble (const ensemble_cache_t& c, const juce::Rectangle<int>& area, bool hovered)
{
    ensemble_picture_t p {};
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();

    p.bg = stillwater::ScreenBackground (hovered);
    p.fg = juce::Colour (c.invertedMono ? 0xff9fbfdf : 0xffd0d0d0);
    p.chorus = p.fg.interpolatedWith (p.bg, 0.6f).interpolatedWith (juce::Colours::white, c.chorusTone);
    const auto vowelColour = juce::Colour (0xff0020f0).interpolatedWith (juce::Colour (0xff00f080), c.vowel);
    p.voice = p.fg.interpolatedWith (vowelColour, 0.3f * c.voiceMix);
    p.text = p.fg.interpolatedWith (juce::Colour (0xff008080), 0.2f);
    p.aC = juce::Colours::black.withAlpha (1.0f - 0.75f * c.chorusMix).getAlpha();

    int i;
    float f;
    SplitHalo (c.halo, i, f);
    p.model = i;
    p.f = f;
    // The curve neighbours are clamped to models 0 to 8. At i = 0 the previous point repeats model
    // 0, and at i = 7 the next-but-one repeats model 8.
    const int pm = juce::jmax (i - 1, 0), j = juce::jmin (i + 1, 8), k = juce::jmin (i + 2, 8);
    p.next = j;

    const float top = 0.08f * h;
    const float hb = juce::jmax (0.0f, y + h - top);
    // The layout unit u is one 6.4th of the height below the top band. For a 320 × 200 area at the
    // origin: top = 16, hb = 184, u = 28.75.
    const float u = hb / 6.4f;
    p.u = u;
    const auto reduced = juce::Rectangle<float> (x, top, w, hb).reduced (1.2f * u);
    const auto even = [] (float v) { return (float) juce::roundToInt (v); };
    p.r0 = { even (reduced.getX()), even (reduced.getY()), even (reduced.getWidth()), even (reduced.getHeight()) };
    const auto O = p.r0.getCentre();
    p.ref = { x + 0.5f * w, top + 0.5f * hb + 0.81f * u };

    for (int n = 0; n < 4; ++n)
    {
        const auto a0 = ModelPoint (pm, n), a1 = ModelPoint (i, n), a2 = ModelPoint (j, n), a3 = ModelPoint (k, n);
        const float vx = CatmullRom (a0.x, a1.x, a2.x, a3.x, f);
        const float vy = CatmullRom (a0.y, a1.y, a2.y, a3.y, f);
        const float vz = a1.z + (a2.z - a1.z) * f;
        const float vw = a1.w + (a2.w - a1.w) * f;

        // Display points lie in −1 to 1 and are mapped onto the rounded inner box r0.
        const juce::Point<float> P0 (p.r0.getX() + (vx + 1.0f) / 2.0f * p.r0.getWidth(),
                                     p.r0.getY() + (vy + 1.0f) / 2.0f * p.r0.getHeight());
        const auto M = (O + P0) * 0.5f;
        const float e = (1.0f + c.chorusMix) / 2.0f;
        // With e = (1 + mix) / 2, Q sits three quarters of the way from the centre O to the point
        // at chorus mix 0, and on the point itself at mix 1.
        const auto Q = M + (P0 - M) * e;

        // Circle size runs from 2 pixels at mix 0 to u × (1 + z) at mix 1.
        const float S = 2.0f + c.chorusMix * (u * (1.0f + vz) - 2.0f);
        const float a = 0.15f + vz * -0.0500000045f;
        const float b1 = 0.25f + vz * -0.049999997f;
        const float b2 = 0.2f + vz * -0.049999997f;

        // Each inner circle is inset from the one around it and pulled toward the centre by b1
        // times its offset. The sides are clamped at 0 so a large inset cannot give a negative
        // size.
        const auto T0 = Q - juce::Point<float> (S / 2.0f, S / 2.0f);
        const float S1 = juce::jmax (S - 2.0f * b2 * S, 0.0f);
        const auto T1 = T0 + juce::Point<float> (b2 * S, b2 * S) + (O - Q) * b1;
        const auto Q1 = T1 + juce::Point<float> (S1 / 2.0f, S1 / 2.0f);
        const float S2 = juce::jmax (S1 - 2.0f * a * S, 0.0f);
        const auto T2 = T1 + juce::Point<float> (a * S, a * S) + (O - Q1) * b1;
        const auto Q2 = T2 + juce::Point<float> (S2 / 2.0f, S2 / 2.0f);

        // The squared w weight scales all three circles' opacity before the fade near the labels.
        const float w2 = vw * vw;
        p.outer[(size_t) n] = { { T0.x, T0.y, S, S }, w2 * Fade (Q, p.ref, u) };
        p.middle[(size_t) n] = { { T1.x, T1.y, S1, S1 }, w2 * Fade (Q1, p.ref, u) };
        p.inner[(size_t) n] = { { T2.x, T2.y, S2, S2 }, w2 * Fade (Q2, p.ref, u) };
    }

    p.squaresOn = c.voiceMix > 0.00001f;
    // squareOpacity already includes the chorus-based alpha aC, scaled back from 0 to 255 into 0
    // to 1.
    p.squareOpacity = c.voiceMix * (float) p.aC / 255.0f;
    const juce::Point<float> Vc (x + 0.5f * w, top + 0.1f * w + 0.5f * juce::jmax (hb - 0.2f * w, 0.0f));
    const float K = 1.0f - 0.05f * c.voiceTone;
    // The corner factor runs from 0.36 at tone 0 down to 0.04 at tone 1, clamped inside those
    // bounds. K shrinks every square by up to 5% as the tone rises.
    p.cornerFactor = 0.4f * juce::jlimit (0.1f, 0.9f, 1.0f - c.voiceTone);
    for (int n = 1; n <= 4; ++n)
    {
        const float s = VoiceSquareFraction (n, c.vowel) * K * w;
        p.squares[(size_t) (n - 1)] = juce::Rectangle<float> (s, s).withCentre (Vc);
    }

    float A, B;
    TextWeights (f, A, B);
    const float aI = c.chorusMix * A, aJ = c.chorusMix * B;
    const auto& table = stillwater::GetEnsembleModelTable();
    const juce::Rectangle<float> labelLine (x, top + 0.81f * u, w, hb);
    const juce::Rectangle<float> nameLine (x, top - 0.05f * u, w, hb);
    p.smallFont = stillwater::FontTableIndex (0.65f * u);
    p.bigFont = stillwater::FontTableIndex (1.8f * u);
    // The model that dominates at this fraction goes last, so its texts are drawn on top. When f >
    // 0.5 that is j; otherwise it is i.
    const int first = f > 0.5f ? i : j, last = f > 0.5f ? j : i;
    const float firstAlpha = f > 0.5f ? aI : aJ, lastAlpha = f > 0.5f ? aJ : aI;
    const ens_text_t all[4] = {
        { table.labels.at ((uint32_t) first), labelLine, firstAlpha, false },
        { table.labels.at ((uint32_t) last), labelLine, lastAlpha, false },
        { table.names.at ((uint32_t) first), nameLine, firstAlpha, true },
        { table.names.at ((uint32_t) last), nameLine, lastAlpha, true },
    };
    // Texts at alpha 0.1 or below are skipped. The array holds four entries, so textCount stays at
    // most 4.
    for (const auto& t : all)
        if (t.alpha > 0.1f)
            p.texts[p.textCount++] = t;
    return p;
}
} // namespace filigree

bool filigree::ScreenDrawings::UpdateEnsemble (FiligreeAudioProcessor* processor, bool hovered)
{
    // Parameters are read with relaxed atomic loads; percentage parameters are scaled to 0 to 1.
    // The halo is kept in its own 0 to 8 range.
    const auto v = [processor] (P::RawIndex k) { return processor->raw[(size_t) k]->load (std::memory_order_relaxed); };
    ensemble_cache_t n;
    n.errorCode = processor->errors.code.load (std::memory_order_relaxed);
    n.bypassed = processor->IsBypassed();
    n.voiceMix = v (P::kVoiceMix) * 0.01f;
    n.vowel = v (P::kVoiceVowel) * 0.01f;
    n.voiceTone = v (P::kVoiceTone) * 0.01f;
    n.chorusMix = v (P::kChorusMix) * 0.01f;
    n.halo = v (P::kChorusHalo);
    n.chorusTone = v (P::kChorusTone) * 0.01f;
    n.invertedMono = v (P::kChorusInvertedMono) > 0.00001f;
    n.hovered = hovered;

    const auto& c = ensemble;
    // The cache is only replaced on a change. A value drifting in steps smaller than 1e-5 is
    // therefore still measured against the old cached value, and it registers once the total drift
    // passes the threshold.
    const bool changed = c.errorCode != n.errorCode || c.bypassed != n.bypassed || Moved (c.voiceMix, n.voiceMix)
                         || Moved (c.vowel, n.vowel) || Moved (c.voiceTone, n.voiceTone) || Moved (c.chorusMix, n.chorusMix)
                         || Moved (c.halo, n.halo) || Moved (c.chorusTone, n.chorusTone)
                         || c.invertedMono != n.invertedMono || c.hovered != n.hovered;
    if (changed)
        ensemble = n;
    return changed;
}

void filigree::ScreenDrawings::PaintEnsemble (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered) const
{
    const auto& c = ensemble;
    stillwater::PaintScreenBackground (g, area, hovered);

    // A pending error takes precedence over bypass, and both skip the picture.
    if (c.errorCode != 0)
    {
        stillwater::DrawMessagePanel (g, area, ErrorPanelText (c.errorCode));
        return;
    }
    if (c.bypassed)
    {
        stillwater::DrawScreenCaption (g, area.toFloat(), "all processing bypassed");
        return;
    }

    const auto p = LayOutEnsemble (c, area, hovered);
    if (p.squaresOn)
    {
        // Each later setOpacity call sets the alpha of this colour to squareOpacity, which already
        // includes aC.
        g.setColour (p.voice.withAlpha (p.aC));
        for (const auto& square : p.squares)
        {
            g.setOpacity (p.squareOpacity);
            g.drawRoundedRectangle (square, p.cornerFactor * square.getWidth(), 1.0f);
        }
    }

    // Ring alpha is the circle's opacity × the layer factor × the chorus mix; line thickness is
    // the box width divided by the divisor.
    const auto ring = [&] (const std::array<ens_circle_t, 4>& circles, float factor, float thicknessDivisor) {
        for (const auto& circle : circles)
        {
            g.setColour (p.chorus.withAlpha (circle.opacity * factor * c.chorusMix));
            g.drawEllipse (circle.box, circle.box.getWidth() / thicknessDivisor);
        }
    };
    // Drawn inside-out, so the faint inner circles lie under the stronger outer ones.
    ring (p.inner, 0.4f, 12.0f);
    ring (p.middle, 0.55f, 12.0f);
    ring (p.outer, 0.8f, 18.0f);

    for (size_t n = 0; n < p.textCount; ++n)
    {
        const auto& t = p.texts[n];
        g.setFont (stillwater::FontTable[t.big ? p.bigFont : p.smallFont]);
        g.setColour (p.text.withAlpha (t.alpha));
        g.drawText (juce::String::fromUTF8 (t.text.c_str()), t.box, juce::Justification::centred, false);
    }

    stillwater::PaintCaptionAndSwitch (g, area, hovered, "normal", "weird mono", c.invertedMono);
}
