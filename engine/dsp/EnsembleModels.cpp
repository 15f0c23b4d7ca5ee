/*
 * Builds the process-wide EnsembleModelTable from one constant row per model. Each row's three
 * coordinates per point become four floats with w set to 1, and its ARGB word becomes a
 * juce::Colour. GetEnsembleModelTable keeps the result in a function-local static, so it is built
 * once on the first call. A namespace-scope reference makes that first call during static
 * initialisation.
 */
#include "engine/dsp/EnsembleModels.h"

namespace stillwater
{
namespace
{
struct model_row_t
{
    const char* name;
    const char* label;
    uint32_t argb;
    float p[4][3]; // x, y, z; w is always 1
};

// Row m fills key m of all three maps, so the row order is the model numbering.
constexpr model_row_t kRows[kEnsembleModelCount] = {
    { "drift", "1978-A", 0xffd04000, { { -0.8f, -0.8f, 0.0f }, { -0.8f, 0.8f, 0.0f }, { 0.8f, -0.8f, 0.0f }, { 0.8f, 0.8f, 0.0f } } },
    { "spin", "1978-B", 0xff6e2816, { { -1.0f, -1.0f, 0.5f }, { -1.0f, 1.0f, 0.0f }, { 1.0f, -1.0f, 0.5f }, { 1.0f, 1.0f, 0.0f } } },
    { "arc", "2019-X", 0xff398d47, { { -0.9f, -1.0f, 1.0f }, { -0.9f, 1.0f, 0.4f }, { 0.9f, -1.0f, 1.0f }, { 0.9f, 1.0f, 0.4f } } },
    { "home", "1974-S", 0xffd38b3d, { { -1.0f, -0.95f, 0.3f }, { 0.0f, 0.95f, 1.0f }, { 1.0f, -0.95f, 0.3f }, { 0.0f, 0.95f, 1.0f } } },
    { "flat", "1979-Y", 0xff957742, { { 0.0f, -0.75f, 0.6f }, { 0.0f, 0.8f, 0.4f }, { 0.0f, -0.75f, 0.6f }, { 0.0f, 0.8f, 0.4f } } },
    { "heat", "1977-V", 0xff909090, { { 0.0f, -0.75f, 0.6f }, { -0.65f, 0.7f, 0.6f }, { 0.0f, -0.75f, 0.6f }, { 0.65f, 0.7f, 0.6f } } },
    { "glow", "1978-L", 0xff20506d, { { 0.0f, -0.95f, 0.3f }, { -0.75f, 0.9f, 1.0f }, { 0.0f, -0.95f, 0.3f }, { 0.75f, 0.9f, 1.0f } } },
    { "neon", "1984-J", 0xff809baf, { { -0.95f, 0.0f, 0.4f }, { -0.9f, 0.0f, 0.3f }, { 0.95f, 0.0f, 0.4f }, { 0.9f, 0.0f, 0.3f } } },
    { "glaze", "1982-C", 0xff009baf, { { -0.99f, 0.0f, 0.5f }, { -0.99f, 0.0f, 0.8f }, { 0.99f, 0.0f, 0.5f }, { 0.99f, 0.0f, 0.8f } } },
};

EnsembleModelTable Build()
{
    EnsembleModelTable t;
    for (uint32_t m = 0; m < kEnsembleModelCount; ++m)
    {
        const auto& r = kRows[m];
        ensemble_display_t d;
        for (int p = 0; p < 4; ++p)
        {
            // Point p fills indices 4p to 4p + 3. For example, point 2 lands in points[8] to
            // points[11], with points[11] set to 1.
            d.points[(size_t) (4 * p)] = r.p[p][0];
            d.points[(size_t) (4 * p + 1)] = r.p[p][1];
            d.points[(size_t) (4 * p + 2)] = r.p[p][2];
            d.points[(size_t) (4 * p + 3)] = 1.0f;
        }
        // juce::Colour reads the word as ARGB, so the top byte 0xff makes every model's colour
        // opaque.
        d.colour = juce::Colour (r.argb);
        // The table starts empty and each m is new, so none of the three emplace calls meets an
        // existing key.
        t.display.emplace (m, d);
        t.names.emplace (m, r.name);
        t.labels.emplace (m, r.label);
    }
    return t;
}

// Forces the build at load time; order-safe because Build() reads only kRows.
[[maybe_unused]] const EnsembleModelTable& loadTimeTable = GetEnsembleModelTable();
} // namespace

const EnsembleModelTable& GetEnsembleModelTable()
{
    // C++ initialises a function-local static once, even when the first calls race, and later
    // calls return the same object.
    static const EnsembleModelTable table = Build();
    return table;
}
} // namespace stillwater
