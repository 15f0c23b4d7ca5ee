#pragma once
// The chorus stage: nine ensemble units (unit k has model k), their rebuild
// for a rate, and the per-frame halo crossfade with inverted mono and mix.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/dsp/Ensemble.h"

namespace stillwater
{
// The smoothed controls the stage reads (all 0..1 except halo, 0..8).
struct ensemble_controls_t
{
    float mix = 0.0f;
    float halo = 0.0f;
    float tone = 0.0f;
    float invertedMono = 0.0f;
    float grit = 0.0f;
};

// Nine units built for the rate, in model order, pre-rolled on this thread.
std::vector<Ensemble> RebuildEnsembleModels (uint64_t rate);
// Replaces units by nine new ones; on failure (allocation) the old ones stay.
void RebuildEnsembleModels (std::vector<Ensemble>& units, uint64_t rate);
void ClearEnsembles (std::vector<Ensemble>& units) noexcept;

// The units a frame ticks: i and j crossfaded by f, third ticked and discarded (-1: none).
struct halo_split_t
{
    int i = 0;
    int j = 1;
    int third = -1;
    float f = 0.0f;
};
// Halo clamped to 0..8, NaN taken as 0.
inline halo_split_t SplitHalo (float halo) noexcept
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

// What a frame derives from the controls; it changes only when they move.
struct ensemble_frame_t
{
    ensemble_controls_t controls; // the controls it was derived from
    float tone = 1.0f;            // the units' tone (1 - the control)
    float gritAmount = 0.0f;      // the units' noise amount
    float preShape = 0.0f;        // the grit shaping's blend
    halo_split_t split;
};
ensemble_frame_t DeriveEnsembleFrame (const ensemble_controls_t& c) noexcept;
// True when c is bit for bit the controls f was derived from.
inline bool SameEnsembleControls (const ensemble_frame_t& f, const ensemble_controls_t& c) noexcept
{
    return std::memcmp (&f.controls, &c, sizeof c) == 0;
}

// One frame of the chorus stage, in place. The caller gates it on mix > 1e-5 and
// draws noiseU (0..1) only when it runs. units must hold nine units.
void ProcessEnsembleChorus (std::vector<Ensemble>& units, const float* gritTable, const ensemble_controls_t& c,
                            float noiseU, float& left, float& right) noexcept;
// The same with the frame's derived values already at hand (f from DeriveEnsembleFrame).
void ProcessEnsembleChorus (std::vector<Ensemble>& units, const float* gritTable, const ensemble_frame_t& f,
                            float noiseU, float& left, float& right) noexcept;
} // namespace stillwater
