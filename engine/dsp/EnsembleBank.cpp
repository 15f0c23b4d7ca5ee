#include "engine/dsp/EnsembleBank.h"

#include <algorithm>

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

halo_split_t SplitHalo (float halo) noexcept
{
    // !(h > 0) also takes NaN to 0 before the truncation.
    const float h = ! (halo > 0.0f) ? 0.0f : std::min (halo, 8.0f);
    halo_split_t s;
    s.i = (int) h;
    s.j = s.i + 1 < 8 ? s.i + 1 : 8;
    s.f = std::min (1.0f, std::max (0.0f, h - (float) s.i));
    if (s.i + 1 < 8 && s.f > 1e-5f)
        s.third = (s.f >= 0.5f || s.i == 0) ? s.j + 1 : s.i - 1;
    return s;
}

void ProcessEnsembleChorus (std::vector<Ensemble>& units, const float* gritTable, const ensemble_controls_t& c,
                            float noiseU, float& left, float& right) noexcept
{
    const float tone = 1.0f - c.tone;
    const float gritAmount = std::min (1.0f, std::max (0.0f, c.grit - 0.5f));
    const halo_split_t h = SplitHalo (c.halo);
    // Only the units that run this frame read their controls.
    for (int k : { h.i, h.j, h.third })
        if (k >= 0)
        {
            units[(size_t) k].tone = tone;
            units[(size_t) k].gritAmount = gritAmount;
        }

    const float dryL = left, dryR = right;
    const float a = c.grit < 0.5f ? 0.5f * c.grit : 0.75f - 0.5f * (2.0f - 2.0f * c.grit);
    const float sL = ws_lut_read (gritTable, 1.02f * dryL);
    const float sR = ws_lut_read (gritTable, 1.02f * dryR);
    const float preL = dryL + a * (sL - dryL);
    const float preR = dryR + a * (sR - dryR);

    const float n = (noiseU - 0.5f) + (noiseU - 0.5f);

    float aL = preL, aR = preR;
    units[(size_t) h.i].Tick (aL, aR, n);
    float bL = aL, bR = aR;
    if (h.j != h.i)
    {
        bL = preL;
        bR = preR;
        units[(size_t) h.j].Tick (bL, bR, n);
    }
    if (h.third >= 0)
    {
        float tL = preL, tR = preR;
        units[(size_t) h.third].Tick (tL, tR, n);
    }

    float eL = aL + h.f * (bL - aL);
    float eR = aR + h.f * (bR - aR);

    if (c.invertedMono > 1e-5f)
    {
        const float m = (eL - 0.8f * eR) * 0.93f;
        eL += c.invertedMono * (m - eL);
        eR += c.invertedMono * (m - eR);
    }

    left = dryL + c.mix * (eL - dryL);
    right = dryR + c.mix * (eR - dryR);
}
} // namespace stillwater
