// Printed text of the panel, laid out on the pixel grid of each resolution:
// JUCE draws outlines without hinting, so a caption only stays crisp at the
// small size when its cap height is a whole number of pixels, its baseline
// lies on a pixel row and every letter starts on a pixel column.
#include "tools/artwork/Art.h"

namespace artwork
{
namespace
{
// Height of a capital over the font height.
float CapRatio (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font.withHeight (100.0f), "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight() / 100.0f;
}

juce::GlyphArrangement LayOut (const caption_t& caption, float k)
{
    const float capPixels = std::max (1.0f, std::round (caption.capHeight * k));
    auto font = caption.font.withHeight (capPixels / CapRatio (caption.font));
    font.setExtraKerningFactor (caption.tracking);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, caption.text, 0.0f, 0.0f);
    // Each letter's ink starts on a pixel column.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        juce::Path outline;
        glyphs.getGlyph (i).createPath (outline);
        if (outline.isEmpty())
            continue;
        const float left = outline.getBounds().getX();
        glyphs.moveRangeOfGlyphs (i, 1, std::round (left) - left, 0.0f);
    }
    return glyphs;
}

juce::Rectangle<float> Ink (const juce::GlyphArrangement& glyphs)
{
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}
} // namespace

float CaptionWidth (const caption_t& caption, float k)
{
    return Ink (LayOut (caption, k)).getWidth() / k;
}

void DrawCaption (juce::Graphics& g, const caption_t& caption, float k)
{
    auto glyphs = LayOut (caption, k);
    // Letters start on whole pixels from the ink's left edge, which goes on a pixel column too.
    const auto ink = Ink (glyphs);
    float left = caption.anchor.x * k;
    if (caption.justification.testFlags (juce::Justification::horizontallyCentred))
        left -= 0.5f * ink.getWidth();
    else if (caption.justification.testFlags (juce::Justification::right))
        left -= ink.getWidth();
    glyphs.moveRangeOfGlyphs (0, -1, std::round (left) - ink.getX(), std::round (caption.anchor.y * k));

    // The panel is drawn in design units; the caption in pixels.
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / k));
    glyphs.draw (g);
}
} // namespace artwork
