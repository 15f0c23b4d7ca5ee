/*
 * Draws the right screen. UpdateReverb caches the reverb parameters and reports whether they
 * changed, and PaintReverb lays out the picture through LayOutReverb and draws it. The room is a
 * rounded square that grows with the room size, whose corners tighten with the shape, and whose
 * colour brightens with the mix through RoomBrightness. Large rooms with a smooth shape add two
 * echo outlines, sparkle adds up to two inset squares, and small synthetic rooms add cross-hair
 * marks that fade as the room grows.
 */
#include "editor/product/ReverbScreen.h"

#include "editor/product/ScreenDrawing.h"
#include "engine/FiligreeAudioProcessor.h"

namespace filigree
{
namespace
{
using P = FiligreeAudioProcessor;
}

float RoomBrightness (float mix) noexcept
{
    // Three linear pieces that meet at each third, with the steepest rise in the first third.
    if (mix <= 1.0f / 3.0f)
        return 0.02f + 0.68f * 3.0f * mix;
    if (mix <= 2.0f / 3.0f)
        return 0.8f - 0.100000024f * (2.0f - 3.0f * mix);
    return 1.0f - 0.19999999f * (3.0f - 3.0f * mix);
}

reverb_picture_t LayOutReverb (const reverb_cache_t& c, const juce::Rectangle<int>& area, bool hovered)
{
    reverb_picture_t p {};
    const float W = (float) area.getWidth(), H = (float) area.getHeight();
    p.bg = stillwater::ScreenBackground (hovered);
    p.drawn = c.mix > 0.00001f;

    // Percussive mode halves the size used for the room, but not the size that gates the marks and
    // the echoes.
    const float s = c.percussive ? c.size * 0.5f : c.size;
    // D runs from W / 3.6 to W / 1.75; the room is inset 8% of D and centred at (W / 2, H / 1.86).
    // For example, at W = 320 and size 0: D = 88.9, inner = 74.7.
    p.D = W / 3.6f + (W / 1.75f - W / 3.6f) * s;
    const float m = 0.08f * p.D;
    p.inner = juce::jmax (p.D - 2.0f * m, 0.0f);
    p.left = W / 2.0f - p.D / 2.0f + m;
    p.top = H / 1.86f - p.D / 2.0f + m;

    p.tint = juce::Colour (c.percussive ? 0xffbfe5cf : 0xffcfdfff).interpolatedWith (juce::Colours::white, 0.5f * c.tone);
    p.k = RoomBrightness (c.mix);
    p.room = p.bg.interpolatedWith (p.tint, p.k);

    p.marksOn = c.size <= 0.15f && ! c.percussive;
    if (p.marksOn)
    {
        const float q = 0.25f * p.D;
        const float L1 = p.left - q, T1 = p.top - q;
        const float S1 = juce::jmax (p.inner + 2.0f * q, 0.0f);
        const float mx = L1 + S1 / 2.0f, my = T1 + S1 / 2.0f;
        // The marks fade in over the first tenth of the mix. They are at full strength up to size
        // 0.075 and gone at 0.15.
        p.fade = juce::jmin (1.0f, 10.0f * c.mix) * juce::jmin (1.0f, juce::jmax (0.0f, 2.0f * (0.15f - c.size) / 0.15f));
        p.markColour = p.bg.interpolatedWith (p.tint, p.fade);
        // The horizontal line overhangs the square by a quarter of its side at shape 0, shrinking
        // to 5% at 0.8. The two vertical lines coincide at shape 0 and move apart as the shape
        // grows.
        const float gx = (1.0f - c.shape) * 0.25f * S1;
        const float ex = 0.12f * p.D * c.shape;
        p.marks = { juce::Line<float> (L1 - gx, my, L1 + S1 + gx, my), juce::Line<float> (mx - ex, T1, mx - ex, T1 + S1),
                    juce::Line<float> (mx + ex, T1, mx + ex, T1 + S1) };
    }

    // Line thickness runs from 1 pixel at size 0 to inner / 32 at size 1.
    p.thickness = 1.0f + c.size * (p.inner / 32.0f - 1.0f);

    const auto square = [&] (float left, float top, float side, float opacity) {
        // Corner radius is half the side at shape 0, giving a circle, and a tenth of the side at
        // the 0.8 maximum.
        p.squares[p.squareCount++] = { { left, top, side, side }, (1.0f - c.shape) * side / 2.0f, opacity };
    };
    const float pad = 0.05f * c.shape * p.inner;
    const float left2 = p.left + pad, top2 = p.top + pad;
    const float S2 = juce::jmax (p.inner - 2.0f * pad, 0.0f);
    // In synthetic mode the main square fades in over the first 0.15 of size, as the marks fade
    // out.
    const float alpha = c.percussive ? 1.0f : juce::jlimit (0.0f, 1.0f, c.size / 0.15f);
    square (left2, top2, S2, alpha);

    if (! c.percussive)
    {
        // Since size × (1 − shape) is at most 1, v stays within 0 to 1. Example: size 1 and shape
        // 0 give v = 1, with outlines 1.8 and 1.4 times the side at opacities 0.25 and 0.5.
        const float v = juce::jlimit (0.0f, 1.0f, c.size * (1.0f - c.shape) - 0.4f) / 0.6f;
        if (v > 0.00001f)
        {
            // Each echo is offset by half its extra size, so it stays centred on the main square.
            square (left2 - 0.4f * v * S2, top2 - 0.4f * v * S2, juce::jmax (S2 * (1.0f + 0.8f * v), 0.0f), 0.25f * v);
            square (left2 - 0.2f * v * S2, top2 - 0.2f * v * S2, juce::jmax (S2 * (1.0f + 0.4f * v), 0.0f), 0.5f * v);
            p.echoCount = 2;
        }
    }

    // At most five squares result (main, two echoes, two sparkles), which fills the array exactly.
    if (c.sparkle > 0.00001f)
    {
        const float d = 0.2f * S2 * c.sparkle;
        const float S3 = juce::jmax (S2 - 2.0f * d, 0.0f);
        square (left2 + d, top2 + d, S3, c.sparkle * alpha);
        p.sparkleCount = 1;
        if (c.sparkle > 0.5f)
        {
            // The second sparkle square fades in over the upper half of the sparkle range.
            square (left2 + 2.0f * d, top2 + 2.0f * d, juce::jmax (S3 - 2.0f * d, 0.0f), (c.sparkle - 0.5f) * 2.0f * alpha);
            p.sparkleCount = 2;
        }
    }
    return p;
}
} // namespace filigree

bool filigree::ScreenDrawings::UpdateReverb (FiligreeAudioProcessor* processor, bool hovered)
{
    const auto v = [processor] (P::RawIndex k) { return processor->raw[(size_t) k]->load (std::memory_order_relaxed); };
    reverb_cache_t n;
    n.mix = v (P::kReverbMix) * 0.01f;
    // Shape is scaled into 0 to 0.8, so the corners never go fully square.
    n.shape = (v (P::kReverbShape) * 0.01f) * 0.8f;
    n.size = v (P::kReverbSize) * 0.01f;
    n.sparkle = v (P::kSparkle) * 0.01f;
    n.tone = v (P::kReverbTone) * 0.01f;
    n.percussive = v (P::kReverbPercMode) > 0.00001f;
    n.hovered = hovered;

    const auto& c = reverb;
    const bool changed = Moved (c.mix, n.mix) || Moved (c.shape, n.shape) || Moved (c.size, n.size)
                         || Moved (c.sparkle, n.sparkle) || Moved (c.tone, n.tone) || c.percussive != n.percussive
                         || c.hovered != n.hovered;
    if (changed)
        reverb = n;
    return changed;
}

void filigree::ScreenDrawings::PaintReverb (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered) const
{
    const auto& c = reverb;
    stillwater::PaintScreenBackground (g, area, hovered);

    // Without mix, only the background and the switch are drawn.
    if (c.mix > 0.00001f)
    {
        const auto p = LayOutReverb (c, area, hovered);
        if (p.marksOn)
        {
            g.setColour (p.markColour);
            for (const auto& line : p.marks)
                g.drawLine (line, 1.0f);
        }
        g.setColour (p.room);
        // The colour stays the room colour; each square sets its own opacity.
        for (size_t n = 0; n < p.squareCount; ++n)
        {
            const auto& s = p.squares[n];
            g.setOpacity (s.opacity);
            g.drawRoundedRectangle (s.box, s.corner, p.thickness);
        }
    }

    stillwater::PaintCaptionAndSwitch (g, area, hovered, "synthetic", "percussive", c.percussive);
}
