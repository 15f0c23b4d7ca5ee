/*
 * Checks the table of ensemble models used for display: each of the nine models has exactly one
 * display entry, name and label, and model 9 has none. Each display holds four points of four
 * floats, the fourth always 1. The second test pins each model's name, label, ARGB colour and the
 * first and last point to exact values, so any change to the table must be repeated here.
 */
#include "engine/dsp/EnsembleModels.h"

#include <gtest/gtest.h>

using namespace stillwater;

TEST (EnsembleModelTable, EveryModelHasOneEntryInEachMap)
{
    const auto& t = GetEnsembleModelTable();
    // Each map has exactly nine entries, and the loop below confirms they are the keys 0 to 8.
    EXPECT_EQ (t.display.size(), 9u);
    EXPECT_EQ (t.names.size(), 9u);
    EXPECT_EQ (t.labels.size(), 9u);
    for (uint32_t m = 0; m < 9; ++m)
    {
        EXPECT_EQ (t.display.count (m), 1u) << m;
        EXPECT_EQ (t.names.count (m), 1u) << m;
        EXPECT_EQ (t.labels.count (m), 1u) << m;
        const auto& points = t.display.at (m).points;
        // Sixteen floats are four points of four values; indices 3, 7, 11 and 15 hold 1.
        EXPECT_EQ (points.size(), 16u);
        for (size_t p = 0; p < 4; ++p)
            EXPECT_EQ (points[4 * p + 3], 1.0f) << "model " << m << " point " << p;
    }
    EXPECT_EQ (t.display.count (9), 0u);
}

TEST (EnsembleModelTable, RowsAsTheScreenDrawsThem)
{
    struct row_t { uint32_t model; const char* name; const char* label; uint32_t argb; float x1, y1, z1, x4, y4, z4; };
    const row_t rows[] = {
        { 0, "drift", "1978-A", 0xffd04000, -0.8f, -0.8f, 0.0f, 0.8f, 0.8f, 0.0f },
        { 1, "spin", "1978-B", 0xff6e2816, -1.0f, -1.0f, 0.5f, 1.0f, 1.0f, 0.0f },
        { 2, "arc", "2019-X", 0xff398d47, -0.9f, -1.0f, 1.0f, 0.9f, 1.0f, 0.4f },
        { 3, "home", "1974-S", 0xffd38b3d, -1.0f, -0.95f, 0.3f, 0.0f, 0.95f, 1.0f },
        { 4, "flat", "1979-Y", 0xff957742, 0.0f, -0.75f, 0.6f, 0.0f, 0.8f, 0.4f },
        { 5, "heat", "1977-V", 0xff909090, 0.0f, -0.75f, 0.6f, 0.65f, 0.7f, 0.6f },
        { 6, "glow", "1978-L", 0xff20506d, 0.0f, -0.95f, 0.3f, 0.75f, 0.9f, 1.0f },
        { 7, "neon", "1984-J", 0xff809baf, -0.95f, 0.0f, 0.4f, 0.9f, 0.0f, 0.3f },
        { 8, "glaze", "1982-C", 0xff009baf, -0.99f, 0.0f, 0.5f, 0.99f, 0.0f, 0.8f },
    };
    const auto& t = GetEnsembleModelTable();
    for (const auto& r : rows)
    {
        EXPECT_EQ (t.names.at (r.model), r.name);
        EXPECT_EQ (t.labels.at (r.model), r.label);
        // Colours are compared as packed 32-bit ARGB words.
        EXPECT_EQ (t.display.at (r.model).colour.getARGB(), r.argb) << r.model;
        const auto& p = t.display.at (r.model).points;
        // Indices 0-2 are the first point's x, y and z, and 12-14 the last point's.
        EXPECT_EQ (p[0], r.x1);
        EXPECT_EQ (p[1], r.y1);
        EXPECT_EQ (p[2], r.z1);
        EXPECT_EQ (p[12], r.x4);
        EXPECT_EQ (p[13], r.y4);
        EXPECT_EQ (p[14], r.z4);
    }
    // Models 7 and 8 differ only in the red byte.
    EXPECT_EQ (t.display.at (7).colour.getARGB() ^ t.display.at (8).colour.getARGB(), 0x00800000u);
}
