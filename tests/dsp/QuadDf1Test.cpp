// Four lanes with their own coefficients must each run exactly as a scalar section.
#include "engine/dsp/QuadDf1.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace stillwater;

TEST (QuadDf1, EveryLaneMatchesTheScalarSection)
{
    const BiquadCoefs sections[2] = { biquad::Lowpass (48000, 7600.0f, 1.42), biquad::Allpass (96000, 3000.0f, 1.8) };
    QuadDf1 quad;
    StereoBiquad scalar[2];
    for (int s = 0; s < 2; ++s)
    {
        quad.SetSection (s, sections[s]);
        scalar[s].coefs = sections[s];
    }
    for (int n = 0; n < 4000; ++n)
    {
        // Distinct inputs per lane, with a burst of large values and a run of zeros.
        alignas (16) float x[4];
        for (int lane = 0; lane < 4; ++lane)
            x[lane] = n < 3000 ? std::sin (0.01f * (float) (n * (lane + 1))) * (n % 500 < 10 ? 1e6f : 1.0f) : 0.0f;
        alignas (16) float y[4];
        _mm_store_ps (y, quad.Step (_mm_load_ps (x)));
        for (int lane = 0; lane < 4; ++lane)
        {
            const float expected = scalar[lane / 2].Step (lane % 2, x[lane]);
            ASSERT_EQ (std::memcmp (&y[lane], &expected, sizeof expected), 0)
                << "lane " << lane << " at " << n << ": " << y[lane] << " vs " << expected;
        }
    }
    quad.ClearState();
    alignas (16) float y[4];
    _mm_store_ps (y, quad.Step (_mm_setzero_ps()));
    for (float v : y)
        EXPECT_EQ (v, 0.0f);
}
