/*
 * Builds the shaping and sine tables at load time and copies each into a heap block owned for the
 * life of the process, exposing only a pointer. A shaping table samples a curve, holds its running
 * maximum between inputs 1 and 2, then fades its first entries toward zero.
 */
#include "engine/dsp/Tables.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace stillwater
{
template <size_t N>
std::array<float, N> ws_lut_helper (const std::function<float (float)>& curve, float range)
{
    std::array<float, N> t {};
    float v = 0.0f;
    // Entry i samples the curve at i * 2 * range / 256, which matches ws_lut_read's i / 128 input
    // scaled by range; with range 1.03, entry 128 reads the curve at 1.03.
    const float twoK = 2.0f * range;
    for (size_t i = 0; i < N; ++i)
    {
        const float x = ((float) i * twoK) * 0.00390625f;
        const float y = curve (x);
        // Up to 1 the curve is followed exactly; between 1 and 2 the value never falls; from 2 on
        // the last value is held.
        if (x <= 1.0f)
            v = y;
        else if (x < 2.0f)
            v = std::max (v, y);
        t[i] = 0.99f * v;
        // The fade runs once, as soon as entry 50 exists, because every earlier entry blends
        // toward it.
        if (i == 50)
        {
            // Fade the first entries toward zero: removes the curves' offset at 0.
            const float t50 = t[50];
            for (size_t j = 0; j < 50; ++j)
            {
                const float w = (float) j / 51.0f;
                // The result is w * t[j] + w * (1 - w) * t50, so entry 0 becomes exactly 0 and the
                // curve's own weight rises with j.
                t[j] = (t[j] - w * t50) * w + w * t50;
            }
        }
    }
    return t;
}

template <size_t N>
std::array<float, N> ws_lut_helper (const std::array<double, 6>& c, float range)
{
    return ws_lut_helper<N> (
        [c] (float xf) {
            const double x = (double) xf;
            double y = c[0];
            for (size_t i = 1; i < 6; ++i)
                y = y * x + c[i];
            return (float) y;
        },
        range);
}

template std::array<float, 256> ws_lut_helper<256> (const std::function<float (float)>&, float);
template std::array<float, 256> ws_lut_helper<256> (const std::array<double, 6>&, float);

float softClip (float x, float k)
{
    // Clamping k * x before the polynomial and dividing by k afterwards bounds the output by the
    // polynomial's value at 1.05, divided by k.
    const float y = std::clamp (k * x, -1.05f, 1.05f);
    const float c0 = -1.5015043e-16f, c1 = 1.0753317f, c2 = 9.109783e-16f, c3 = 0.17868364f, c4 = -8.442881e-16f,
                c5 = -0.24542536f;
    const float y2 = y * y, y3 = y2 * y, y4 = y3 * y, y5 = y4 * y;
    const float r = c0 + c1 * y + c2 * y2 + c3 * y3 + c4 * y4 + c5 * y5;
    return r / k;
}

namespace
{
template <size_t N>
const float* Keep (const std::array<float, N>& table)
{
    // Process-lifetime tables: released by the static destructor at unload.
    static std::vector<std::unique_ptr<float[]>> owners;
    // Each table gets its own block, so growing the vector moves only the unique_ptrs, never the
    // floats, and pointers returned earlier stay valid.
    auto block = std::make_unique<float[]> (N);
    std::copy (table.begin(), table.end(), block.get());
    owners.push_back (std::move (block));
    return owners.back().get();
}

template <size_t N>
std::array<float, N> SineCycle()
{
    std::array<float, N> t {};
    for (size_t i = 0; i < N; ++i)
        t[i] = std::sin ((float) i * 6.2831855f * (1.0f / (float) N));
    return t;
}
} // namespace

// Built in this order at load time, before any processor exists.
const float* const shaper_lut_a = Keep (ws_lut_helper<256> (kCurveA, 1.03f));
const float* const sine_lut_512 = Keep (SineCycle<512>());
const float* const shaper_lut_b = Keep (ws_lut_helper<256> (kCurveB, 1.02f));
// softClip is bound with k = 1, so this table holds the unscaled clipped polynomial.
const float* const softclip_lut = Keep (ws_lut_helper<256> (std::function<float (float)> (std::bind (softClip, std::placeholders::_1, 1.0f)), 0.98f));
const float* const sine_lut_256 = Keep (SineCycle<256>());
} // namespace stillwater
