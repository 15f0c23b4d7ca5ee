/*
 * Exponential smoothing of the chain fields, advanced one step every fourth internal sample.
 * Coefficients are recomputed only when the rate changes. ChainSettled lets a block skip
 * per-sample smoothing once every moved field has reached its target.
 */
#include "engine/SmoothParams.h"

#include <cmath>

namespace filigree
{
namespace
{
// Half-life coefficient for a time constant of `steps` smoothing steps; a
// value that cannot be resolved jumps to its target.
float HalfLifeCoefficient (float steps) noexcept
{
    // The negated test also catches NaN, zero and negative step counts; a coefficient of 1 makes
    // the value jump.
    if (! (steps > 0.01f))
        return 1.0f;
    // Chosen so that (1 - a)^steps = 1/2. At 48,000 Hz there are 12,000 steps/s, so 8 ms is 96
    // steps, and a = 1 - 2^(-1/96) ≈ 0.0072.
    return (float) (1.0 - std::exp (-std::log (2.0) / (double) steps));
}
} // namespace

void UpdateSmoothingCoefficients (smooth_params_t& s, uint64_t internalRate) noexcept
{
    // The result is cached by rate, since coef_rate records which rate the coefficients belong to.
    if (s.coef_rate == internalRate)
        return;
    // A quarter of the rate, because SmoothTowards runs once every four samples.
    const float stepRate = (float) internalRate * 0.25f;
    s.coef_8ms = HalfLifeCoefficient (stepRate * 8.0f * 0.001f);
    s.coef_4ms = HalfLifeCoefficient (stepRate * 4.0f * 0.001f);
    s.coef_rate = internalRate;
}

void SmoothTowards (smooth_params_t& s, const smooth_params_t& t) noexcept
{
    const float a = s.coef_8ms;
    const float b = s.coef_4ms;
    s.zoomer_mix += (t.zoomer_mix - s.zoomer_mix) * a;
    s.zoomer_speed += (t.zoomer_speed - s.zoomer_speed) * a;
    s.phaser_mix += (t.phaser_mix - s.phaser_mix) * a;
    s.voice_mix += (t.voice_mix - s.voice_mix) * a;
    s.voice_vowel += (t.voice_vowel - s.voice_vowel) * a;
    s.voice_tone += (t.voice_tone - s.voice_tone) * a;
    s.chorus_mix += (t.chorus_mix - s.chorus_mix) * a;
    s.chorus_tone += (t.chorus_tone - s.chorus_tone) * a;
    s.grit += (t.grit - s.grit) * a;
    // These two fields follow the faster 4 ms coefficient.
    s.chorus_halo += (t.chorus_halo - s.chorus_halo) * b;
    s.chorus_invertedmono += (t.chorus_invertedmono - s.chorus_invertedmono) * b;
}

bool ChainSettled (const smooth_params_t& s, const smooth_params_t& t) noexcept
{
    // x + (x - x) * a is x for every finite x but -0 (which becomes +0); NaN never equals.
    const auto same = [] (float a, float b) { return a == b && ! (a == 0.0f && std::signbit (a)); };
    // Checks the same eleven fields that SmoothTowards moves, so a true result means a step would
    // change nothing.
    return same (s.zoomer_mix, t.zoomer_mix) && same (s.zoomer_speed, t.zoomer_speed)
           && same (s.phaser_mix, t.phaser_mix) && same (s.voice_mix, t.voice_mix)
           && same (s.voice_vowel, t.voice_vowel) && same (s.voice_tone, t.voice_tone)
           && same (s.chorus_mix, t.chorus_mix) && same (s.chorus_tone, t.chorus_tone) && same (s.grit, t.grit)
           && same (s.chorus_halo, t.chorus_halo) && same (s.chorus_invertedmono, t.chorus_invertedmono);
}
} // namespace filigree
