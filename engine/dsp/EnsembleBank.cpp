/*
 * Builds, clears and runs the chorus stage's bank of ensemble units. The in-place rebuild builds
 * one unit per model for the rate before it drops the old ones. For each frame,
 * DeriveEnsembleFrame turns the controls into the units' tone, grit amount, pre-shaping blend and
 * halo split. ProcessEnsembleChorus then shapes the dry pair through the grit table, steps the one
 * to three units the split names and crossfades two of them. Last it may blend toward an inverted
 * mono sum and mixes the result with the dry pair.
 */
#include "engine/dsp/EnsembleBank.h"

#include <algorithm>

#include "engine/dsp/LutPair.h"
#include "engine/dsp/Tables.h"

namespace stillwater
{
std::vector<Ensemble> RebuildEnsembleModels (uint64_t rate)
{
    std::vector<Ensemble> units;
    units.reserve (kEnsembleModelCount);
    for (EnsembleModel m = 0; m < kEnsembleModelCount; ++m)
        units.emplace_back (m, rate);
    return units;
}

void RebuildEnsembleModels (std::vector<Ensemble>& units, uint64_t rate)
{
    // Built aside first, so a failure never leaves fewer than nine units.
    auto fresh = RebuildEnsembleModels (rate);
    while (! units.empty())
        units.pop_back(); // last to first
    units = std::move (fresh);
}

void ClearEnsembles (std::vector<Ensemble>& units) noexcept
{
    for (auto& u : units)
        u.Clear();
}

ensemble_frame_t DeriveEnsembleFrame (const ensemble_controls_t& c) noexcept
{
    ensemble_frame_t f;
    f.controls = c;
    // The tone is inverted: a control of 0 gives the units a tone of 1, which in StepModel takes
    // the zero-tone output in full (mix = f + t (z - f)).
    f.tone = 1.0f - c.tone;
    // Grit below 0.5 adds no noise, and above it the amount rises linearly: grit 0.8 gives 0.3,
    // grit 1 gives 0.5.
    f.gritAmount = std::min (1.0f, std::max (0.0f, c.grit - 0.5f));
    // Both branches meet at grit 0.5, since 0.5 * 0.5 and 0.75 - 0.5 * 1.0 are both 0.25; grit 1
    // gives 0.75.
    f.preShape = c.grit < 0.5f ? 0.5f * c.grit : 0.75f - 0.5f * (2.0f - 2.0f * c.grit);
    f.split = SplitHalo (c.halo);
    return f;
}

void ProcessEnsembleChorus (std::vector<Ensemble>& units, const float* gritTable, const ensemble_controls_t& c,
                            float noiseU, float& left, float& right) noexcept
{
    ProcessEnsembleChorus (units, gritTable, DeriveEnsembleFrame (c), noiseU, left, right);
}

void ProcessEnsembleChorus (std::vector<Ensemble>& units, const float* gritTable, const ensemble_frame_t& f,
                            float noiseU, float& left, float& right) noexcept
{
    const ensemble_controls_t& c = f.controls;
    const halo_split_t& h = f.split;

    // (left, right) ride in the low lanes of one register: the same operations
    // per lane as the scalar form.
    const __m128 dry = _mm_setr_ps (left, right, 0.0f, 0.0f);
    const __m128 shaped = ws_lut_read_pair (gritTable, _mm_mul_ps (_mm_set1_ps (1.02f), dry));
    const __m128 pre = _mm_add_ps (dry, _mm_mul_ps (_mm_set1_ps (f.preShape), _mm_sub_ps (shaped, dry)));

    // Maps noiseU from 0..1 to the -1..1 that Step expects: 0.75 gives 0.5.
    const float n = (noiseU - 0.5f) + (noiseU - 0.5f);

    // The units that run this frame take the controls as arguments.
    Ensemble* const u = units.data();
    // Every unit steps on the same pre-shaped input. At halo 8, j equals i, so ub keeps ua and the
    // crossfade returns that one unit.
    const __m128 ua = u[h.i].Step (pre, n, f.tone, f.gritAmount);
    __m128 ub = ua;
    if (h.j != h.i)
        ub = u[h.j].Step (pre, n, f.tone, f.gritAmount);
    // The third unit's output is dropped, but stepping it still advances its modulators and writes
    // its delay lines.
    if (h.third >= 0)
        u[h.third].Step (pre, n, f.tone, f.gritAmount);

    // Halo 2.25 gives i 2, j 3 and f 0.25, so this is three quarters unit 2 and one quarter unit
    // 3.
    __m128 e = _mm_add_ps (ua, _mm_mul_ps (_mm_set1_ps (h.f), _mm_sub_ps (ub, ua)));

    if (c.invertedMono > 1e-5f)
    {
        const float eL = _mm_cvtss_f32 (e);
        const float eR = _mm_cvtss_f32 (_mm_shuffle_ps (e, e, _MM_SHUFFLE (1, 1, 1, 1)));
        // m = 0.93 (eL - 0.8 eR) goes to both lanes, so at invertedMono 1 both channels carry m.
        const float m = (eL - 0.8f * eR) * 0.93f;
        e = _mm_add_ps (e, _mm_mul_ps (_mm_set1_ps (c.invertedMono), _mm_sub_ps (_mm_set1_ps (m), e)));
    }

    // A mix of 0 returns the dry pair and a mix of 1 returns the effected pair.
    const __m128 out = _mm_add_ps (dry, _mm_mul_ps (_mm_set1_ps (c.mix), _mm_sub_ps (e, dry)));
    left = _mm_cvtss_f32 (out);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
}
} // namespace stillwater
