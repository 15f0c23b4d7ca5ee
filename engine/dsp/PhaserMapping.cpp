/*
 * Turns the six knob values and the overdrive switch into targets for the phaser's eight smoothed
 * controls and its oscillator step. MapPhaserControls keeps no state: it clamps each input to 0..1
 * and builds every target from piecewise-linear curves through tabulated corner values.
 * OptoPhaser::UpdateCoefficients calls it only when an input or the switch has changed. It writes
 * the results into the smoother targets and the oscillator increment. JumpControls then snaps the
 * smoothed values onto whatever targets stand.
 */
#include "engine/dsp/PhaserMapping.h"

#include "engine/dsp/OptoPhaser.h"

#include <cmath>

namespace
{
inline float Lerp (float a, float b, float t) noexcept { return a + (b - a) * t; }

// !(x > 0) also sends NaN to the low end.
inline float Unit (float x) noexcept { return ! (x > 0.0f) ? 0.0f : (x > 1.0f ? 1.0f : x); }

inline float Clamp (float x, float lo, float hi) noexcept { return ! (x > lo) ? lo : (x > hi ? hi : x); }

// Linear between the values at s = 0, 1/3, 2/3, 1.
float ByThirds (const float (&v)[4], float s) noexcept
{
    // At s = 1, q is 3, so i = 2 and t = 1, and v[3] is reached exactly. For example, s = 0.5
    // gives q = 1.5 and i = 1, which lands halfway between v[1] and v[2].
    const float q = s * 3.0f;
    const int i = q < 1.0f ? 0 : (q < 2.0f ? 1 : 2);
    return Lerp (v[i], v[i + 1], q - (float) i);
}

// Linear between the values at s = 0, 0.5, 1.
float ByHalves (const float (&v)[3], float s) noexcept
{
    return s < 0.5f ? Lerp (v[0], v[1], 2.0f * s) : Lerp (v[1], v[2], 2.0f * s - 1.0f);
}

// Shared shape of X and Y: 1 up to mid-mix, then to the 75 % and 100 % values.
float MixEnd (float m, float at75, float at100) noexcept
{
    if (m <= 0.5f)
        return 1.0f;
    if (m <= 0.75f)
        return Lerp (at75, 1.0f, 3.0f - 4.0f * m);
    return Lerp (at100, at75, 4.0f - 4.0f * m);
}
} // namespace

phaser_targets_t MapPhaserControls (const phaser_inputs_t& in, uint64_t rate) noexcept
{
    const float s = Unit (in.speed), w = Unit (in.width), g = Unit (in.grit), m = Unit (in.mix), d = Unit (in.depth);
    const bool od = in.overdrive;

    // k rises from 0 to 0.68 over the lower half of mix and from 0.68 to 1 over the upper half. u
    // stays 0 until k reaches 0.5, at a mix of about 0.37, and reaches 1 at full mix.
    const float k = m < 0.5f ? Lerp (0.0f, 0.68f, 2.0f * m) : Lerp (1.0f, 0.68f, 2.0f - 2.0f * m);
    const float u = Clamp (2.0f * k - 1.0f, 0.0f, 1.0f);

    static constexpr float kA0[4] = { 1.03f, 1.0f, 0.5f, 0.45f };
    static constexpr float kA1[4] = { 0.48f, 0.26f, 0.25f, 0.11f };
    static constexpr float kB0[4] = { 0.06f, 0.28f, 0.12f, 0.19f };
    static constexpr float kB1[4] = { 0.10f, 0.23f, 0.11f, 0.15f };
    static constexpr float kC0[4] = { 1.05f, 0.95f, 0.94f, 0.44f };
    static constexpr float kC0od[4] = { 1.05f, 0.95f, 0.94f, 0.84f };
    static constexpr float kC1[4] = { 0.46f, 0.06f, 0.13f, 0.10f };
    const float a0 = ByThirds (kA0, s), a1 = ByThirds (kA1, s), b0 = ByThirds (kB0, s), b1 = ByThirds (kB1, s);
    const float c0 = ByThirds (od ? kC0od : kC0, s), c1 = ByThirds (kC1, s);

    const float p0 = u < 0.5f ? Lerp (1.0f, a0, 2.0f * u) : Lerp (c0, a0, 2.0f - 2.0f * u);
    const float p1 = u < 0.5f ? Lerp (0.5f * a1, a1, 2.0f * u) : Lerp (c1, a1, 2.0f - 2.0f * u);
    const float q = u < 0.5f ? Lerp (0.5f * b1, b1, 2.0f * u) : Lerp (b0, b1, 2.0f - 2.0f * u);

    // Depth scales both feedback amounts. Depth 0 gives 0.928, which is raised to the floor 0.955,
    // and depth 1 gives 1.128. Rates up to 48 kHz take 5 % less.
    float z = Clamp (0.2f * (d - 0.5f) + 1.028f, 0.955f, 1.153f);
    if (rate <= 48000)
        z *= 0.95f;

    phaser_targets_t t;
    t.shapeBlend = od ? p0 * 1.06f : p0;
    t.sweepDepth = d;
    t.spread = w * w;
    t.feedbackA = od ? Clamp (1.307f * p1 * z, 0.1f, 0.53f) : p1 * z;
    t.feedbackB = q * z;
    t.drive = od ? 0.5f * g + 0.5f : 0.4f * g + 0.5f;

    // Speeds 0, 0.5 and 1 give c = 0.11, 0.49 and 1.345, which is about 0.049 Hz, 0.19 Hz and 4.15
    // Hz. A zero rate leaves the oscillator standing.
    const float c = s < 0.5f ? Lerp (0.11f, 0.49f, 2.0f * s) : Lerp (1.345f, 0.49f, 2.0f - 2.0f * s);
    t.lfoHz = std::pow (10.0f, 1.56f * c - 1.48f);
    t.lfoIncrement = rate > 0 ? 2.0f * t.lfoHz / (float) rate : 0.0f;

    // Output gain of tap A.
    const float h = Lerp (-0.45f, -0.40f, s);
    // At mix 0, k is 0, so f is 0 and tap A's gain is 0. f reaches h at k = 0.5 and -0.1 at full
    // mix.
    const float f = k < 0.5f ? Lerp (0.0f, h, 2.0f * k) : Lerp (-0.1f, h, 2.0f - 2.0f * k);
    // v runs from -1.6 at grit 0, through 0 near grit 0.205, to 1 at grit 1/3. It stays 1 up to
    // grit 2/3 and rises to 1.35 at grit 1, so low grit flips tap A's sign.
    const float v = g <= 1.0f / 3.0f ? Lerp (-1.6f, 1.0f, 3.0f * g)
                  : g <= 2.0f / 3.0f ? 1.0f
                                     : Lerp (1.35f, 1.0f, 3.0f - 3.0f * g);
    const float dd = d <= 0.5f ? 1.0f : d <= 0.75f ? Lerp (1.8f, 1.0f, 3.0f - 4.0f * d) : Lerp (2.4f, 1.8f, 4.0f - 4.0f * d);

    static constexpr float kX75[3] = { 1.3f, 1.25f, 1.1f }, kX75od[3] = { 1.4f, 1.4f, 1.2f };
    static constexpr float kX100[3] = { 1.0f, 1.0f, 1.1f }, kX100od[3] = { 1.4f, 1.3f, 1.3f };
    static constexpr float kY75[3] = { 1.3f, 1.25f, 1.1f }, kY75od[3] = { 1.5f, 1.6f, 1.2f };
    static constexpr float kY100[3] = { 1.5f, 1.25f, 1.1f }, kY100od[3] = { 1.7f, 1.5f, 1.3f };
    const float x = MixEnd (m, ByHalves (od ? kX75od : kX75, s), ByHalves (od ? kX100od : kX100, s));
    const float y = MixEnd (m, ByHalves (od ? kY75od : kY75, s), ByHalves (od ? kY100od : kY100, s));

    t.gainA = v * f * 0.8f * x * dd;
    if (od)
        t.gainA *= 2.7f;

    // Output gain of tap B.
    const float hb = s < 0.5f ? Lerp (-0.85f, -0.75f, 2.0f * s) : Lerp (-0.4f, -0.75f, 2.0f - 2.0f * s);
    // Like f, kb is 0 at mix 0, so tap B is silent too. It is 0.2 at k = 0.5 and hb at full mix,
    // where hb is -0.85, -0.75 and -0.4 at speeds 0, 0.5 and 1.
    const float kb = k < 0.5f ? Lerp (0.0f, 0.2f, 2.0f * k) : Lerp (hb, 0.2f, 2.0f - 2.0f * k);
    const float gg = g < 0.5f ? Lerp (1.25f, 1.0f, 2.0f * g) : Lerp (1.2f, 1.0f, 2.0f - 2.0f * g);
    const float j1 = d < 0.5f ? 1.0f : Lerp (1.2f, 1.0f, 2.0f - 2.0f * d);
    float e = 1.2f;
    // With overdrive, the depth curve's top value follows grit: 0.4 at grit 0, 1 at 0.25, 0.5 at
    // 0.5, and 0.8 from 0.75 up.
    if (od)
        e = g <= 0.25f ? Lerp (0.4f, 1.0f, 4.0f * g)
          : g <= 0.5f  ? Lerp (0.5f, 1.0f, 2.0f - 4.0f * g)
          : g <= 0.75f ? Lerp (0.8f, 0.5f, 3.0f - 4.0f * g)
                       : 0.8f;
    const float j2 = d <= 0.5f ? 1.0f : d <= 0.75f ? Lerp (1.2f, 1.0f, 3.0f - 4.0f * d) : Lerp (e, 1.2f, 4.0f - 4.0f * d);

    t.gainB = kb * gg * 0.8f * j1 * y * j2;
    if (od)
        t.gainB *= 1.35f;
    return t;
}

// The unit's side of the mapping: cache test, targets, oscillator step.

void OptoPhaser::UpdateCoefficients (float speed, float width, float grit, float mix, float depth, bool od) noexcept
{
    const float in[5] = { speed, width, grit, mix, depth };
    bool same = od == cachedOverdrive;
    // Inputs are compared with those of the last call that mapped, not the previous call. A value
    // creeping by less than 1e-5 per block therefore still remaps once its total drift reaches
    // 1e-5. A NaN input never compares within tolerance, so it maps on every call, where Unit
    // reads it as 0.
    for (int i = 0; i < 5 && same; ++i)
        same = std::fabs (in[i] - cachedInputs[i]) < 1e-5f;
    if (same)
        return;

    // Only the targets move here, and the smoothed values glide toward them through the controls'
    // Step. lfoIncrement takes effect at once.
    const phaser_targets_t t = MapPhaserControls ({ speed, width, grit, mix, depth, od }, rate);
    controls.target[kShapeBlend] = t.shapeBlend;
    controls.target[kSweepDepth] = t.sweepDepth;
    controls.target[kSpread] = t.spread;
    controls.target[kFeedbackA] = t.feedbackA;
    controls.target[kFeedbackB] = t.feedbackB;
    controls.target[kDrive] = t.drive;
    controls.target[kGainA] = t.gainA;
    controls.target[kGainB] = t.gainB;
    lfoIncrement = t.lfoIncrement;
    overdrive = od;
    for (int i = 0; i < 5; ++i)
        cachedInputs[i] = in[i];
    cachedOverdrive = od;
}

void OptoPhaser::JumpControls() noexcept
{
    for (int c = 0; c < kNumControls; ++c)
        controls.current[c] = controls.target[c];
}
