/*
 * Checks the two shaping curves and the soft-clip table at sampled entries, then the readers. The
 * shaping read is odd-symmetric, interpolates linearly, holds the last entry and maps NaN to it.
 * The sine read wraps its phase and returns 0 for NaN.
 */
#include "engine/dsp/Tables.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace stillwater;

TEST (Tables, TellingEntries)
{
    // These are spot values with a 2e-4 tolerance.
    struct row_t { const float* table; int index; float expected; };
    const row_t rows[] = {
        { shaper_lut_a, 0, 0.0f }, { shaper_lut_a, 50, 0.4892f }, { shaper_lut_a, 128, 0.8991f }, { shaper_lut_a, 200, 0.9131f },
        { shaper_lut_b, 0, 0.0f }, { shaper_lut_b, 50, 0.5024f }, { shaper_lut_b, 128, 0.9400f }, { shaper_lut_b, 255, 0.9734f },
        { softclip_lut, 0, 0.0f }, { softclip_lut, 50, 0.4155f }, { softclip_lut, 128, 0.9902f }, { softclip_lut, 200, 1.0125f },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (r.table[r.index], r.expected, 2e-4f) << "entry " << r.index;
    // Curve A falls again past its peak, the table holds flat.
    for (int i = 152; i < 256; ++i)
        EXPECT_FLOAT_EQ (shaper_lut_a[i], shaper_lut_a[151]);
    // softClip can give more than 1: at input 1.0 it returns about 1.0086.
    EXPECT_NEAR (softClip (1.0f, 1.0f), 1.00859f, 1e-4f);
    EXPECT_NEAR (softClip (1.05f, 1.0f), 1.02271f, 1e-4f);
}

TEST (Tables, ShapingReadIsOddHoldsTheEndAndSurvivesNaN)
{
    EXPECT_EQ (ws_lut_read (shaper_lut_b, 0.0f), 0.0f);
    EXPECT_EQ (ws_lut_read (shaper_lut_b, -0.0f), 0.0f);
    for (float x : { 0.1f, 0.5f, 1.3f })
        EXPECT_EQ (ws_lut_read (shaper_lut_b, -x), -ws_lut_read (shaper_lut_b, x));
    const float mid = 0.5f * (shaper_lut_b[254] + shaper_lut_b[255]);
    // 254.5 / 128 falls halfway between entries 254 and 255, which shows the read scales x by 128
    // and interpolates.
    EXPECT_NEAR (ws_lut_read (shaper_lut_b, 254.5f / 128.0f), mid, 1e-6f);
    // From 255 / 128 upward, and for infinity and NaN, the read returns the last entry.
    for (float x : { 255.0f / 128.0f, 3.0f, 1e30f, INFINITY, NAN })
        EXPECT_EQ (ws_lut_read (shaper_lut_b, x), shaper_lut_b[255]) << x;
}

TEST (Tables, SineReadWrapsAndInterpolates)
{
    EXPECT_EQ (sine_lut_read<512> (sine_lut_512, 0.0), 0.0f);
    EXPECT_NEAR (sine_lut_read<512> (sine_lut_512, 0.25), 1.0f, 1e-6f);
    EXPECT_NEAR (sine_lut_read<256> (sine_lut_256, 0.25f), 1.0f, 1e-6f);
    // A phase within the last step interpolates between entry 511 and entry 0, which is how the
    // read wraps.
    const double p = (511.0 + 0.5) / 512.0;
    EXPECT_NEAR (sine_lut_read<512> (sine_lut_512, p), 0.5f * (sine_lut_512[511] + sine_lut_512[0]), 1e-6f);
    // A NaN phase reads as 0.
    EXPECT_EQ (sine_lut_read<512> (sine_lut_512, std::nan ("")), 0.0f);
}
