#include "engine/dsp/SweptBandpass.h"

#include <cmath>

bandpass_coefs_t DesignBandpass (float frequency, float twoQ, uint64_t rate)
{
    // The guard is taken in single precision on purpose, like the stored sets.
    if (frequency > (float) rate * 0.46f)
        return kBandpassFallback;

    constexpr double kPi = 3.14159265358979323846;
    const double w = 2.0 * kPi * (double) frequency / (double) rate;
    const double alpha = std::sin (w) / (double) twoQ;
    const auto a0 = (float) (1.0 + alpha);
    const auto a1 = (float) (-2.0 * std::cos (w));
    const auto a2 = (float) (1.0 - alpha);

    // Non-finite also catches twoQ = 0 (alpha infinite), which a NaN test lets through.
    if (! std::isfinite (a0) || ! std::isfinite (a1) || ! std::isfinite (a2) || a0 <= 0.001f
        || a1 + a0 + a2 <= 3.468e-7f)
        return kBandpassFallback;

    return { 0.0f, -(float) alpha, -a1, -a2, a0, (float) alpha, 1.0f / a0 };
}
