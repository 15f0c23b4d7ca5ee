/*
 * Holds each recipe as a plain aggregate. kRecipes lists nine of them, filled positionally, so
 * every brace group must follow the field order of recipe_t and its row types. Each array in a
 * recipe has a fixed capacity, and a count field says how many leading entries are used. Entries
 * past the count are left value-initialised to zero. Changing a field's position in a struct
 * silently shifts every row.
 */
#pragma once
// The circuit of each ensemble model: voice delays, modulators, filter
// sections, tone gains and noise floor. Read only by Ensemble::SetModel.
#include <cstdint>

namespace stillwater::ensemble_recipes
{
struct mod_row_t
{
    double d1, f1, d2, f2, p1, p2;
    bool clip;
    double clipLimit;
};

// The order of the enumerators does not matter here, because rows name each kind explicitly
// through the alias K.
enum class section_kind_t { lowpass, highpass, peak, highShelf, lowShelf };

struct section_row_t
{
    section_kind_t kind;
    // gainDb is non-zero only in peak and shelf rows, with values from -3 to -24. Every lowpass
    // and highpass row carries 0.
    float f, q, gainDb;
};

struct recipe_t
{
    // Gives how many leading entries of delayMs and mods are used. The table holds values of 2, 3
    // and 4, so a 2-voice recipe leaves delayMs[2..3] at 0 and mods[2..3] all zero with clip
    // false.
    uint32_t voices;
    float delayMs[4];
    mod_row_t mods[4];
    float noiseLevel;
    // Count how many leading entries of voiceChain, fullChain and zeroChain are filled.
    // fullSections is 1 in every recipe, zeroSections is 0 or 1, and voiceSections runs from 1 to
    // 3, matching the capacities of 3, 1 and 1.
    uint32_t voiceSections, fullSections, zeroSections;
    section_row_t voiceChain[3];
    section_row_t fullChain[1];
    section_row_t zeroChain[1];
    float g0, g50, g100;
};

using K = section_kind_t;
// Gives one 3-voice recipe its p2 entries of third and 2 * third. The other recipes write such
// fractions inline, for example 7.0 / 6.0.
constexpr double third = 1.0 / 3.0;

// Where an initialiser lists fewer entries than the capacity, the rest are zero. For example, {}
// for zeroChain leaves the kind as lowpass (value 0) with f, q and gainDb all 0.
inline constexpr recipe_t kRecipes[9] = {
    { 4, { 6.0f, 6.0f, 6.0f, 6.0f },
      { { 0, 0, 0.005, 0.298, 0, 0.5, true, 0.48 }, { 0, 0, 0.005, 0.298, 0, 1.5, true, 0.48 },
        { 0, 0, 0.005, 0.364, 0, 0.5, false, 0 }, { 0, 0, 0.005, 0.364, 0, 1.5, false, 0 } },
      0.0002f, 2, 1, 0,
      { { K::lowpass, 6500, 0.3f, 0 }, { K::lowpass, 8500, 0.5f, 0 } }, { { K::highpass, 350, 0.2f, 0 } }, {},
      1.045828f, 1.598836f, 2.258809f },
    { 4, { 6.0f, 6.0f, 6.0f, 6.0f },
      { { 0.006, 4.66, 0.005, 0.294, 0, 0.5, false, 0 }, { 0, 0, 0.005, 0.294, 0, 1.5, false, 0 },
        { 0.006, 5.98, 0.005, 0.36, 0, 0.5, false, 0 }, { 0, 0, 0.005, 0.36, 0, 1.5, false, 0 } },
      0.0002f, 2, 1, 0,
      { { K::lowpass, 5400, 0.62f, 0 }, { K::lowpass, 10000, 0.707f, 0 } }, { { K::highpass, 250, 0.35f, 0 } }, {},
      0.8784845f, 1.147482f, 1.288899f },
    { 4, { 10.275f, 10.12f, 10.286f, 10.22f },
      { { 0.009, 4.8, 0.002, 0.3, 0, 0.5, false, 0 }, { 0.001, 4.7, 0.0016, 0.3, 0, 1.5, false, 0 },
        { 0.008, 4.7, 0.002, 0.36, 0, 0.5, false, 0 }, { 0.001, 4.8, 0.0016, 0.36, 0, 1.5, false, 0 } },
      0.0002f, 1, 1, 0,
      { { K::lowpass, 4500, 0.62f, 0 } }, { { K::highpass, 260, 0.35f, 0 } }, {},
      0.9615766f, 1.216764f, 1.288719f },
    { 3, { 8.271f, 8.271f, 8.271f },
      { { 0.003, 0.21, 0.015, 12.32, 0, 0.5, true, 0.45 }, { 0.003, 0.22, 0.015, 12.32, 0, 7.0 / 6.0, true, 0.453 },
        { 0.002, 0.13, 0.015, 12.32, 0, 11.0 / 6.0, true, 0.448 } },
      0.00015f, 1, 1, 1,
      { { K::lowpass, 8000, 0.76f, 0 } }, { { K::highpass, 140, 0.4f, 0 } }, { { K::highShelf, 4250, 0.5f, -3 } },
      1.395691f, 1.477156f, 1.401922f },
    { 2, { 5.0f, 5.0f },
      { { 0.006, 2.0, 0.017, 8.32, 0, 0.5, false, 0 }, { 0.005, 2.0, 0.017, 8.32, 0, 1.4, false, 0 } },
      0.0002f, 1, 1, 0,
      { { K::lowpass, 7000, 0.4f, 0 } }, { { K::highpass, 160, 0.1f, 0 } }, {},
      0.7447809f, 1.019823f, 1.218712f },
    { 3, { 5.2f, 5.2f, 5.2f },
      { { 0.0051, 0.4, 0.0051, 4.04, 0, 0.5, false, 0 }, { 0.005, 0.59, 0.0052, 3.4, 0, 2.0 * third, false, 0 },
        { 0.0049, 0.61, 0.0049, 4.08, 0, third, false, 0 } },
      0.00015f, 2, 1, 0,
      { { K::lowpass, 14000, 0.3f, 0 }, { K::lowpass, 4800, 1.2f, 0 } }, { { K::highpass, 380, 0.4f, 0 } }, {},
      0.5518278f, 0.691591f, 0.7855353f },
    { 3, { 5.2f, 5.2f, 5.2f },
      { { 0.0059, 0.6, 0.0041, 10.96, 0, 0.5, true, 0.44 }, { 0.006, 0.6, 0.0041, 11.0, 0.34, 1.14, true, 0.465 },
        { 0.0059, 0.6, 0.0042, 11.04, 0.66, 1.86, true, 0.466 } },
      0.0002f, 3, 1, 0,
      { { K::highShelf, 6400, 0.6f, -15 }, { K::peak, 12000, 1.0f, -6 }, { K::lowpass, 13000, 0.8f, 0 } },
      { { K::lowShelf, 400, 0.8f, -24 } }, {},
      0.8481843f, 1.419734f, 3.087889f },
    { 2, { 6.0f, 6.0f },
      { { 0, 0, 0.03, 1.64, 0, 0.5, true, 0.1 }, { 0, 0, 0.03, 1.64, 0, 1.5, true, 0.1 } },
      0.0004f, 3, 1, 0,
      { { K::lowpass, 9500, 1.05f, 0 }, { K::lowpass, 11000, 1.1f, 0 }, { K::peak, 9400, 0.75f, -10 } },
      { { K::lowShelf, 130, 2.0f, -8 } }, {},
      1.654705f, 1.961807f, 2.157808f },
    { 2, { 9.0f, 9.0f },
      { { 0.005, 0.27, 0.007, 5.002, 0, 0.5, false, 0 }, { 0.005, 0.31, 0.007, 5.0, 0, 0.5, false, 0 } },
      0.0f, 1, 1, 1,
      { { K::lowpass, 6900, 0.9f, 0 } }, { { K::highpass, 100, 0.9f, 0 } }, { { K::peak, 4800, 0.8f, -3 } },
      1.021793f, 0.9754606f, 0.923459f },
};
} // namespace stillwater::ensemble_recipes
