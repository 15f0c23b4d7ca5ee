#pragma once
// The embedded fonts and the table of 128 ready-made Onest Regular fonts by
// height. The typefaces come from memory, never from the machine's fonts.
//
// JUCE builds part of its font machinery in its own static initialisers, so
// the fonts are made on first use (thread-safe) rather than while the library
// loads; the globals below are constant objects that hand them out. JUCE 7
// does not find a typeface made from memory by its family name: code that
// names a family goes through a look-and-feel whose getTypefaceForFont asks
// FindEmbeddedTypeface.
#include <juce_graphics/juce_graphics.h>
#include <cstddef>

namespace stillwater
{
// One of the four embedded fonts (height 14 as made).
struct EmbeddedFont
{
    int index;

    const juce::Font& Get() const;
    juce::Typeface::Ptr GetTypeface() const;
    operator const juce::Font&() const { return Get(); }
    juce::Font withHeight (float height) const { return Get().withHeight (height); }
};

// Entry i is Onest Regular i high (entry 0 is 0.1 high, JUCE's least).
struct FontTable_t
{
    static constexpr size_t kSize = 128;
    static constexpr size_t size() noexcept { return kSize; }
    // Indices from 128 up give entry 127.
    const juce::Font& operator[] (size_t index) const;
};

inline constexpr EmbeddedFont OnestRegularFont { 0 };
inline constexpr EmbeddedFont OnestBoldFont { 1 };
inline constexpr EmbeddedFont JuraFont { 2 };
inline constexpr EmbeddedFont EmojiFont { 3 };
inline constexpr FontTable_t FontTable {};

// The table index for a wanted height: truncated toward zero; negative, NaN
// or 128 and more give 127.
size_t FontTableIndex (float height) noexcept;
inline const juce::Font& FontForHeight (float height) { return FontTable[FontTableIndex (height)]; }

// The embedded typeface whose family and style match the font's, or null.
juce::Typeface::Ptr FindEmbeddedTypeface (const juce::Font& font);

// Makes the fonts now (if not yet) and drops JUCE's cached typefaces and
// glyphs, so that lookups made before see the embedded faces.
void InstallEmbeddedFonts();
} // namespace stillwater
