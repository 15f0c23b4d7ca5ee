// The dials: a knurled cap with a pointer and a lit value ring in the section
// colour, drawn into strips of 81 frames over their panel patch. The cap is
// where the editor prints the hovered value, so it is light under black text.
#include "tools/artwork/Art.h"
#include "editor/DialColours.h"

namespace artwork
{
namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kSweepStart = -0.75f * kPi;
constexpr float kSweep = 1.5f * kPi;

void StrokeArc (juce::Graphics& g, float radius, float from, float to, float width)
{
    if (std::abs (to - from) < 1.0e-4f)
        return;
    juce::Path arc;
    arc.addCentredArc (0.0f, 0.0f, radius, radius, 0.0f, std::min (from, to), std::max (from, to), true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void DrawValueRing (juce::Graphics& g, const std::string& id, float r, float p, juce::Colour accent)
{
    const float ring = 0.845f * r;
    const float width = std::max (2.0f, 0.07f * r);
    const float angle = kSweepStart + kSweep * p;

    if (id == "chorus.halo")
    {
        // Nine models; the two that the value crossfades between are lit by their share.
        const float pos = p * 8.0f;
        for (int i = 0; i < 9; ++i)
        {
            const float share = juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (pos - static_cast<float> (i)));
            if (share <= 0.0f)
                continue;
            const auto c = juce::Point<float>().getPointOnCircumference (ring, kSweepStart + kSweep * static_cast<float> (i) / 8.0f);
            const float d = std::max (2.2f, 0.09f * r);
            g.setColour (accent.withAlpha (0.3f * share));
            g.fillEllipse (c.x - 2.0f * d, c.y - 2.0f * d, 4.0f * d, 4.0f * d);
            g.setColour (accent.withAlpha (share));
            g.fillEllipse (c.x - d, c.y - d, 2.0f * d, 2.0f * d);
        }
        return;
    }

    const float from = id == "level" ? 0.0f : kSweepStart;
    g.setColour (accent.withAlpha (0.22f));
    StrokeArc (g, ring, from, angle, width * 2.2f);
    g.setColour (accent);
    StrokeArc (g, ring, from, angle, width);
}

struct cap_colours_t
{
    juce::Colour skirtTop, skirtBottom, faceTop, faceBottom, notch, pointer;
};

cap_colours_t CapColours (const stillwater::knob_def_t& knob, juce::Colour accent)
{
    const auto section = knob.colour.withAlpha (1.0f);
    // The dial prints its hovered value in black, or in white when its colour
    // is dark: the cap under the text is light alloy for black text and dark
    // anodised for white text.
    if (! stillwater::IsBrightDialColour (stillwater::LightenDialColour (knob.colour)))
        return { section.withLightness (0.22f), section.withLightness (0.07f), section.withLightness (0.2f),
                 section.withLightness (0.12f), juce::Colours::black.withAlpha (0.45f), accent };
    // A hint of the section colour in the alloy; the pointer in its deep shade.
    const auto tint = [section] (juce::uint32 argb, float amount) { return juce::Colour (argb).interpolatedWith (section, amount); };
    return { tint (0xffb9bcc1, 0.14f), tint (0xff74777d, 0.14f), tint (0xffdcdee2, 0.12f), tint (0xffa4a7ad, 0.12f),
             juce::Colours::black.withAlpha (0.22f), section.withSaturation (std::min (1.0f, section.getSaturation() * 1.2f)).withLightness (0.3f) };
}

void DrawCap (juce::Graphics& g, float r, float angle, const cap_colours_t& c)
{
    const float cap = 0.73f * r;

    // Soft shadow below the cap.
    for (int i = 4; i >= 1; --i)
    {
        const float s = cap + 0.035f * r * static_cast<float> (i);
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        g.fillEllipse (-s, -s + 0.07f * r, 2.0f * s, 2.0f * s);
    }

    // Skirt with grip notches that turn with the dial.
    g.setGradientFill (juce::ColourGradient (c.skirtTop, 0.0f, -cap, c.skirtBottom, 0.0f, cap, false));
    g.fillEllipse (-cap, -cap, 2.0f * cap, 2.0f * cap);
    const int notches = r >= 48.0f ? 36 : 24;
    for (int i = 0; i < notches; ++i)
    {
        const float a = angle + 2.0f * kPi * static_cast<float> (i) / static_cast<float> (notches);
        const auto outer = juce::Point<float>().getPointOnCircumference (cap * 0.985f, a);
        const auto inner = juce::Point<float>().getPointOnCircumference (cap * 0.88f, a);
        g.setColour (c.notch);
        g.drawLine ({ inner, outer }, std::max (0.9f, 0.028f * r));
    }
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (-cap + 0.5f, -cap + 0.5f, 2.0f * cap - 1.0f, 2.0f * cap - 1.0f, 1.0f);

    // Top face with a sheen toward the light.
    const float face = 0.86f * cap;
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.drawEllipse (-face, -face, 2.0f * face, 2.0f * face, std::max (1.0f, 0.02f * r));
    g.setGradientFill (juce::ColourGradient (c.faceTop, 0.0f, -face, c.faceBottom, 0.0f, face, false));
    g.fillEllipse (-face, -face, 2.0f * face, 2.0f * face);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.18f), -0.3f * face, -0.55f * face,
                                             juce::Colours::white.withAlpha (0.0f), 0.2f * face, 0.4f * face, true));
    g.fillEllipse (-face, -face, 2.0f * face, 2.0f * face);

    // Pointer.
    const auto tip = juce::Point<float>().getPointOnCircumference (face * 0.9f, angle);
    const auto base = juce::Point<float>().getPointOnCircumference (face * 0.35f, angle);
    const float w = std::max (1.6f, 0.075f * r);
    juce::Path pointer;
    pointer.startNewSubPath (base);
    pointer.lineTo (tip);
    g.setColour (c.pointer);
    g.strokePath (pointer, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void DrawDial (juce::Graphics& g, const std::string& id, const stillwater::knob_def_t& knob, float p)
{
    const auto accent = LabelColour (knob.colour);
    DrawValueRing (g, id, knob.radius, p, accent);
    DrawCap (g, knob.radius, kSweepStart + kSweep * p, CapColours (knob, accent));
}

juce::Image DrawStrip (const juce::Image& panel, const std::string& id, const stillwater::knob_def_t& knob, float k)
{
    const float r = knob.radius;
    const int cell = juce::roundToInt (2.0f * r * k);
    const juce::Rectangle<int> patchArea (juce::roundToInt ((knob.centre.x - r) * k), juce::roundToInt ((knob.centre.y - r) * k), cell, cell);
    const auto patch = panel.getClippedImage (patchArea).createCopy();

    juce::Image strip (juce::Image::ARGB, cell * kGrid, cell * kGrid, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    for (int f = 0; f < kFrames; ++f)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ (f % kGrid) * cell, (f / kGrid) * cell });
        g.reduceClipRegion (0, 0, cell, cell);
        g.drawImageAt (patch, 0, 0);
        g.addTransform (juce::AffineTransform::translation (r, r).scaled (k));
        DrawDial (g, id, knob, static_cast<float> (f) / static_cast<float> (kFrames - 1));
    }
    return strip;
}
} // namespace artwork
