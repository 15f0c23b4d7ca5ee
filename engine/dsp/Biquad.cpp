/*
 * Computes cookbook biquad coefficients in double from the rate, the frequency and the divisor D,
 * then narrows them to floats through one checked store. Every design first refuses frequencies
 * above 0.46 of the rate, NaN included. Any set whose denominator fails the store's checks becomes
 * the half-gain fallback rather than a section that might be unstable.
 */
#include "engine/dsp/Biquad.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct raw_t
{
    double b0, b1, b2, a0, a1, a2;
};

struct angle_t
{
    double s, c, alpha;
};

// For example, f = 1000 at rate 48000 gives w ≈ 0.1309 and s ≈ 0.1305, and alpha is s divided by
// D.
angle_t Angle (uint64_t rate, float f, double D)
{
    const double w = kTwoPi * (double) f / (double) rate;
    const double s = std::sin (w);
    return { s, std::cos (w), s / D };
}

// The test is a negated <= so that a NaN frequency counts as above the limit; at 48000 the limit
// is 22080 Hz.
bool AboveLimit (uint64_t rate, float f)
{
    return ! (f <= 0.46f * (float) rate);
}

BiquadCoefs Store (const raw_t& r)
{
    const float a0 = (float) r.a0, a1 = (float) r.a1, a2 = (float) r.a2;
    // The fallback is taken for a NaN denominator, an a0 not above 0.001, or a0 + a1 + a2 (the
    // denominator at DC) not above 3.468e-7; the negated comparisons also reject NaN sums.
    if (std::isnan (a0) || std::isnan (a1) || std::isnan (a2) || ! (a0 > 0.001f) || ! (a0 + a1 + a2 > 3.468e-7f))
        return BiquadCoefs::Fallback();
    BiquadCoefs c;
    c.b0 = (float) r.b0;
    c.b1 = (float) r.b1;
    c.b2 = (float) r.b2;
    // The feedback terms are stored negated so that the filter steps add every term.
    c.na1 = -a1;
    c.na2 = -a2;
    c.a0 = a0;
    c.invA0 = 1.0f / a0;
    return c;
}
} // namespace

namespace biquad
{
BiquadCoefs LowShelf (uint64_t rate, float f, double A, double D)
{
    if (AboveLimit (rate, f))
        return BiquadCoefs::Fallback();
    const auto [s, c, alpha] = Angle (rate, f, D);
    // A negative alpha, from a negative frequency or D, would put a negative value under the
    // square root.
    if (alpha < 0.0)
        return BiquadCoefs::Fallback();
    const double t = std::sqrt (alpha * A);
    return Store ({ A * ((A + 1) - (A - 1) * c + 2 * t), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - 2 * t),
                    (A + 1) + (A - 1) * c + 2 * t, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - 2 * t });
}

BiquadCoefs HighShelf (uint64_t rate, float f, double A, double D)
{
    if (AboveLimit (rate, f))
        return BiquadCoefs::Fallback();
    const auto [s, c, alpha] = Angle (rate, f, D);
    if (alpha < 0.0)
        return BiquadCoefs::Fallback();
    const double t = std::sqrt (alpha * A);
    return Store ({ A * ((A + 1) + (A - 1) * c + 2 * t), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - 2 * t),
                    (A + 1) - (A - 1) * c + 2 * t, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - 2 * t });
}

BiquadCoefs Allpass (uint64_t rate, float f, double D)
{
    if (AboveLimit (rate, f))
        return BiquadCoefs::Fallback();
    const auto [s, c, alpha] = Angle (rate, f, D);
    // The numerator mirrors the denominator, which gives unit magnitude at every frequency.
    return Store ({ 1 - alpha, -2 * c, 1 + alpha, 1 + alpha, -2 * c, 1 - alpha });
}

BiquadCoefs Lowpass (uint64_t rate, float f, double D)
{
    if (AboveLimit (rate, f))
        return BiquadCoefs::Fallback();
    const auto [s, c, alpha] = Angle (rate, f, D);
    return Store ({ (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha });
}

BiquadCoefs Highpass (uint64_t rate, float f, double D)
{
    if (AboveLimit (rate, f))
        return BiquadCoefs::Fallback();
    const auto [s, c, alpha] = Angle (rate, f, D);
    return Store ({ (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha });
}

BiquadCoefs Bandpass (uint64_t rate, float f, double D)
{
    if (AboveLimit (rate, f))
        return BiquadCoefs::Fallback();
    const auto [s, c, alpha] = Angle (rate, f, D);
    return Store ({ alpha, 0.0, -alpha, 1 + alpha, -2 * c, 1 - alpha });
}
} // namespace biquad
