// The wordmark: an ornament and "filigree" on transparency. The top right of
// the 384 x 96 box stays clear for the build label the editor draws beneath.
#include "editor/Fonts.h"
#include "tools/artwork/Art.h"

namespace artwork
{
namespace
{
// A scroll: two spirals curling away from a shared stem.
juce::Path Ornament()
{
    // Builds two open spirals in design units, one per side; each is its own subpath, so they are
    // never joined.
    juce::Path p;
    for (int side = 0; side < 2; ++side)
    {
        const float dir = side == 0 ? 1.0f : -1.0f;
        // The two centres are (55, 53) for side 0 and (33, 67) for side 1, so the spirals sit
        // diagonally apart around the shared stem.
        const juce::Point<float> centre (44.0f + dir * 11.0f, 60.0f - dir * 7.0f);
        bool first = true;
        // Each spiral is 91 points, with t running from 0 to 1.
        for (int i = 0; i <= 90; ++i)
        {
            const float t = static_cast<float> (i) / 90.0f;
            // The angle runs from 0.5π to 3.7π, 1.6 turns; dir negates it for the second side, so
            // that spiral winds the other way.
            const float angle = dir * (juce::MathConstants<float>::pi * (0.5f + 3.2f * t));
            // The radius shrinks from 22 to about 3.96 (22 × 0.18), so each curl tightens inward.
            const float radius = 22.0f * (1.0f - 0.82f * t);
            const auto pt = centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius * juce::Point<float> (1.0f, 0.85f).x;
            if (first) { p.startNewSubPath (pt); first = false; }
            else p.lineTo (pt);
        }
    }
    return p;
}
} // namespace

juce::Image DrawLogo (float k)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (384.0f * k), juce::roundToInt (96.0f * k), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (k));

    const auto ornament = Ornament();
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A wider, translucent black stroke 1.5 units lower is painted first, so it shows as a shadow
    // below the coloured stroke.
    g.strokePath (ornament, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7fdcf5), 20.0f, 36.0f, juce::Colour (0xffe4d080), 70.0f, 88.0f, false));
    g.strokePath (ornament, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    auto font = stillwater::OnestBoldFont.withHeight (60.0f);
    font.setExtraKerningFactor (0.02f);
    // The text box starts at x 86, clear of the ornament on its left.
    const juce::Rectangle<float> text (86.0f, 30.0f, 290.0f, 62.0f);
    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // This is the text's shadow, 2 units lower; the gradient-filled text drawn next covers all but
    // its lower edge.
    g.drawText ("filigree", text.translated (0.0f, 2.0f), juce::Justification::centredLeft, false);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f3f5), 0.0f, 40.0f, juce::Colour (0xffaeb2b8), 0.0f, 88.0f, false));
    g.drawText ("filigree", text, juce::Justification::centredLeft, false);
    return image;
}
} // namespace artwork
