/*
 * Makes the four embedded typefaces from font data built into the binary, once, when first asked
 * for through a function-local static, and builds a 128-entry table of copies of the first font
 * where entry i has height i. The EmbeddedFont handles, the table and FindEmbeddedTypeface all
 * read that one shared object. InstallEmbeddedFonts makes sure the object exists and then clears
 * JUCE's typeface cache.
 */
#include "editor/Fonts.h"

#include <FiligreeFontData.h>

#include <array>

namespace stillwater
{
namespace
{
struct EmbeddedFonts
{
    std::array<juce::Typeface::Ptr, 4> typefaces;
    std::array<juce::Font, 4> fonts;
    std::array<juce::Font, FontTable_t::kSize> table;

    EmbeddedFonts()
    {
        // Onest Regular, Onest Bold, Jura Regular, Noto Emoji Regular.
        typefaces[0] = Make (FiligreeFontData::OnestRegular_ttf, FiligreeFontData::OnestRegular_ttfSize);
        typefaces[1] = Make (FiligreeFontData::OnestBold_ttf, FiligreeFontData::OnestBold_ttfSize);
        typefaces[2] = Make (FiligreeFontData::JuraRegular_ttf, FiligreeFontData::JuraRegular_ttfSize);
        typefaces[3] = Make (FiligreeFontData::NotoEmojiRegular_ttf, FiligreeFontData::NotoEmojiRegular_ttfSize);

        for (size_t i : { 2u, 0u, 1u, 3u })
            fonts[i] = juce::Font (typefaces[i]);

        for (size_t i = 0; i < table.size(); ++i)
        {
            // Heights 0 to 127 are made once here, so FontForHeight can hand out a reference
            // instead of building a font while drawing.
            table[i] = fonts[0];
            table[i].setHeight (static_cast<float> (i));
        }
        // Clearing after the faces exist drops typeface lookups cached before they were made.
        juce::Typeface::clearTypefaceCache();
    }

    static juce::Typeface::Ptr Make (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }
};

const EmbeddedFonts& Fonts()
{
    // A function-local static is built once, thread-safely, on the first call.
    static const EmbeddedFonts fonts;
    return fonts;
}
} // namespace

const juce::Font& EmbeddedFont::Get() const
{
    // Masking with 3 keeps any index among the four entries, e.g. index 5 reads entry 1.
    return Fonts().fonts[static_cast<size_t> (index) & 3u];
}

juce::Typeface::Ptr EmbeddedFont::GetTypeface() const
{
    return Fonts().typefaces[static_cast<size_t> (index) & 3u];
}

const juce::Font& FontTable_t::operator[] (size_t index) const
{
    // Any index past the end reads the last entry.
    return Fonts().table[index < kSize ? index : kSize - 1];
}

size_t FontTableIndex (float height) noexcept
{
    // The negated comparisons also send NaN to the last entry; values between -1 and 0 truncate to
    // 0, and e.g. 28.8 gives index 28.
    if (! (height > -1.0f) || ! (height < static_cast<float> (FontTable_t::kSize)))
        return FontTable_t::kSize - 1;
    return static_cast<size_t> (static_cast<int> (height));
}

juce::Typeface::Ptr FindEmbeddedTypeface (const juce::Font& font)
{
    for (const auto& typeface : Fonts().typefaces)
        if (typeface != nullptr && typeface->getName() == font.getTypefaceName()
            && typeface->getStyle() == font.getTypefaceStyle())
            return typeface;
    return nullptr;
}

void InstallEmbeddedFonts()
{
    Fonts();
    juce::Typeface::clearTypefaceCache();
}
} // namespace stillwater
