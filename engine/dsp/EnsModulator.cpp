/*
 * Holds only the constructor, which turns sine and triangle rates in Hz into per-sample phase
 * increments.
 */
#include "engine/dsp/EnsModulator.h"

namespace stillwater
{
// A 0.5 Hz sine at rate 48000 gives sineInc ≈ 1.04e-5; rate 0 leaves both increments at 0.
EnsModulator::EnsModulator (double sineDepthIn, double sineHz, double triDepthIn, double triHz, uint64_t rate,
                            double sinePhaseIn, double triPhaseIn, bool clipOn, double clipLimitIn) noexcept
    : sineDepth (sineDepthIn),
      triDepth (triDepthIn),
      sineInc (rate > 0 ? sineHz / (double) rate : 0.0),
      triInc (rate > 0 ? triHz / (double) rate : 0.0),
      sinePhase (sinePhaseIn),
      triPhase (triPhaseIn),
      clip (clipOn),
      clipLimit (clipLimitIn)
{
}
} // namespace stillwater
