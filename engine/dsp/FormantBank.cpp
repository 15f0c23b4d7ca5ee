#include "engine/dsp/FormantBank.h"

#include "engine/dsp/Tables.h"

#include <algorithm>
#include <cmath>

float FormantBank::SetFrequency (int filter, int set)
{
    const double lo = kLowHz[filter], hi = kHighHz[filter];
    return (float) (lo * std::pow (hi / lo, set / 15.0));
}

float FormantBank::SetTwoQ (int set)
{
    // Q rises to its peak mid-table, where the formants sit closest together.
    if (set <= 7)
        return 12.8f * (1.0f + (float) set / 7.0f);
    return 25.6f - 1.6f * (float) (set - 8);
}

std::unique_ptr<FormantBank> FormantBank::Create (uint64_t rate)
{
    auto bank = std::make_unique<FormantBank>();
    for (int k = 0; k < kFilters; ++k)
        for (int i = 0; i < SweptBandpass<2>::kSets; ++i)
            bank->filters[(size_t) k].sets[(size_t) i] = DesignBandpass (SetFrequency (k, i), SetTwoQ (i), rate);
    return bank;
}

float FormantBank::VowelGain (float v) noexcept
{
    if (v <= 0.25f)
        return 1.0f + 0.95f * 4.0f * v;
    if (v <= 0.5f)
        return 2.2f - 0.25f * (2.0f - 4.0f * v);
    if (v <= 0.75f)
        return 1.45f + 0.75f * (3.0f - 4.0f * v);
    return 0.85f + 0.6f * (4.0f - 4.0f * v);
}

void FormantBank::Process (float& left, float& right, float m, float v, float t, float g) noexcept
{
    const float gain = VowelGain (v);

    float w1, w4;
    if (t < 0.5f)
    {
        w1 = 2.0f - 2.0f * t;
        w4 = 0.75f + 0.25f * 2.0f * t;
    }
    else
    {
        w1 = 0.75f + 0.25f * (2.0f - 2.0f * t);
        w4 = 2.0f - (2.0f - 2.0f * t);
    }

    const float xl = left, xr = right;
    const float sl = stillwater::ws_lut_read (stillwater::shaper_lut_a, xl);
    const float sr = stillwater::ws_lut_read (stillwater::shaper_lut_a, xr);
    const std::array<float, 2> xs { xl + g * (sl - xl), xr + g * (sr - xr) };

    const auto lerp = [] (float a, float b, float u) { return a + (b - a) * u; };
    float pos[4] { v, v, v, v };
    if (t >= 0.5f)
    {
        pos[0] = lerp (std::min (1.25f * v, 1.0f), v, 2.0f - 2.0f * t);
        pos[1] = lerp (std::min (1.15f * v, 1.0f), v, 2.0f - 2.0f * t);
    }
    else
        pos[3] = lerp (0.7f * v, v, 2.0f * t);

    std::array<float, 2> y[4];
    for (int p = 0; p < 4; ++p)
    {
        auto& first = filters[(size_t) (2 * p)];
        auto& second = filters[(size_t) (2 * p + 1)];
        first.SetPosition (pos[p]);
        const auto a = first.Tick (xs);
        second.SetPosition (pos[p]);
        y[p] = second.Tick (a);
    }

    const float scale = gain * 5.0f;
    float wet[2];
    for (size_t c = 0; c < 2; ++c)
        wet[c] = scale * (pathGain[0] * w1 * y[0][c] + pathGain[1] * y[1][c] + pathGain[2] * y[2][c]
                          + pathGain[3] * w4 * y[3][c]);

    // Dry stays full up to the knob's middle while the wet rises; above it the dry fades.
    if (m <= 0.5f)
    {
        left = xl + 2.0f * m * wet[0];
        right = xr + 2.0f * m * wet[1];
    }
    else
    {
        left = (2.0f - 2.0f * m) * xl + wet[0];
        right = (2.0f - 2.0f * m) * xr + wet[1];
    }
}

void FormantBank::Clear() noexcept
{
    for (auto& f : filters)
        f.state = {};
}
