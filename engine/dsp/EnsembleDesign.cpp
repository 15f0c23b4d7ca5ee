// The section designs of the ensemble's filter chains: cookbook biquads in
// double, narrowed to float, with a half-level fallback for designs that fail.
#include "engine/dsp/Ensemble.h"

#include <algorithm>
#include <cmath>

namespace stillwater
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

// The fields run a0, a1, a2, b0, b1, b2, the order of the brace lists the design functions pass to
// Store.
struct design_t
{
    double a0, a1, a2, b0, b1, b2;
};

// Value-initialization first resets the section's state. The result is a pass-through at half
// gain: y = 0.5 x, with no feedback.
void Fallback (EnsFilter& s)
{
    s = EnsFilter {};
    s.b0 = 0.5f;
    s.b1 = s.b2 = s.na1 = s.na2 = 0.0f;
    s.a0 = 1.0f;
    s.invA0 = 1.0f;
}

void Store (EnsFilter& s, const design_t& d)
{
    const float a0 = (float) d.a0, a1 = (float) d.a1, a2 = (float) d.a2;
    // NaN denominators are rejected, as is a0 at or below 0.001 or a denominator sum a0 + a1 + a2
    // (its value at DC) at or below 3.468e-7. These cases get the fallback.
    if (std::isnan (a0) || std::isnan (a1) || std::isnan (a2) || a0 <= 0.001f || a0 + a1 + a2 <= 3.468e-7f)
    {
        Fallback (s);
        return;
    }
    s = EnsFilter {};
    s.b1 = (float) d.b1;
    s.b2 = (float) d.b2;
    // The feedback terms are kept negated so the step adds them. invA0 lets the step multiply
    // instead of divide.
    s.na1 = -a1;
    s.na2 = -a2;
    s.a0 = a0;
    s.b0 = (float) d.b0;
    s.invA0 = 1.0f / a0;
}

// False when the frequency lies beyond 0.46 times the rate (or is NaN).
bool Prepare (uint64_t rate, float f, float Q, double& w, double& alpha)
{
    // The negated test also sends a NaN frequency to false, and rate 0 fails too. At 48000 the
    // limit is 22080 Hz.
    if (! (f <= 0.46f * (float) rate) || rate == 0)
        return false;
    w = kTwoPi * (double) f / (double) rate;
    const float twoQ = 2.0f * Q;
    alpha = std::sin (w) / (double) twoQ;
    return true;
}

double Amplitude (float gainDb)
{
    // A is 10^(gainDb / 40), the square root of the linear gain: +6 dB gives about 1.41.
    return std::pow (10.0, (double) gainDb / 40.0);
}
} // namespace

void Ensemble::DesignLowpass (EnsFilter& s, uint64_t rate, float f, float Q)
{
    double w, alpha;
    if (! Prepare (rate, f, Q, w, alpha))
        return Fallback (s);
    const double c = std::cos (w);
    Store (s, { 1.0 + alpha, -2.0 * c, 1.0 - alpha, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0 });
}

void Ensemble::DesignHighpass (EnsFilter& s, uint64_t rate, float f, float Q)
{
    // At rates of 200001 and above, the corner is raised to at least 40 Hz and any Q above 0.8 is
    // halved before the design.
    if (rate >= 200001)
    {
        f = std::max (f, 40.0f);
        if (Q > 0.8f)
            Q *= 0.5f;
    }
    double w, alpha;
    if (! Prepare (rate, f, Q, w, alpha))
        return Fallback (s);
    const double c = std::cos (w);
    Store (s, { 1.0 + alpha, -2.0 * c, 1.0 - alpha, (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0 });
}

void Ensemble::DesignPeak (EnsFilter& s, uint64_t rate, float f, float Q, float gainDb)
{
    double w, alpha;
    if (! Prepare (rate, f, Q, w, alpha))
        return Fallback (s);
    // Dividing alpha by A in the denominator and multiplying it in the numerator gives a response
    // of A squared, the full linear gain, at f.
    const double A = Amplitude (gainDb), c = std::cos (w);
    Store (s, { 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A, 1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A });
}

void Ensemble::DesignHighShelf (EnsFilter& s, uint64_t rate, float f, float Q, float gainDb)
{
    double w, alpha;
    if (! Prepare (rate, f, Q, w, alpha))
        return Fallback (s);
    const double A = Amplitude (gainDb), c = std::cos (w), s2 = 2.0 * std::sqrt (A * alpha);
    Store (s, { (A + 1) - (A - 1) * c + s2, 2.0 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s2,
                A * ((A + 1) + (A - 1) * c + s2), -2.0 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s2) });
}

void Ensemble::DesignLowShelf (EnsFilter& s, uint64_t rate, float f, float Q, float gainDb)
{
    double w, alpha;
    if (! Prepare (rate, f, Q, w, alpha))
        return Fallback (s);
    const double A = Amplitude (gainDb), c = std::cos (w), s2 = 2.0 * std::sqrt (A * alpha);
    Store (s, { (A + 1) + (A - 1) * c + s2, -2.0 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s2,
                A * ((A + 1) - (A - 1) * c + s2), 2.0 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s2) });
}
} // namespace stillwater
