#include "engine/dsp/OptoPhaser.h"

#include "engine/dsp/Tables.h"

#include <cmath>

namespace
{
inline float Lerp (float a, float b, float t) noexcept { return a + (b - a) * t; }

// NaN reads as lo.
inline float Clamp (float x, float lo, float hi) noexcept { return ! (x > lo) ? lo : (x > hi ? hi : x); }

// Tap smoother coefficient 1 / (rate * tau). Held at 1: just above 22,050 Hz the
// product drops below one and the smoother then over-shoots and rings near
// Nyquist inside the feedback loop.
float TapCoef (uint64_t rate, double tau)
{
    const double c = 1.0 / ((double) rate * tau);
    return (float) (c < 1.0 ? c : 1.0);
}

float HalfLifeCoef (double samples)
{
    return samples <= 0.01 ? 0.0f : (float) std::exp (-0.693147182 / samples);
}

struct stage_table_t
{
    double lo, hi;
    float twoQStart, twoQEnd;
};

constexpr stage_table_t kStageTables[4] = {
    { 408.0, 13000.0, 0.484f, 0.34f },
    { 412.0, 12740.0, 0.44f, 0.374f },
    { 400.0, 13780.0, 0.484f, 0.306f },
    { 392.0, 14040.0, 0.396f, 0.34f },
};

constexpr double kControlMs[OptoPhaser::kNumControls] = { 20.0, 20.0, 20.0, 2.0, 2.0, 10.0, 10.0, 10.0 };

inline float Slew (OptoPhaser::slew_t& s, int c, float y) noexcept
{
    const float lo = s.state[c] - s.step, hi = s.state[c] + s.step;
    const float l = y < lo ? lo : (y > hi ? hi : y);
    const float out = l + (y - l) * s.blend;
    s.state[c] = out;
    return out;
}
} // namespace

OptoPhaser::OptoPhaser (uint64_t rate_, bool highQuality_) : rate (rate_), highQuality (highQuality_)
{
    if (rate <= 22050)
    {
        tapA.coef = tapB.coef = inputFilter.coef = 0.5f;
    }
    else
    {
        const double tauA = rate <= 48000 ? 2.296e-05 : rate <= 96000 ? 1.804e-05 : 1.23e-05;
        const double tauB = rate <= 48000 ? 2.624e-05 : rate <= 96000 ? 1.476e-05 : 9.02e-06;
        tapA.coef = TapCoef (rate, tauA);
        tapB.coef = TapCoef (rate, tauB);
        inputFilter.coef = (float) (1.0 / (6.6e-05 * (double) rate));
    }

    dcA.coef = dcB.coef = std::exp (-2.0 * 3.14159265358979323846 * 16.0 / (double) rate);

    for (int k = 0; k < 4; ++k)
    {
        const auto& t = kStageTables[k];
        for (int i = 0; i < SweptBandpass<1>::kSets; ++i)
        {
            const double x = (double) i / 15.0;
            const auto f = (float) (t.lo * std::pow (t.hi / t.lo, x));
            const float twoQ = Lerp (t.twoQStart, t.twoQEnd, (float) i / 15.0f);
            stages[k].sets[(size_t) i] = stages[k + 4].sets[(size_t) i] = DesignBandpass (f, twoQ, rate);
        }
    }

    const auto makeSlew = [this] (slew_t& s, float p) {
        s.lift = 1.0f - p;
        s.blend = p * p;
        s.step = p * 1800.0f / (float) rate;
    };
    makeSlew (slewA, 0.7795f);
    makeSlew (slewB, 0.5688f);

    rippleIncrement = 50.0 / (double) rate;
    positionRelease = HalfLifeCoef (0.02 * (double) rate);
    for (int c = 0; c < kNumControls; ++c)
        controls[c].coef = HalfLifeCoef (kControlMs[c] * (double) rate / 1000.0);

    // NaN caches make the first update run whatever its inputs.
    for (float& v : cachedInputs)
        v = std::nanf ("");
    UpdateCoefficients (0.5f, 0.0f, 0.0f, 0.0f, 0.0f, false);
}

void OptoPhaser::Tick (float& left, float& right, float mix, float noise, bool lastFrameOfBlock) noexcept
{
    const float x[2] = { left, right };
    const float n = noise - 0.5f;

    for (auto& c : controls)
        c.Step();
    const float shapeBlend = controls[kShapeBlend].current;
    const float sweepDepth = controls[kSweepDepth].current;
    const float spread = controls[kSpread].current;
    const float drive = controls[kDrive].current;
    const float gainA = controls[kGainA].current;
    const float gainB = controls[kGainB].current;

    float v[2] = { 0.7f * x[0], 0.7f * x[1] };

    lfoPhase += lfoIncrement;
    if (lfoPhase > 1.0f)
        lfoPhase -= 2.0f;
    float phi[2] = { lfoPhase, lfoPhase + spread };
    if (phi[1] > 1.0f)
        phi[1] -= 2.0f;

    float ripple = 1.0f;
    if (overdrive)
    {
        ripple = (float) (1.0 + rippleDepth * (double) stillwater::sine_lut_read<512> (stillwater::sine_lut_512, ripplePhase));
        ripplePhase += rippleIncrement;
        if (ripplePhase >= 1.0)
            ripplePhase -= 1.0;
    }

    const float span = sweepDepth < 0.5f ? Lerp (0.4f, 0.95f, 2.0f * sweepDepth) : Lerp (1.03f, 0.95f, 2.0f - 2.0f * sweepDepth);
    const float b = 0.05f + 0.95f * Clamp (shapeBlend, 0.0f, 1.0f);
    for (int c = 0; c < 2; ++c)
    {
        const float a = std::fabs (phi[c]);
        const float tri = 0.95f * std::fmin (0.98f, 1.0f - 0.72f * a);
        const float par = 1.0f - phi[c] * phi[c];
        const float raw = (tri + (par - tri) * b) * span * ripple;
        // A target that is not a number keeps the previous position.
        if (std::isnan (raw))
            continue;
        const float target = Clamp (raw, 0.01f, 0.98f);
        if (! overdrive)
            position[c] = target;
        else
            position[c] = Clamp (std::fmin (position[c], target) + positionRelease * std::fabs (position[c] - target),
                                 0.01f, 0.98f);
    }

    if (drive > 1e-5f)
    {
        const float amount = n * drive * (overdrive ? 4e-05f : 1e-05f);
        v[0] += amount;
        v[1] += amount;
    }

    if (overdrive)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float s = stillwater::ws_lut_read (stillwater::shaper_lut_b, 0.73333335f * v[c]);
            const float e = v[c] + (1.5f * s - v[c]) * 0.5f;
            inputFilter.state[c] += inputFilter.coef * (e - inputFilter.state[c]);
            v[c] = inputFilter.state[c];
        }
    }

    for (int k = 0; k < 4; ++k)
    {
        stages[k].SetPosition (position[0]);
        stages[k + 4].SetPosition (position[1]);
    }

    if (highQuality)
    {
        SaveLoopState();
        RunLoop (v);
        RestoreLoopState();
    }
    RunLoop (v);

    double h[2][2]; // [channel][tap]
    for (int c = 0; c < 2; ++c)
    {
        const double tA = (double) tapA.state[c], tB = (double) tapB.state[c];
        dcA.state[c] = tA + dcA.coef * (dcA.state[c] - tA);
        dcB.state[c] = tB + dcB.coef * (dcB.state[c] - tB);
        h[c][0] = tA - dcA.state[c];
        h[c][1] = tB - dcB.state[c];
    }
    // Every loop state ends up in the taps and from there in h (a double sum of
    // floats cannot overflow): a non-finite value restarts the history rather
    // than circulate through the feedback forever.
    if (! std::isfinite (h[0][0] + h[0][1] + h[1][0] + h[1][1]))
    {
        ClearHistory();
        h[0][0] = h[0][1] = h[1][0] = h[1][1] = 0.0;
    }

    if (lastFrameOfBlock)
    {
        display[0] = controls[kFeedbackA].current;
        display[1] = controls[kFeedbackB].current;
        display[2] = gainA;
        display[3] = gainB;
    }

    const float dry = 1.0f - 0.405f * mix;
    left = dry * x[0] + gainA * (float) h[0][0] + gainB * (float) h[0][1];
    right = dry * x[1] + gainA * (float) h[1][0] + gainB * (float) h[1][1];
}

void OptoPhaser::RunLoop (const float v[2]) noexcept
{
    const float fbA = controls[kFeedbackA].current, fbB = controls[kFeedbackB].current;
    const float drive = controls[kDrive].current;
    const float g = Lerp (0.91f, 0.963f, drive);
    for (int c = 0; c < 2; ++c)
    {
        SweptBandpass<1>* s = stages + 4 * c;
        const float f = feedbackTapA[c] * fbA + feedbackTapB[c] * fbB;
        const float q = stillwater::ws_lut_read (stillwater::softclip_lut, f);
        const float in0 = v[c] - (f + (q - f) * drive);

        const float y0 = s[0].Tick ({ in0 })[0];
        const float sA = Slew (slewA, c, y0);
        const float a1 = (y0 + ((1.0f + slewA.lift) * sA - y0) * drive) * g;
        tapA.state[c] += tapA.coef * (a1 - tapA.state[c]);
        feedbackTapA[c] = tapA.state[c];

        const float y3 = s[3].Tick (s[2].Tick (s[1].Tick ({ a1 })))[0];
        const float sB = Slew (slewB, c, y3);
        const float a2 = (y3 + ((1.0f + slewB.lift) * sB - y3) * drive) * g;
        tapB.state[c] += tapB.coef * (a2 - tapB.state[c]);
        feedbackTapB[c] = tapB.state[c];
    }
}

void OptoPhaser::SaveLoopState() noexcept
{
    for (auto& s : stages)
        s.saved = s.state;
    for (int c = 0; c < 2; ++c)
    {
        tapA.saved[c] = tapA.state[c];
        tapB.saved[c] = tapB.state[c];
        slewA.saved[c] = slewA.state[c];
        slewB.saved[c] = slewB.state[c];
    }
}

void OptoPhaser::RestoreLoopState() noexcept
{
    for (auto& s : stages)
        s.state = s.saved;
    for (int c = 0; c < 2; ++c)
    {
        tapA.state[c] = tapA.saved[c];
        tapB.state[c] = tapB.saved[c];
        slewA.state[c] = slewA.saved[c];
        slewB.state[c] = slewB.saved[c];
    }
}

void OptoPhaser::ClearHistory() noexcept
{
    for (auto* p : { &tapA, &tapB })
        for (int c = 0; c < 2; ++c)
            p->state[c] = p->saved[c] = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        inputFilter.state[c] = 0.0f;
        dcA.state[c] = dcB.state[c] = 0.0;
        feedbackTapA[c] = feedbackTapB[c] = 0.0f;
    }
    for (auto& s : stages)
        s.state = {};
    for (auto* s : { &slewA, &slewB })
        for (int c = 0; c < 2; ++c)
            s->state[c] = s->saved[c] = 0.0f;
}

void OptoPhaser::Clear() noexcept
{
    ClearHistory();
    position[0] = position[1] = 0.0f;
    for (float& d : display)
        d = 0.0f;
}

std::array<float, 6> OptoPhaser::DisplayValues() const noexcept
{
    return { position[0], position[1], display[0], display[1], display[2], display[3] };
}
