/*
 * Slow path for the quad and pair readers: brings stray read positions back into range.
 */
#include "engine/dsp/LineQuad.h"

namespace stillwater
{
__m128d RepairLinePair (__m128d pair, __m128d size) noexcept
{
    alignas (16) double p[2], z[2];
    _mm_store_pd (p, pair);
    _mm_store_pd (z, size);
    for (int k = 0; k < 2; ++k)
    {
        if (! (p[k] >= 0.0 && p[k] < z[k]))
        {
            // A head that passed the end by less than one size needs one subtraction: p 1000.5
            // with size 1000 gives 0.5. Anything else goes to Rewrap.
            if (p[k] >= z[k])
                p[k] -= z[k];
            if (! (p[k] >= 0.0 && p[k] < z[k]))
                p[k] = EnsDelayLine::Rewrap (p[k], z[k]);
        }
    }
    return _mm_load_pd (p);
}
} // namespace stillwater
