#include "engine/dsp/FormantBank.h"

#include "engine/dsp/Tables.h"

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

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

namespace
{
inline __m128 LoadTwoPairs (const float* a, const float* b) noexcept
{
    return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (a)),
                         reinterpret_cast<const __m64*> (b));
}

inline void StoreTwoPairs (float* a, float* b, __m128 v) noexcept
{
    _mm_storel_pi (reinterpret_cast<__m64*> (a), v);
    _mm_storeh_pi (reinterpret_cast<__m64*> (b), v);
}

// Filters f (lanes 0, 1) and g (lanes 2, 3), direct form I with lane coefficients c.
inline __m128 TickPathPair (SweptBandpass<2>& f, SweptBandpass<2>& g, const float (*c)[4], __m128 x) noexcept
{
    auto& s = f.state;
    auto& t = g.state;
    const __m128 X1 = LoadTwoPairs (s.x1, t.x1), X2 = LoadTwoPairs (s.x2, t.x2);
    const __m128 Y1 = LoadTwoPairs (s.y1, t.y1), Y2 = LoadTwoPairs (s.y2, t.y2);
    __m128 acc = _mm_mul_ps (_mm_load_ps (c[0]), x);
    acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (c[1]), X1));
    acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (c[2]), X2));
    acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (c[3]), Y1));
    acc = _mm_add_ps (acc, _mm_mul_ps (_mm_load_ps (c[4]), Y2));
    const __m128 y = _mm_mul_ps (_mm_load_ps (c[5]), acc);
    StoreTwoPairs (s.x2, t.x2, X1);
    StoreTwoPairs (s.x1, t.x1, x);
    StoreTwoPairs (s.y2, t.y2, Y1);
    StoreTwoPairs (s.y1, t.y1, y);
    return y;
}
} // namespace

void FormantBank::CopyLanes (int filter) noexcept
{
    const auto& f = filters[(size_t) filter];
    // Filter 2p + s of path p: stage s, pair p / 2, lanes 2 (p % 2) and 2 (p % 2) + 1.
    const int path = filter / 2, stage = filter % 2;
    float (*c)[4] = laneCoefs[stage][path / 2];
    const bandpass_coefs_t& k = f.current;
    const float values[6] = { k.b0, k.b1, k.b2, k.na1, k.na2, k.inva0 };
    for (int j = 0; j < 6; ++j)
        c[j][2 * (path % 2)] = c[j][2 * (path % 2) + 1] = values[j];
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

    // Two paths side by side per register; each lane runs SweptBandpass::Tick's
    // operations in order, so the result is bit for bit the one-path form.
    alignas (16) float y[4][2];
    const __m128 in = _mm_setr_ps (xs[0], xs[1], xs[0], xs[1]);
    for (int q = 0; q < 2; ++q)
    {
        for (int p = 2 * q; p < 2 * q + 2; ++p)
        {
            for (int filter = 2 * p; filter < 2 * p + 2; ++filter)
            {
                auto& f = filters[(size_t) filter];
                const float before = f.position;
                f.SetPosition (pos[p]);
                if (f.position != before)
                    CopyLanes (filter);
            }
        }
        const __m128 a = TickPathPair (filters[(size_t) (4 * q)], filters[(size_t) (4 * q + 2)], laneCoefs[0][q], in);
        const __m128 b = TickPathPair (filters[(size_t) (4 * q + 1)], filters[(size_t) (4 * q + 3)], laneCoefs[1][q], a);
        _mm_store_ps (y[2 * q], b);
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
