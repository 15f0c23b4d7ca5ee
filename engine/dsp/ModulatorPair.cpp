#include "engine/dsp/ModulatorPair.h"

namespace stillwater
{
__m128d StepModulatorsApart (EnsModulator& a, EnsModulator& b) noexcept
{
    const double ra = a.Step();
    const double rb = b.Step();
    return _mm_setr_pd (ra, rb);
}
} // namespace stillwater
