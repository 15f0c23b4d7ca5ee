#include "engine/dsp/OptoPhaser.h"

#include "engine/dsp/LutPair.h"
#include "engine/dsp/Tables.h"

#include <cmath>
#include <emmintrin.h>

namespace
{
inline float Lerp (float a, float b, float t) noexcept { return a + (b - a) * t; }

// std::fmin as the C library gives it (a NaN yields the other value), without
// the library call: a < b ? a : b otherwise.
inline float MinOf (float a, float b) noexcept { return (a < b || b != b) ? a : b; }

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
            const bandpass_coefs_t set = DesignBandpass (f, twoQ, rate);
            const float values[6] = { set.b1, set.b2, set.na1, set.na2, set.a0, set.b0 };
            for (int j = 0; j < 6; ++j)
                stageSets[j][i][k] = values[j];
        }
    }

    // The step to the next set, as the interpolation would compute it.
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i + 1 < SweptBandpass<1>::kSets; ++i)
            for (int k = 0; k < 4; ++k)
                stageSteps[j][i][k] = stageSets[j][i + 1][k] - stageSets[j][i][k];
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < SweptBandpass<1>::kSets; ++i)
            for (int k = 0; k < 4; ++k)
                for (int w = 0; w < 2; ++w)
                {
                    historySets[g][i][2 * k + w] = stageSets[2 * g + w][i][k];
                    historySteps[g][i][2 * k + w] = stageSteps[2 * g + w][i][k];
                }

    const auto makeSlew = [this] (slew_t& s, float p) {
        s.lift = 1.0f - p;
        s.blend = p * p;
        s.step = p * 1800.0f / (float) rate;
    };
    makeSlew (slewA, 0.7795f);
    makeSlew (slewB, 0.5688f);

    // Each in all four lanes: slew step, slew blend, 1 + slew lift, tap coefficient.
    const slew_t* slews[2] = { &slewA, &slewB };
    const one_pole_t* taps[2] = { &tapA, &tapB };
    for (int t = 0; t < 2; ++t)
    {
        const float values[4] = { slews[t]->step, slews[t]->blend, 1.0f + slews[t]->lift, taps[t]->coef };
        for (int j = 0; j < 4; ++j)
            for (int lane = 0; lane < 4; ++lane)
                loopConstants[t][j][lane] = values[j];
    }

    rippleIncrement = 50.0 / (double) rate;
    positionRelease = HalfLifeCoef (0.02 * (double) rate);
    for (int c = 0; c < kNumControls; ++c)
        controls.coef[c] = HalfLifeCoef (kControlMs[c] * (double) rate / 1000.0);

    // NaN caches make the first update run whatever its inputs.
    for (float& v : cachedInputs)
        v = std::nanf ("");
    UpdateCoefficients (0.5f, 0.0f, 0.0f, 0.0f, 0.0f, false);
}

__m128 OptoPhaser::Tick (__m128 frame, float mix, float noise, bool lastFrameOfBlock) noexcept
{
    float x[2];
    stillwater::StorePair (x, frame);
    const float n = noise - 0.5f;

    controls.Step();
    const float shapeBlend = controls.current[kShapeBlend];
    const float sweepDepth = controls.current[kSweepDepth];
    const float spread = controls.current[kSpread];
    const float drive = controls.current[kDrive];
    const float gainA = controls.current[kGainA];
    const float gainB = controls.current[kGainB];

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
    if (! overdrive)
    {
        // Both channels in two lanes, the loop below's operations in order:
        // min (y, 0.98) and max / min against the clamp's ends pick as
        // MinOf and Clamp do, a NaN included.
        const __m128 p = _mm_setr_ps (phi[0], phi[1], 0.0f, 0.0f);
        const __m128 a = _mm_andnot_ps (_mm_set1_ps (-0.0f), p);
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 fall = _mm_sub_ps (one, _mm_mul_ps (_mm_set1_ps (0.72f), a));
        const __m128 tri = _mm_mul_ps (_mm_set1_ps (0.95f), _mm_min_ps (fall, _mm_set1_ps (0.98f)));
        const __m128 par = _mm_sub_ps (one, _mm_mul_ps (p, p));
        const __m128 blend = _mm_add_ps (tri, _mm_mul_ps (_mm_sub_ps (par, tri), _mm_set1_ps (b)));
        const __m128 raw = _mm_mul_ps (_mm_mul_ps (blend, _mm_set1_ps (span)), _mm_set1_ps (ripple));
        const __m128 target = _mm_min_ps (_mm_max_ps (raw, _mm_set1_ps (0.01f)), _mm_set1_ps (0.98f));
        const __m128 number = _mm_cmpord_ps (raw, raw);
        const __m128 kept = stillwater::LoadPair (position);
        stillwater::StorePair (position, _mm_or_ps (_mm_and_ps (number, target), _mm_andnot_ps (number, kept)));
    }
    else for (int c = 0; c < 2; ++c)
    {
        const float a = std::fabs (phi[c]);
        const float tri = 0.95f * MinOf (0.98f, 1.0f - 0.72f * a);
        const float par = 1.0f - phi[c] * phi[c];
        const float raw = (tri + (par - tri) * b) * span * ripple;
        // A target that is not a number keeps the previous position.
        if (std::isnan (raw))
            continue;
        const float target = Clamp (raw, 0.01f, 0.98f);
        position[c] = Clamp (MinOf (position[c], target) + positionRelease * std::fabs (position[c] - target),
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

    SetStagePositions();

    // High quality runs the loop once ahead for its feedback taps only, then
    // again from the same history.
    if (highQuality)
        RunLoop<true> (stillwater::LoadPair (v));
    else
        RunLoop<false> (stillwater::LoadPair (v));

    // The DC blockers in double, the two channels of a tap in one register:
    // hA and hB hold (left, right).
    const __m128d tA = _mm_cvtps_pd (stillwater::LoadPair (tapA.state));
    const __m128d tB = _mm_cvtps_pd (stillwater::LoadPair (tapB.state));
    const __m128d sA = _mm_add_pd (tA, _mm_mul_pd (_mm_set1_pd (dcA.coef), _mm_sub_pd (_mm_loadu_pd (dcA.state), tA)));
    const __m128d sB = _mm_add_pd (tB, _mm_mul_pd (_mm_set1_pd (dcB.coef), _mm_sub_pd (_mm_loadu_pd (dcB.state), tB)));
    _mm_storeu_pd (dcA.state, sA);
    _mm_storeu_pd (dcB.state, sB);
    __m128d hA = _mm_sub_pd (tA, sA), hB = _mm_sub_pd (tB, sB);
    // Every loop state ends up in the taps and from there in h (a double sum of
    // floats cannot overflow): a non-finite value restarts the history rather
    // than circulate through the feedback forever. The sum runs left A, left B,
    // right A, right B.
    const double sum = ((_mm_cvtsd_f64 (hA) + _mm_cvtsd_f64 (hB)) + _mm_cvtsd_f64 (_mm_unpackhi_pd (hA, hA)))
                       + _mm_cvtsd_f64 (_mm_unpackhi_pd (hB, hB));
    if (! std::isfinite (sum))
    {
        ClearHistory();
        hA = hB = _mm_setzero_pd();
    }

    if (lastFrameOfBlock)
    {
        display[0] = controls.current[kFeedbackA];
        display[1] = controls.current[kFeedbackB];
        display[2] = gainA;
        display[3] = gainB;
    }

    const float dry = 1.0f - 0.405f * mix;
    return _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (dry), frame), _mm_mul_ps (_mm_set1_ps (gainA), _mm_cvtpd_ps (hA))),
                       _mm_mul_ps (_mm_set1_ps (gainB), _mm_cvtpd_ps (hB)));
}

namespace
{
// Coefficients c1 and c2 of the four stages, left (l1, l2) and right (r1, r2),
// into the history layout: dst[stage][g] = (c1 left, c1 right, c2 left, c2 right).
inline void StoreHistoryCoefs (float (*dst)[2][4], int g, __m128 l1, __m128 r1, __m128 l2, __m128 r2) noexcept
{
    const __m128 lo1 = _mm_unpacklo_ps (l1, r1), hi1 = _mm_unpackhi_ps (l1, r1);
    const __m128 lo2 = _mm_unpacklo_ps (l2, r2), hi2 = _mm_unpackhi_ps (l2, r2);
    _mm_store_ps (dst[0][g], _mm_movelh_ps (lo1, lo2));
    _mm_store_ps (dst[1][g], _mm_movehl_ps (lo2, lo1));
    _mm_store_ps (dst[2][g], _mm_movelh_ps (hi1, hi2));
    _mm_store_ps (dst[3][g], _mm_movehl_ps (hi2, hi1));
}

// Channel c's four stages of coefficient c1 (second false) or c2 of group g,
// back out of the history layout.
inline __m128 LoadHistoryCoef (const float (*src)[2][4], int g, bool second, int c) noexcept
{
    const __m128 h0 = _mm_load_ps (src[0][g]), h1 = _mm_load_ps (src[1][g]);
    const __m128 h2 = _mm_load_ps (src[2][g]), h3 = _mm_load_ps (src[3][g]);
    const __m128 t01 = second ? _mm_unpackhi_ps (h0, h1) : _mm_unpacklo_ps (h0, h1);
    const __m128 t23 = second ? _mm_unpackhi_ps (h2, h3) : _mm_unpacklo_ps (h2, h3);
    return c == 0 ? _mm_movelh_ps (t01, t23) : _mm_movehl_ps (t23, t01);
}
} // namespace

inline void OptoPhaser::SetStagePositions() noexcept
{
    // The four stages of a channel always move together, so one check and one
    // set index serve all four; each coefficient is interpolated for the four
    // stages in one register with SweptBandpass::SetPosition's operations,
    // then interleaved with the other channel's.
    // Both channels' clamp and distance in two lanes first: most frames
    // neither position moved by more than the epsilon. The clamp is the
    // scalar one (NaN and anything not above 0 read as 0, above 1 as 1).
    const __m128 raw = stillwater::LoadPair (position);
    const __m128 clamped = _mm_and_ps (_mm_cmpgt_ps (raw, _mm_setzero_ps()), _mm_min_ps (raw, _mm_set1_ps (1.0f)));
    const __m128 distance = _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm_sub_ps (clamped, stillwater::LoadPair (stagePosition)));
    const int movedMask = _mm_movemask_ps (_mm_cmpnle_ps (distance, _mm_set1_ps (SweptBandpass<1>::kPositionEpsilon))) & 3;
    if (movedMask != 0)
        MoveStages (movedMask, clamped);
}

__attribute__ ((noinline)) void OptoPhaser::MoveStages (int movedMask, __m128 clamped) noexcept
{
    bool moved[2] { false, false }, exact[2] { false, false };
    int k[2] { 0, 0 };
    float r[2] { 0.0f, 0.0f };
    float ps[2];
    stillwater::StorePair (ps, clamped);
    for (int c = 0; c < 2; ++c)
    {
        if ((movedMask & (1 << c)) == 0)
            continue;
        const float p = ps[c];
        const float q = p * (float) (SweptBandpass<1>::kSets - 1);
        k[c] = (int) q;
        r[c] = q - (float) k[c];
        if (k[c] >= SweptBandpass<1>::kSets - 1)
        {
            k[c] = SweptBandpass<1>::kSets - 1;
            r[c] = 0.0f;
        }
        exact[c] = r[c] < SweptBandpass<1>::kPositionEpsilon;
        stagePosition[c] = p;
        moved[c] = true;
    }

    if (! (moved[0] && moved[1] && ! exact[0] && ! exact[1]))
    {
        SetStageCoefsInGeneral (moved, exact, k, r);
        return;
    }

    // The sweep's usual frame: both channels moved to a point between two sets.
    {
        const auto storePair = [this] (int j, __m128 left, __m128 right) {
            _mm_store_ps (pairCoefs[j], _mm_unpacklo_ps (left, right));
            _mm_store_ps (pairCoefs[j] + 4, _mm_unpackhi_ps (left, right));
        };
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 rl = _mm_set1_ps (r[0]), rr = _mm_set1_ps (r[1]);
        // The history coefficients from their pairwise sets: two stages' pairs
        // per register and channel, interleaved straight into the layout.
        for (int g = 0; g < 2; ++g)
            for (int h = 0; h < 8; h += 4)
            {
                const __m128 left = _mm_add_ps (_mm_load_ps (historySets[g][k[0]] + h),
                                                _mm_mul_ps (_mm_load_ps (historySteps[g][k[0]] + h), rl));
                const __m128 right = _mm_add_ps (_mm_load_ps (historySets[g][k[1]] + h),
                                                 _mm_mul_ps (_mm_load_ps (historySteps[g][k[1]] + h), rr));
                _mm_store_ps (historyCoefs[h / 2][g], _mm_unpacklo_ps (left, right));
                _mm_store_ps (historyCoefs[h / 2 + 1][g], _mm_unpackhi_ps (left, right));
            }
        __m128 left[2], right[2];
        for (int j = 0; j < 2; ++j)
        {
            left[j] = _mm_add_ps (_mm_load_ps (stageSets[4 + j][k[0]]),
                                  _mm_mul_ps (_mm_load_ps (stageSteps[4 + j][k[0]]), rl));
            right[j] = _mm_add_ps (_mm_load_ps (stageSets[4 + j][k[1]]),
                                   _mm_mul_ps (_mm_load_ps (stageSteps[4 + j][k[1]]), rr));
        }
        storePair (0, left[0], right[0]);
        storePair (1, left[1], right[1]);
        storePair (2, _mm_div_ps (one, left[0]), _mm_div_ps (one, right[0]));
    }
}

__attribute__ ((noinline)) void OptoPhaser::SetStageCoefsInGeneral (const bool moved[2], const bool exact[2],
                                                                   const int k[2], const float r[2]) noexcept
{
    const auto storePair = [this] (int j, __m128 left, __m128 right) {
        _mm_store_ps (pairCoefs[j], _mm_unpacklo_ps (left, right));
        _mm_store_ps (pairCoefs[j] + 4, _mm_unpackhi_ps (left, right));
    };
    const __m128 one = _mm_set1_ps (1.0f);

    // Coefficient j of channel c's four stages taken back out of the stored
    // layouts (j = 6 is inva0, which has no set of its own).
    const auto kept = [this] (int j, int c) {
        if (j < 4)
            return LoadHistoryCoef (historyCoefs, j / 2, (j & 1) != 0, c);
        const __m128 lo = _mm_load_ps (pairCoefs[j - 4]), hi = _mm_load_ps (pairCoefs[j - 4] + 4);
        return c == 0 ? _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0))
                      : _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
    };
    // Coefficient j of channel c: new if the channel moved, else kept.
    const auto channel = [&] (int j, int c) {
        if (! moved[c])
            return kept (j, c);
        const __m128 s0 = _mm_load_ps (stageSets[j][k[c]]);
        if (exact[c])
            return s0;
        return _mm_add_ps (s0, _mm_mul_ps (_mm_load_ps (stageSteps[j][k[c]]), _mm_set1_ps (r[c])));
    };
    __m128 left[6], right[6];
    for (int j = 0; j < 6; ++j)
    {
        left[j] = channel (j, 0);
        right[j] = channel (j, 1);
    }
    const __m128 il = moved[0] ? _mm_div_ps (one, left[4]) : kept (6, 0);
    const __m128 ir = moved[1] ? _mm_div_ps (one, right[4]) : kept (6, 1);
    StoreHistoryCoefs (historyCoefs, 0, left[0], right[0], left[1], right[1]);
    StoreHistoryCoefs (historyCoefs, 1, left[2], right[2], left[3], right[3]);
    storePair (0, left[4], right[4]);
    storePair (1, left[5], right[5]);
    storePair (2, il, ir);
}

namespace
{
// One band-pass stage for both channels (lanes 0 and 1) with the operations of
// SweptBandpass::Tick in order: px holds (b1 x1, b2 x2) and py (na1 y1, na2 y2)
// as (left, right) pairs, the products of the stage's history.
inline __m128 StageOut (const float* b0, const float* inva0, __m128 px, __m128 py, __m128 x) noexcept
{
    using stillwater::LoadPair;
    __m128 acc = _mm_mul_ps (LoadPair (b0), x);
    acc = _mm_add_ps (acc, px);
    acc = _mm_add_ps (acc, _mm_movehl_ps (px, px));
    acc = _mm_add_ps (acc, py);
    acc = _mm_add_ps (acc, _mm_movehl_ps (py, py));
    return _mm_mul_ps (LoadPair (inva0), acc);
}

// Slew for both channels: y < lo ? lo : (y > hi ? hi : y), then the blend.
inline __m128 SlewPair (const float (*k)[4], __m128& state, __m128 y) noexcept
{
    const __m128 step = _mm_load_ps (k[0]);
    const __m128 lo = _mm_sub_ps (state, step), hi = _mm_add_ps (state, step);
    const __m128 aboveHi = _mm_cmpgt_ps (y, hi);
    const __m128 upper = _mm_or_ps (_mm_and_ps (aboveHi, hi), _mm_andnot_ps (aboveHi, y));
    const __m128 belowLo = _mm_cmplt_ps (y, lo);
    const __m128 l = _mm_or_ps (_mm_and_ps (belowLo, lo), _mm_andnot_ps (belowLo, upper));
    state = _mm_add_ps (l, _mm_mul_ps (_mm_sub_ps (y, l), _mm_load_ps (k[1])));
    return state;
}

// (y + ((1 + lift) * s - y) * drive) * g, then the tap smoother; returns the tap.
inline __m128 TapPair (const float (*k)[4], __m128& state, __m128 y, __m128 s, __m128 drive, __m128 g,
                       __m128& a) noexcept
{
    const __m128 scaled = _mm_mul_ps (_mm_load_ps (k[2]), s);
    a = _mm_mul_ps (_mm_add_ps (y, _mm_mul_ps (_mm_sub_ps (scaled, y), drive)), g);
    state = _mm_add_ps (state, _mm_mul_ps (_mm_load_ps (k[3]), _mm_sub_ps (a, state)));
    return state;
}
} // namespace

template <bool kLookAhead>
void OptoPhaser::RunLoop (__m128 input) noexcept
{
    // Both channels in the lanes of one register; the channels never meet in
    // the loop, and every operation is the scalar one in the same order.
    using stillwater::LoadPair;
    const float fbA = controls.current[kFeedbackA], fbB = controls.current[kFeedbackB];
    const float drive = controls.current[kDrive];
    const float g = Lerp (0.91f, 0.963f, drive);
    const __m128 D = _mm_set1_ps (drive), G = _mm_set1_ps (g);
    const __m128 FA = _mm_set1_ps (fbA), FB = _mm_set1_ps (fbB);

    // The products of stage s's history; the history moves on at once (x1
    // becomes x2), the new x1 and y1 go in at the end. With look-ahead both
    // passes use the same products, computed before the first; a single pass
    // computes them stage by stage, which keeps fewer registers busy.
    __m128 px[4], py[4];
    const auto products = [&] (int s) {
        const __m128 X = _mm_load_ps (stageX[s]), Y = _mm_load_ps (stageY[s]);
        px[s] = _mm_mul_ps (_mm_load_ps (historyCoefs[s][0]), X);
        py[s] = _mm_mul_ps (_mm_load_ps (historyCoefs[s][1]), Y);
        stillwater::StorePair (stageX[s] + 2, X);
        stillwater::StorePair (stageY[s] + 2, Y);
    };
    if constexpr (kLookAhead)
        for (int s = 0; s < 4; ++s)
            products (s);
    const __m128 slewStartA = LoadPair (slewA.state), slewStartB = LoadPair (slewB.state);
    const __m128 tapStartA = LoadPair (tapA.state), tapStartB = LoadPair (tapB.state);

    struct pass_t
    {
        __m128 in[4], y[4];
        __m128 slewA, slewB, tapA, tapB;
    };
    const auto pass = [&] (__m128 feedbackA, __m128 feedbackB, pass_t& p) {
        const __m128 f = _mm_add_ps (_mm_mul_ps (feedbackA, FA), _mm_mul_ps (feedbackB, FB));
        const __m128 q = stillwater::ws_lut_read_pair (stillwater::softclip_lut, f);
        p.in[0] = _mm_sub_ps (input, _mm_add_ps (f, _mm_mul_ps (_mm_sub_ps (q, f), D)));
        if constexpr (! kLookAhead)
            products (0);
        p.y[0] = StageOut (pairCoefs[1], pairCoefs[2], px[0], py[0], p.in[0]);
        p.slewA = slewStartA;
        p.tapA = tapStartA;
        const __m128 sA = SlewPair (loopConstants[0], p.slewA, p.y[0]);
        TapPair (loopConstants[0], p.tapA, p.y[0], sA, D, G, p.in[1]);
        for (int s = 1; s < 4; ++s)
        {
            if constexpr (! kLookAhead)
                products (s);
            p.y[s] = StageOut (pairCoefs[1] + 2 * s, pairCoefs[2] + 2 * s, px[s], py[s], p.in[s]);
            if (s < 3)
                p.in[s + 1] = p.y[s];
        }
        p.slewB = slewStartB;
        p.tapB = tapStartB;
        const __m128 sB = SlewPair (loopConstants[1], p.slewB, p.y[3]);
        __m128 a2;
        TapPair (loopConstants[1], p.tapB, p.y[3], sB, D, G, a2);
    };

    pass_t p;
    if constexpr (kLookAhead)
    {
        pass_t ahead;
        pass (LoadPair (feedbackTapA), LoadPair (feedbackTapB), ahead);
        pass (ahead.tapA, ahead.tapB, p);
    }
    else
        pass (LoadPair (feedbackTapA), LoadPair (feedbackTapB), p);

    for (int s = 0; s < 4; ++s)
    {
        stillwater::StorePair (stageX[s], p.in[s]);
        stillwater::StorePair (stageY[s], p.y[s]);
    }
    stillwater::StorePair (feedbackTapA, p.tapA);
    stillwater::StorePair (feedbackTapB, p.tapB);
    stillwater::StorePair (slewA.state, p.slewA);
    stillwater::StorePair (slewB.state, p.slewB);
    stillwater::StorePair (tapA.state, p.tapA);
    stillwater::StorePair (tapB.state, p.tapB);
}

void OptoPhaser::ClearHistory() noexcept
{
    for (auto* p : { &tapA, &tapB })
        for (int c = 0; c < 2; ++c)
            p->state[c] = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        inputFilter.state[c] = 0.0f;
        dcA.state[c] = dcB.state[c] = 0.0;
        feedbackTapA[c] = feedbackTapB[c] = 0.0f;
    }
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            stageX[k][j] = stageY[k][j] = 0.0f;
    for (auto* s : { &slewA, &slewB })
        for (int c = 0; c < 2; ++c)
            s->state[c] = 0.0f;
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
