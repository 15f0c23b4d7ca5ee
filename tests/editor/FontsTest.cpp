/*
 * Checks the embedded font module against the JUCE renderer: the height-indexed font table and its
 * index rule, the four embedded faces and their lookup by font, and that text drawn with them
 * really differs from the system face. Render draws white text into a transparent software image.
 * InkedPixels and DifferingPixels count pixels by alpha, so tests compare images without stored
 * bitmaps. The last test installs a look-and-feel that routes family names to embedded faces. It
 * resets the default look-and-feel and the typeface cache at its end, so no state carries into
 * later tests.
 */
#include "editor/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
juce::Image Render (const juce::Font& font, const juce::String& text, int w = 360, int h = 80)
{
    // The cleared ARGB software image starts fully transparent, so any alpha afterwards comes only
    // from the drawn glyphs.
    juce::Image img (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    // Centring in the whole image puts the text in the same place for every face, which the
    // pixel-by-pixel comparison in DifferingPixels relies on.
    g.drawText (text, img.getBounds().toFloat(), juce::Justification::centred, false);
    return img;
}

int InkedPixels (const juce::Image& img)
{
    // A pixel counts as ink only with alpha above 64 of 255, so faint antialiased edges are left
    // out.
    int n = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            n += img.getPixelAt (x, y).getAlpha() > 64;
    return n;
}

int DifferingPixels (const juce::Image& a, const juce::Image& b)
{
    // Walks a's size, so b must be at least as large. A pixel counts when the two alphas differ by
    // more than 64: 200 against 100 counts, 120 against 100 does not.
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += std::abs (a.getPixelAt (x, y).getAlpha() - b.getPixelAt (x, y).getAlpha()) > 64;
    return n;
}

// A look-and-feel that hands out the embedded faces by family name.
struct EmbeddedFeel : juce::LookAndFeel_V4
{
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& f) override
    {
        // When the font matches no embedded face, the lookup falls back to the V4 one, so system
        // fonts keep working.
        if (auto t = stillwater::FindEmbeddedTypeface (f))
            return t;
        return juce::LookAndFeel_V4::getTypefaceForFont (f);
    }
};
} // namespace

TEST (Fonts, TableHoldsOnestAtEveryHeight)
{
    // The table has 128 entries. Index 0 holds height 0.1 rather than 0, each other index i holds
    // height i, and all share the Onest regular typeface.
    ASSERT_EQ (stillwater::FontTable.size(), 128u);
    const auto onest = stillwater::OnestRegularFont.GetTypeface();
    ASSERT_NE (onest, nullptr);
    EXPECT_EQ (onest->getName(), "Onest");
    for (size_t i = 0; i < stillwater::FontTable.size(); ++i)
    {
        const auto& f = stillwater::FontTable[i];
        EXPECT_FLOAT_EQ (f.getHeight(), i == 0 ? 0.1f : static_cast<float> (i)) << i;
        EXPECT_EQ (f.getTypefacePtr(), onest) << i;
    }
    // Indexing at or past 128 is expected to return the very same entry as 127, not to run out of
    // range.
    EXPECT_EQ (&stillwater::FontTable[128], &stillwater::FontTable[127]);
    EXPECT_EQ (&stillwater::FontTable[100000], &stillwater::FontTable[127]);
}

TEST (Fonts, HeightToIndexRule)
{
    // Heights are truncated toward zero, so 28.8 gives 28 and both 0.99 and -0.9 give 0. Anything
    // at or above 128, at or below -1, NaN or infinite goes to the last index, 127.
    const std::pair<float, size_t> cases[] = {
        { 28.8f, 28 }, { 127.9f, 127 }, { 128.0f, 127 }, { 300.0f, 127 }, { -5.0f, 127 },
        { -1.0f, 127 }, { -0.9f, 0 }, { 0.0f, 0 }, { 0.99f, 0 }, { 1.0f, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 127 }, { std::numeric_limits<float>::infinity(), 127 },
        { -std::numeric_limits<float>::infinity(), 127 },
    };
    for (const auto& [height, index] : cases)
        EXPECT_EQ (stillwater::FontTableIndex (height), index) << height;
    // FontForHeight goes through the same index, so 28.8 yields the 28-pixel table entry, not a
    // font of height 28.8.
    EXPECT_FLOAT_EQ (stillwater::FontForHeight (28.8f).getHeight(), 28.0f);
}

TEST (Fonts, FourDistinctEmbeddedFaces)
{
    const std::pair<stillwater::EmbeddedFont, std::pair<const char*, const char*>> faces[] = {
        { stillwater::OnestRegularFont, { "Onest", "Regular" } },
        { stillwater::OnestBoldFont, { "Onest", "Bold" } },
        { stillwater::JuraFont, { "Jura", "Regular" } },
        { stillwater::EmojiFont, { "Noto Emoji", "Regular" } },
    };
    for (const auto& [font, names] : faces)
    {
        const auto t = font.GetTypeface();
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t->getName(), names.first);
        EXPECT_EQ (t->getStyle(), names.second);
        // Get returns the face at a default height of 14.
        EXPECT_FLOAT_EQ (font.Get().getHeight(), 14.0f);
        // A font built from the face must map back to the identical typeface pointer.
        EXPECT_EQ (stillwater::FindEmbeddedTypeface (font.Get()), t);
    }
    // Copying into a juce::Font and changing its height keeps the shared typeface and leaves
    // JuraFont's own height at 14.
    juce::Font copy = stillwater::JuraFont;
    copy.setHeight (20.0f);
    EXPECT_EQ (copy.getTypefacePtr(), stillwater::JuraFont.GetTypeface());
    EXPECT_FLOAT_EQ (stillwater::JuraFont.Get().getHeight(), 14.0f);
    // A family that is not embedded gives null, which is what lets EmbeddedFeel fall back.
    EXPECT_EQ (stillwater::FindEmbeddedTypeface (juce::Font ("DejaVu Sans", 12.0f, 0)), nullptr);
}

TEST (Fonts, EmbeddedTextRendersItsOwnGlyphs)
{
    const juce::String text ("Filigree 0.9");
    // All four renders use the same text at height 40, so their pixel counts are comparable.
    const auto onest = Render (stillwater::FontTable[40], text);
    const auto bold = Render (stillwater::OnestBoldFont.withHeight (40.0f), text);
    const auto jura = Render (stillwater::JuraFont.withHeight (40.0f), text);
    const auto system = Render (juce::Font (juce::Font::getDefaultSansSerifFontName(), 40.0f, 0), text);

    EXPECT_GT (InkedPixels (onest), 500); // not blank
    EXPECT_GT (InkedPixels (bold), InkedPixels (onest)); // heavier strokes
    // Not the machine's fallback, and each face draws its own shapes.
    EXPECT_GT (DifferingPixels (onest, system), 200);
    EXPECT_GT (DifferingPixels (onest, jura), 200);

    // Symbols from the emoji face: the close button's cross.
    EXPECT_GT (InkedPixels (Render (stillwater::EmojiFont.withHeight (48.0f), juce::String::fromUTF8 ("\xe2\x9c\x96"))), 150);
}

TEST (Fonts, FamilyNameReachesTheEmbeddedFaceThroughTheLookAndFeel)
{
    EmbeddedFeel feel;
    juce::LookAndFeel::setDefaultLookAndFeel (&feel);
    stillwater::InstallEmbeddedFonts();

    // This font names only the family, so it can reach Onest only through EmbeddedFeel. A
    // pixel-exact match with the table entry shows no fallback face was used.
    const auto byName = Render (juce::Font ("Onest", 40.0f, 0), "Filigree");
    const auto direct = Render (stillwater::FontTable[40], "Filigree");
    EXPECT_EQ (DifferingPixels (byName, direct), 0);
    EXPECT_GT (InkedPixels (byName), 300);

    // Restores the default look-and-feel before feel goes out of scope, and clears the cached
    // typefaces so the Onest lookup does not leak into other tests.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
