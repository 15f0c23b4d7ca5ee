#pragma once
// The read-speed source of one modulated delay line: a table sine and a
// triangle, each a relative speed deviation around 1.
#include <cstdint>

#include "engine/dsp/Tables.h"

namespace stillwater
{
struct EnsModulator
{
    double sineDepth = 0.0;
    double triDepth = 0.0;
    double sineInc = 0.0;  // cycles per sample, phase 0..1
    double triInc = 0.0;   // phase units per sample, phase 0..2
    double sinePhase = 0.0;
    double triPhase = 0.0;
    bool clip = false;
    double clipLimit = 0.0;

    EnsModulator() = default;
    // Frequencies in Hz become increments f / rate (0 at rate 0).
    EnsModulator (double sineDepthIn, double sineHz, double triDepthIn, double triHz, uint64_t rate,
                  double sinePhaseIn, double triPhaseIn, bool clipOn = false, double clipLimitIn = 0.0) noexcept;

    // The read speed for this sample (waveforms read before the phases move).
    double Step() noexcept;
    // Step for a modulator whose waveforms are known in advance: Sine says
    // sineDepth > 1e-5, Tri says triDepth > 1e-5, Clip says clip.
    template <bool Sine, bool Tri, bool Clip>
    double StepShaped() noexcept;
    // The phase part of Step only (pre-roll).
    void Advance() noexcept;
};

inline double EnsModulator::Step() noexcept
{
    const bool sine = sineDepth > 1e-5, tri = triDepth > 1e-5;
    if (sine)
        return ! tri ? StepShaped<true, false, false>()
                     : (clip ? StepShaped<true, true, true>() : StepShaped<true, true, false>());
    return ! tri ? StepShaped<false, false, false>()
                 : (clip ? StepShaped<false, true, true>() : StepShaped<false, true, false>());
}

template <bool Sine, bool Tri, bool Clip>
inline double EnsModulator::StepShaped() noexcept
{
    double v = 1.0;
    if constexpr (Sine)
    {
        v = sineDepth * (double) sine_lut_read<512> (sine_lut_512, sinePhase) + 1.0;
        sinePhase += sineInc;
        if (sinePhase >= 1.0)
            sinePhase -= 1.0;
    }
    if constexpr (Tri)
    {
        const double t = triPhase - 0.5;
        double tri = t < 0.5 ? t : 1.0 - t;
        if constexpr (Clip)
            tri = tri < -clipLimit ? -clipLimit : (tri > clipLimit ? clipLimit : tri);
        v += triDepth * tri;
        triPhase += triInc;
        if (triPhase >= 2.0)
            triPhase -= 2.0;
    }
    return v;
}

inline void EnsModulator::Advance() noexcept
{
    if (sineDepth > 1e-5)
    {
        sinePhase += sineInc;
        if (sinePhase >= 1.0)
            sinePhase -= 1.0;
    }
    if (triDepth > 1e-5)
    {
        triPhase += triInc;
        if (triPhase >= 2.0)
            triPhase -= 2.0;
    }
}
} // namespace stillwater
