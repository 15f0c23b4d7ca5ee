#include "engine/dsp/LutPair.h"
#include "engine/dsp/Tables.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>
#include <gtest/gtest.h>

namespace
{
uint32_t Bits (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}
} // namespace

// Both lanes must give the scalar read bit for bit (sign of zero included):
// table ends, the last interpolated step, out of range, signed zeros and
// non-finite values, then a dense sweep across the table.
TEST (LutPair, EveryLaneMatchesTheScalarRead)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> xs { 0.0f, -0.0f, 1e-30f, -1e-30f, 1.0f / 128.0f, 254.0f / 128.0f, 254.99998f / 128.0f,
                            255.0f / 128.0f, -255.0f / 128.0f, 3.0f, -3.0f, 1e30f, inf, -inf, std::nanf (""),
                            -std::nanf ("") };
    for (int k = -3000; k <= 3000; ++k)
        xs.push_back ((float) k * 0.000731f);

    const struct
    {
        const char* name;
        const float* table;
    } tables[] { { "shaper a", stillwater::shaper_lut_a },
                 { "shaper b", stillwater::shaper_lut_b },
                 { "soft clip", stillwater::softclip_lut } };
    for (const auto& t : tables)
        for (size_t n = 0; n < xs.size(); ++n)
        {
            // Each value once in each lane, the other lane holding a different one.
            const float a = xs[n], b = xs[(n * 7 + 3) % xs.size()];
            alignas (16) float out[4];
            _mm_store_ps (out, stillwater::ws_lut_read_pair (t.table, _mm_setr_ps (a, b, 0.0f, 0.0f)));
            ASSERT_EQ (Bits (out[0]), Bits (stillwater::ws_lut_read (t.table, a))) << t.name << " x " << a;
            ASSERT_EQ (Bits (out[1]), Bits (stillwater::ws_lut_read (t.table, b))) << t.name << " x " << b;
        }
}
