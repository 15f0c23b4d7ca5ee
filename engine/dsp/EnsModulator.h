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
    // The phase part of Step only (pre-roll).
    void Advance() noexcept;
};

inline double EnsModulator::Step() noexcept
{
    double v = 1.0;
    if (sineDepth > 1e-5)
    {
        v = sineDepth * (double) sine_lut_read<512> (sine_lut_512, sinePhase) + 1.0;
        sinePhase += sineInc;
        if (sinePhase >= 1.0)
            sinePhase -= 1.0;
    }
    if (triDepth > 1e-5)
    {
        const double t = triPhase - 0.5;
        double tri = t < 0.5 ? t : 1.0 - t;
        if (clip)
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
