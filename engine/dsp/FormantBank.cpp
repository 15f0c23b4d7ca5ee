#include "engine/dsp/FormantBank.h"

#include "engine/dsp/LutPair.h"
#include "engine/dsp/StereoDf1.h"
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

void FormantBank::Follow (float v, float t) noexcept
{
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
    weights[0] = pathGain[0] * w1;
    weights[1] = pathGain[1];
    weights[2] = pathGain[2];
    weights[3] = pathGain[3] * w4;
    scale = VowelGain (v) * 5.0f;

    const auto lerp = [] (float a, float b, float u) { return a + (b - a) * u; };
    float pos[kPaths] { v, v, v, v };
    if (t >= 0.5f)
    {
        pos[0] = lerp (std::min (1.25f * v, 1.0f), v, 2.0f - 2.0f * t);
        pos[1] = lerp (std::min (1.15f * v, 1.0f), v, 2.0f - 2.0f * t);
    }
    else
        pos[3] = lerp (0.7f * v, v, 2.0f * t);

    for (int p = 0; p < kPaths; ++p)
        for (int stage = 0; stage < 2; ++stage)
        {
            auto& f = filters[(size_t) (2 * p + stage)];
            if (! f.SetPosition (pos[p]))
                continue;
            const auto& k = f.current;
            const float values[6] { k.b0, k.b1, k.b2, k.na1, k.na2, k.inva0 };
            for (int j = 0; j < 6; ++j)
                stageCoefs[stage][j][p] = values[j];
        }
    lastVowel = v;
    lastTone = t;
}

namespace
{
// A channel's two stages in series. The second stage's input history is the
// first stage's output history, so it is read from there and not kept twice.
inline __m128 TickBothStages (FormantBank::history_t& h0, FormantBank::history_t& h1, const float (*c0)[4],
                              const float (*c1)[4], __m128 x) noexcept
{
    const __m128 X1 = _mm_load_ps (h0.x1), Y1 = _mm_load_ps (h0.y1), Y2 = _mm_load_ps (h0.y2);
    const __m128 a = stillwater::Df1Lanes (c0, x, X1, _mm_load_ps (h0.x2), Y1, Y2);
    _mm_store_ps (h0.x2, X1);
    _mm_store_ps (h0.x1, x);
    _mm_store_ps (h0.y2, Y1);
    _mm_store_ps (h0.y1, a);

    const __m128 Z1 = _mm_load_ps (h1.y1);
    const __m128 y = stillwater::Df1Lanes (c1, a, Y1, Y2, Z1, _mm_load_ps (h1.y2));
    _mm_store_ps (h1.y2, Z1);
    _mm_store_ps (h1.y1, y);
    return y;
}
} // namespace

__m128 FormantBank::Process (__m128 x, float m, float v, float t, float g) noexcept
{
    if (! (v == lastVowel && t == lastTone))
        Follow (v, t);

    const __m128 s = stillwater::ws_lut_read_pair (stillwater::shaper_lut_a, x);
    const __m128 xs = _mm_add_ps (x, _mm_mul_ps (_mm_set1_ps (g), _mm_sub_ps (s, x)));

    // Per channel the four paths side by side, first stage then second.
    const __m128 yl = TickBothStages (history[0][0], history[1][0], stageCoefs[0], stageCoefs[1],
                                      _mm_shuffle_ps (xs, xs, _MM_SHUFFLE (0, 0, 0, 0)));
    const __m128 yr = TickBothStages (history[0][1], history[1][1], stageCoefs[0], stageCoefs[1],
                                      _mm_shuffle_ps (xs, xs, _MM_SHUFFLE (1, 1, 1, 1)));

    // The weighted sum path 0 + 1 + 2 + 3 in that order, both channels in the low lanes.
    const __m128 W = _mm_load_ps (weights);
    const __m128 pl = _mm_mul_ps (W, yl), pr = _mm_mul_ps (W, yr);
    const __m128 lo = _mm_unpacklo_ps (pl, pr), hi = _mm_unpackhi_ps (pl, pr); // (l0 r0 l1 r1), (l2 r2 l3 r3)
    __m128 sum = _mm_add_ps (lo, _mm_movehl_ps (lo, lo));
    sum = _mm_add_ps (sum, hi);
    sum = _mm_add_ps (sum, _mm_movehl_ps (hi, hi));
    const __m128 wet = _mm_mul_ps (_mm_set1_ps (scale), sum);

    // Dry stays full up to the knob's middle while the wet rises; above it the dry fades.
    if (m <= 0.5f)
        return _mm_add_ps (x, _mm_mul_ps (_mm_set1_ps (2.0f * m), wet));
    return _mm_add_ps (_mm_mul_ps (_mm_set1_ps (2.0f - 2.0f * m), x), wet);
}

SweptBandpass<2>::state_t FormantBank::FilterState (int k) const noexcept
{
    SweptBandpass<2>::state_t s {};
    if (! (k >= 0 && k < kFilters))
        return s;
    const int p = k / 2;
    for (int c = 0; c < 2; ++c)
    {
        const history_t& h = history[k % 2][c];
        // A second stage's input history is its first stage's output history.
        const history_t& in = history[0][c];
        s.x1[c] = k % 2 == 0 ? h.x1[p] : in.y1[p];
        s.x2[c] = k % 2 == 0 ? h.x2[p] : in.y2[p];
        s.y1[c] = h.y1[p];
        s.y2[c] = h.y2[p];
    }
    return s;
}

void FormantBank::Clear() noexcept
{
    for (auto& stage : history)
        for (auto& h : stage)
            h = {};
}
