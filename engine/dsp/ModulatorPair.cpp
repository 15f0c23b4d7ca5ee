/*
 * Defines the single constants object the inline pair step loads, and its two-call fallback.
 */
#include "engine/dsp/ModulatorPair.h"

namespace stillwater
{
const modulator_pair_constants_t kModulatorPair {};

__m128d StepModulatorsApart (EnsModulator& a, EnsModulator& b) noexcept
{
    // Steps a before b.
    const double ra = a.Step();
    const double rb = b.Step();
    return _mm_setr_pd (ra, rb);
}
} // namespace stillwater
