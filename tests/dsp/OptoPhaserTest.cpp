/*
 * Unit tests for OptoPhaser that reach into its public state (smoothed controls, sweep positions,
 * stage histories, filter coefficients) to check the per-rate coefficients, control glides, sweep
 * rate, width and depth, the overdrive sweep and ripple, mix behaviour, display latching, Clear,
 * the two-pass mode and recovery from non-finite values. Most tests build a unit with Settled,
 * which maps the knobs and then jumps the smoothed controls onto their targets, so results do not
 * depend on glide time. The unit is then driven with Tick one frame at a time, with a fresh noise
 * draw per frame. SweepTrace records sweep positions under silence, and UpwardCrossings turns such
 * a trace into a count of periods.
 */
#include "engine/dsp/OptoPhaser.h"
#include "PhaserTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using phaser_test::draw_t;

namespace
{
// A unit standing at its targets for the given knobs.
OptoPhaser Settled (uint64_t rate, float s, float w, float g, float m, float d, bool od, bool hq = false)
{
    OptoPhaser p (rate, hq);
    // Knob order is speed, width, grit, mix, depth, overdrive, the same order as Settled's own
    // parameters; tests below rely on it (depth is Settled's seventh argument).
    p.UpdateCoefficients (s, w, g, m, d, od);
    // A new unit's currents are 0 (checked in PhaserMappingTest), so without this jump the first
    // frames would still be gliding toward the targets.
    p.JumpControls();
    return p;
}

// Runs n frames of silence and returns the left and right sweep positions per frame.
std::pair<std::vector<float>, std::vector<float>> SweepTrace (OptoPhaser& p, int n, float mix)
{
    std::vector<float> l, r;
    draw_t noise;
    for (int i = 0; i < n; ++i)
    {
        float a = 0.0f, b = 0.0f;
        // The mix passed to Tick is separate from the mix knob given to Settled, and last is
        // false, so the display values are never refreshed here.
        p.Tick (a, b, mix, noise.Next(), false);
        // Read after Tick, so each entry is the position this frame produced.
        l.push_back (p.position[0]);
        r.push_back (p.position[1]);
    }
    return { l, r };
}

// Counts frames where the trace goes from below level to at-or-above it; a sweep that crosses the
// level once per period adds one per period, e.g. {0.4, 0.6, 0.4, 0.6} at level 0.5 gives 2.
int UpwardCrossings (const std::vector<float>& x, float level)
{
    int n = 0;
    for (size_t i = 1; i < x.size(); ++i)
        n += x[i - 1] < level && x[i] >= level;
    return n;
}
} // namespace

TEST (OptoPhaser, RateDependentCoefficients)
{
    // Tap smoothers 1 / (rate * tau), held at 1 where that exceeds 1 (low rates
    // and just above the 48 kHz and 96 kHz table steps); 0.5 at 22,050 Hz and below.
    struct row_t { uint64_t rate; float tapA, tapB, input; };
    const row_t rows[] = {
        { 8000, 0.5f, 0.5f, 0.5f },
        { 22050, 0.5f, 0.5f, 0.5f },
        { 24000, 1.0f, 1.0f, (float) (1.0 / (6.6e-05 * 24000)) },
        { 32000, 1.0f, 1.0f, (float) (1.0 / (6.6e-05 * 32000)) },
        { 44100, (float) (1.0 / (44100 * 2.296e-05)), (float) (1.0 / (44100 * 2.624e-05)), (float) (1.0 / (6.6e-05 * 44100)) },
        { 48001, 1.0f, 1.0f, (float) (1.0 / (6.6e-05 * 48001)) },
        { 88200, (float) (1.0 / (88200 * 1.804e-05)), (float) (1.0 / (88200 * 1.476e-05)), (float) (1.0 / (6.6e-05 * 88200)) },
        { 96001, (float) (1.0 / (96001 * 1.23e-05)), 1.0f, (float) (1.0 / (6.6e-05 * 96001)) },
        { 192000, (float) (1.0 / (192000 * 1.23e-05)), (float) (1.0 / (192000 * 9.02e-06)), (float) (1.0 / (6.6e-05 * 192000)) },
    };
    for (const auto& r : rows)
    {
        const OptoPhaser p (r.rate, false);
        EXPECT_FLOAT_EQ (p.tapA.coef, r.tapA) << r.rate;
        EXPECT_FLOAT_EQ (p.tapB.coef, r.tapB) << r.rate;
        EXPECT_FLOAT_EQ (p.inputFilter.coef, r.input) << r.rate;
        // The slew step scales as 1/rate so the slope per second is the same at every rate, e.g.
        // 0.7795 * 1800 / 48000 ≈ 0.0292 per frame at 48 kHz.
        EXPECT_NEAR (p.slewA.step, 0.7795f * 1800.0f / (float) r.rate, 1e-7f);
        // Unlike the step above, this blend is the same at every rate.
        EXPECT_NEAR (p.slewB.blend, 0.5688f * 0.5688f, 1e-7f);
        // The ripple phase advances 50/rate per frame, so one ripple period is rate/50 frames (960
        // at 48 kHz), the period the ripple test below uses.
        EXPECT_DOUBLE_EQ (p.rippleIncrement, 50.0 / (double) r.rate);
    }
}

TEST (OptoPhaser, ControlsAndSweepFollowerHalveInTheirTimeConstants)
{
    const uint64_t rate = 48000;
    OptoPhaser p (rate, false);
    // Half-life in milliseconds for each control index, in index order.
    const double ms[OptoPhaser::kNumControls] = { 20, 20, 20, 2, 2, 10, 10, 10 };
    for (int c = 0; c < OptoPhaser::kNumControls; ++c)
    {
        // Each control is tested on its own copy of the unit's controls, so earlier iterations do
        // not disturb later ones.
        auto k = p.controls;
        k.current[c] = 0.0f;
        k.target[c] = 1.0f;
        // Frames in the half-life, e.g. 20 ms at 48 kHz is 960 Steps; a glide from 0 toward 1 must
        // be at 0.5 after them.
        const int n = (int) std::lround (ms[c] * rate / 1000.0);
        for (int i = 0; i < n; ++i)
            k.Step();
        EXPECT_NEAR (k.current[c], 0.5f, 1e-4f) << "control " << c;
    }
    // positionRelease is a per-frame factor; raised to 960 frames (20 ms at 48 kHz) it must give
    // 0.5, a 20 ms half-life.
    EXPECT_NEAR (std::pow (p.positionRelease, 0.02f * rate), 0.5f, 1e-4f);
}

TEST (OptoPhaser, NearZeroMixIsAlmostDryAndFullMixKeepsMostOfTheDry)
{
    OptoPhaser p = Settled (88200, 0.5f, 0.5f, 0.5f, 2e-5f, 0.5f, false);
    draw_t sig { 7 }, noise;
    float worst = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        const float x = sig.Bipolar();
        float l = x, r = x;
        // Both the mix knob and Tick's mix are 2e-5, so the output must stay within 1e-4 of the
        // dry input.
        p.Tick (l, r, 2e-5f, noise.Next(), false);
        worst = std::fmax (worst, std::fabs (l - x));
    }
    EXPECT_LT (worst, 1e-4f);

    // With the tap gains at zero only the dry weight remains: 0.595 at full mix.
    OptoPhaser q = Settled (88200, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, false);
    // Target, current and coef are all zeroed so the tap gains stay at zero through the tick and
    // only the dry path is left.
    for (int c : { OptoPhaser::kGainA, OptoPhaser::kGainB })
        q.controls.target[c] = q.controls.current[c] = q.controls.coef[c] = 0.0f;
    float l = 1.0f, r = -0.5f;
    q.Tick (l, r, 1.0f, 0.3f, false);
    // 1.0 * 0.595 on the left and -0.5 * 0.595 = -0.2975 on the right.
    EXPECT_NEAR (l, 0.595f, 1e-6f);
    EXPECT_NEAR (r, -0.2975f, 1e-6f);
}

TEST (OptoPhaser, OscillatorRateFollowsSpeed)
{
    // Expected rates from the speed curve: 10^(1.56 c - 1.48).
    struct row_t { float speed; double hz; };
    // The 0.75 row evaluates the curve at c = 0.9175, not at the speed itself.
    for (const auto& row : { row_t { 1.0f, 4.15 }, { 0.75f, std::pow (10.0, 1.56 * 0.9175 - 1.48) } })
    {
        const uint64_t rate = 24000;
        const double seconds = 12.0;
        OptoPhaser p = Settled (rate, row.speed, 0.0f, 0.5f, 0.5f, 0.5f, false);
        // Width 0, so the left trace alone gives the rate; 12 s at 24 kHz is 288,000 frames.
        const auto trace = SweepTrace (p, (int) (seconds * rate), 0.5f).first;
        const double measured = UpwardCrossings (trace, 0.5f) / seconds;
        // Tolerance is 3% plus one crossing over the run, for a period cut at either end; at 4.15
        // Hz that is about 0.125 + 0.083 Hz.
        EXPECT_NEAR (measured, row.hz, row.hz * 0.03 + 1.0 / seconds) << row.speed;
    }
}

TEST (OptoPhaser, WidthOffsetsTheRightSweepByUpToHalfAPeriod)
{
    const uint64_t rate = 24000;
    OptoPhaser narrow = Settled (rate, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, false);
    const auto [nl, nr] = SweepTrace (narrow, 8000, 0.5f);
    EXPECT_EQ (nl, nr);

    OptoPhaser wide = Settled (rate, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, false);
    EXPECT_FLOAT_EQ (wide.controls.current[OptoPhaser::kSpread], 1.0f);
    // Since lfoIncrement * rate / 2 is the rate in Hz, a period is 2 / lfoIncrement frames and
    // this is half of one, e.g. about 2892 frames at 4.15 Hz and 24 kHz.
    const int half = (int) std::lround (1.0 / (double) wide.lfoIncrement);
    const auto [wl, wr] = SweepTrace (wide, 3 * half, 0.5f);
    float worst = 0.0f, apart = 0.0f;
    // worst compares the right sweep with the left one half a period later; apart makes sure the
    // two sweeps really differ at the same frame, so the shift test is not passed by two flat
    // lines.
    for (int i = 0; i + half < (int) wl.size(); ++i)
    {
        worst = std::fmax (worst, std::fabs (wr[(size_t) i] - wl[(size_t) (i + half)]));
        apart = std::fmax (apart, std::fabs (wr[(size_t) i] - wl[(size_t) i]));
    }
    EXPECT_LT (worst, 2e-3f);
    EXPECT_GT (apart, 0.3f);
}

TEST (OptoPhaser, DepthSetsHowHighTheSweepGoes)
{
    // At mix 0 the shape blend is 1 (the parabola alone), so the sweep tops out at the span.
    struct row_t { float depth; bool od; float top; };
    for (const auto& r : { row_t { 0.0f, false, 0.4f }, { 0.0f, true, 0.4004f }, { 0.5f, false, 0.95f }, { 1.0f, false, 0.98f } })
    {
        // Speed 1 and mix knob 0; 24,000 frames is one second, about four periods, so the trace
        // reaches its top.
        OptoPhaser p = Settled (24000, 1.0f, 0.0f, 0.5f, 0.0f, r.depth, r.od);
        const auto trace = SweepTrace (p, 24000, 0.5f).first;
        float lo = 1.0f, hi = 0.0f;
        for (float x : trace)
            lo = std::fmin (lo, x), hi = std::fmax (hi, x);
        // The top must be reached to within 0.002 and never exceeded; with overdrive at depth 0 it
        // sits slightly higher, at 0.4004.
        EXPECT_LE (hi, r.top + 1e-6f) << r.depth;
        EXPECT_GT (hi, r.top - 0.002f) << r.depth;
        EXPECT_GE (lo, 0.01f) << r.depth;
    }
}

TEST (OptoPhaser, OverdriveSweepRisesAtOnceAndFallsWithA20msHalfLife)
{
    const uint64_t rate = 48000;
    // At speed 0 the target barely moves in 20 ms: find it from a position below.
    OptoPhaser low = Settled (rate, 0.0f, 0.0f, 0.5f, 0.5f, 0.3f, true);
    // Both units share this phase: high is copied from low before their positions are set apart.
    low.lfoPhase = 0.5f;
    OptoPhaser high = low;
    low.position[0] = 0.01f;
    high.position[0] = 0.98f;
    float l = 0.0f, r = 0.0f;
    // One tick from 0.01: the overdrive sweep rises at once, so the position after it is the
    // target itself.
    low.Tick (l, r, 0.5f, 0.5f, false);
    const float target = low.position[0];
    EXPECT_GT (target, 0.2f);
    EXPECT_LT (target, 0.9f);

    for (int i = 0; i < (int) (0.02 * rate); ++i)
        high.Tick (l, r, 0.5f, 0.5f, false);
    // After 20 ms falling from 0.98 with a 20 ms half-life the position is halfway back, e.g. a
    // target of 0.5 gives 0.74; the 0.01 tolerance allows for the target's own small drift.
    EXPECT_NEAR (high.position[0], target + 0.5f * (0.98f - target), 0.01f);

    // Without overdrive the position is the target itself.
    OptoPhaser plain = Settled (rate, 0.0f, 0.0f, 0.5f, 0.5f, 0.3f, false);
    plain.position[0] = 0.98f;
    plain.Tick (l, r, 0.5f, 0.5f, false);
    // Without overdrive the same start of 0.98 lands on the target in one tick instead of falling
    // slowly.
    EXPECT_LT (plain.position[0], 0.9f);
}

TEST (OptoPhaser, OverdriveAddsA50HzRippleToTheSweep)
{
    // At mix 0 overdrive leaves the sweep shape alone (the blend is held at 1),
    // so the ratio of the two sweeps is the ripple, smoothed on its falls.
    const uint64_t rate = 48000;
    // Frames per 50 Hz ripple period, 960 at 48 kHz.
    const int period = (int) (rate / 50);
    OptoPhaser plain = Settled (rate, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, false);
    OptoPhaser od = Settled (rate, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, true);
    // Twelve periods are traced; the loop skips the first two, and next reads at most eleven
    // periods in, within the trace.
    const auto a = SweepTrace (plain, 12 * period, 0.5f).first, b = SweepTrace (od, 12 * period, 0.5f).first;
    float lo = 1.0f, hi = -1.0f, periodic = 0.0f;
    for (int i = 2 * period; i < 10 * period; ++i)
    {
        // The overdrive sweep divided by the plain one, minus 1, is the ripple's relative size.
        const float ratio = b[(size_t) i] / a[(size_t) i] - 1.0f;
        const float next = b[(size_t) (i + period)] / a[(size_t) (i + period)] - 1.0f;
        lo = std::fmin (lo, ratio);
        hi = std::fmax (hi, ratio);
        periodic = std::fmax (periodic, std::fabs (next - ratio));
    }
    // The ripple must span at least 4e-4 peak to peak, stay within ±0.0011, and repeat from one
    // period to the next to within a tenth of its span.
    EXPECT_GT (hi - lo, 4e-4f);
    EXPECT_LE (hi, 0.0011f);
    EXPECT_GE (lo, -0.0011f);
    EXPECT_LT (periodic, 0.1f * (hi - lo));
}

TEST (OptoPhaser, OverdriveSaturatesTheInput)
{
    // The same knobs and signal with and without overdrive: the output differs,
    // and with overdrive a loud input comes out relatively quieter than a soft one.
    const auto rms = [] (bool od, float level) {
        // Mix knob 1 and grit 0, so the output holds a wet part large enough to compare.
        OptoPhaser p = Settled (88200, 0.5f, 0.3f, 0.0f, 1.0f, 0.5f, od);
        draw_t noise;
        double sumOut = 0.0;
        std::vector<float> out;
        for (int i = 0; i < 88200; ++i)
        {
            const float x = level * std::sin (2.0f * 3.14159265f * 440.0f * (float) i / 88200.0f);
            float l = x, r = x;
            p.Tick (l, r, 1.0f, noise.Next(), false);
            // Wet part only: remove the dry weight.
            const float wet = l - 0.595f * x;
            sumOut += (double) wet * wet;
        }
        // RMS of the wet part over one second.
        return std::sqrt (sumOut / 88200.0);
    };
    const double cleanSoft = rms (false, 0.05f), cleanLoud = rms (false, 3.0f);
    const double odSoft = rms (true, 0.05f), odLoud = rms (true, 3.0f);
    // Overdrive must change even a soft input's wet level by more than 5%.
    EXPECT_GT (std::fabs (odSoft - cleanSoft), 0.05 * cleanSoft);
    // Loud over soft must shrink with overdrive, e.g. a clean ratio of 60 requires the overdrive
    // ratio to be under 54.
    EXPECT_LT (odLoud / odSoft, 0.9 * cleanLoud / cleanSoft);
}

TEST (OptoPhaser, DisplayHoldsTheControlsOfTheLastFrameOfABlock)
{
    OptoPhaser p (44100, false);
    // A new unit shows zeros until a marked frame is processed.
    for (float v : p.DisplayValues())
        EXPECT_EQ (v, 0.0f);
    // No JumpControls here, so the controls are still gliding up from 0 when the display is read.
    p.UpdateCoefficients (0.5f, 0.2f, 0.7f, 0.8f, 0.6f, false);
    draw_t sig, noise;
    const auto block = [&] (int n, bool markLast) {
        for (int i = 0; i < n; ++i)
        {
            float l = sig.Bipolar(), r = sig.Bipolar();
            p.Tick (l, r, 0.8f, noise.Next(), markLast && i == n - 1);
        }
    };
    block (64, true);
    const auto shown = p.DisplayValues();
    // Display slots 2 to 5 hold these controls in this order; slots 0 and 1 are the left and right
    // sweep positions.
    const int ids[4] = { OptoPhaser::kFeedbackA, OptoPhaser::kFeedbackB, OptoPhaser::kGainA, OptoPhaser::kGainB };
    EXPECT_EQ (shown[0], p.position[0]);
    EXPECT_EQ (shown[1], p.position[1]);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (shown[(size_t) i + 2], p.controls.current[ids[i]]);
        // Still gliding: the display shows the smoothed value, not the target.
        EXPECT_NE (shown[(size_t) i + 2], p.controls.target[ids[i]]);
    }
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_GE (shown[i], 0.01f);
        EXPECT_LE (shown[i], 0.98f);
    }

    // A block whose last frame the phaser did not process leaves the four controls as shown.
    block (64, false);
    // The controls kept gliding through the unmarked block, yet the shown values must be
    // unchanged.
    const auto later = p.DisplayValues();
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ (later[i], shown[i]);
}

TEST (OptoPhaser, ClearSilencesTheHistoryAndKeepsOscillatorsAndControls)
{
    // Overdrive and two-pass both on, so every piece of state is exercised before Clear.
    OptoPhaser p = Settled (88200, 0.7f, 0.6f, 0.9f, 0.9f, 0.8f, true, true);
    draw_t sig, noise;
    for (int i = 0; i < 5000; ++i)
    {
        float l = sig.Bipolar(), r = sig.Bipolar();
        // The last frame is marked so the display is non-zero before Clear and its zeroing is
        // visible.
        p.Tick (l, r, 0.9f, noise.Next(), i == 4999);
    }
    const OptoPhaser before = p;
    p.Clear();

    // Clear keeps the oscillator phases and increments, the controls, the cached knob inputs,
    // stagePosition and the stageSets table, and zeroes only the stage histories and the display.
    EXPECT_EQ (p.lfoPhase, before.lfoPhase);
    EXPECT_EQ (p.ripplePhase, before.ripplePhase);
    EXPECT_EQ (p.lfoIncrement, before.lfoIncrement);
    for (int c = 0; c < OptoPhaser::kNumControls; ++c)
    {
        EXPECT_EQ (p.controls.current[c], before.controls.current[c]);
        EXPECT_EQ (p.controls.target[c], before.controls.target[c]);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (p.cachedInputs[i], before.cachedInputs[i]);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (p.stagePosition[c], before.stagePosition[c]);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (p.stageSets[5][7][k], before.stageSets[5][7][k]);
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ (p.stageX[k][j], 0.0f);
            EXPECT_EQ (p.stageY[k][j], 0.0f);
        }
    }
    for (float v : p.DisplayValues())
        EXPECT_EQ (v, 0.0f);

    // Silence in, no noise (u = 0.5): nothing at all comes out of a cleared unit,
    // while the uncleared copy still rings.
    OptoPhaser ringing = before;
    float tail = 0.0f;
    for (int i = 0; i < 2000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        // With silent input and u = 0.5 a cleared unit must output exactly zero for 2000 frames,
        // while the uncopied history of ringing keeps a tail above 1e-4.
        p.Tick (l, r, 0.9f, 0.5f, false);
        EXPECT_EQ (l, 0.0f);
        EXPECT_EQ (r, 0.0f);
        float a = 0.0f, b = 0.0f;
        ringing.Tick (a, b, 0.9f, 0.5f, false);
        tail = std::fmax (tail, std::fabs (a));
    }
    EXPECT_GT (tail, 1e-4f);
    // Both units ticked the same frames, so their oscillator phases still agree.
    EXPECT_EQ (p.lfoPhase, ringing.lfoPhase);
}

TEST (OptoPhaser, HighQualitySecondRunDiffersOnlyByTheFreshTaps)
{
    OptoPhaser hq = Settled (176400, 0.4f, 0.5f, 0.8f, 1.0f, 0.9f, false, true);
    draw_t sig, noise;
    for (int i = 0; i < 3000; ++i)
    {
        float l = sig.Bipolar(), r = sig.Bipolar();
        hq.Tick (l, r, 1.0f, noise.Next(), false);
    }
    // All three ticks below get the same input and noise draw, so only the taps and the pass mode
    // differ.
    const float xl = 0.3f, xr = -0.2f, u = noise.Next();

    // The first run is an ordinary single-run tick from the same state.
    OptoPhaser first = hq;
    // Switching highQuality off on a copy gives one ordinary single-run tick from the two-pass
    // unit's state.
    first.highQuality = false;
    float fl = xl, fr = xr;
    first.Tick (fl, fr, 1.0f, u, false);

    // The second run starts from the same state with this sample's taps fed back.
    OptoPhaser second = hq;
    second.highQuality = false;
    for (int c = 0; c < 2; ++c)
    {
        // The second run starts with the feedback taps the first run just produced.
        second.feedbackTapA[c] = first.feedbackTapA[c];
        second.feedbackTapB[c] = first.feedbackTapB[c];
    }
    float sl = xl, sr = xr;
    second.Tick (sl, sr, 1.0f, u, false);

    float hl = xl, hr = xr;
    hq.Tick (hl, hr, 1.0f, u, false);
    // The two-pass tick must match the second run bit for bit, in output and in the stage, slew
    // and history state, and must differ from the first run.
    EXPECT_EQ (hl, sl);
    EXPECT_EQ (hr, sr);
    EXPECT_NE (hl, fl);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ (hq.stageX[k][j], second.stageX[k][j]);
            EXPECT_EQ (hq.stageY[k][j], second.stageY[k][j]);
        }
    EXPECT_EQ (hq.slewB.state[1], second.slewB.state[1]);
}

TEST (OptoPhaser, NonFiniteValuesDoNotLatch)
{
    // A value that turns the loop non-finite restarts its history at once. A
    // finite but absurd input is not caught, it decays through the filters (the
    // 16 Hz DC blockers last), so it gets a second to die away.
    struct row_t
    {
        const char* what;
        void (*inject) (OptoPhaser&, float& l, float& r);
        int recover;
    };
    // A second of frames is the recovery allowed to the finite but huge input.
    const int rate = 88200;
    const row_t rows[] = {
        { "NaN input", [] (OptoPhaser&, float& l, float&) { l = NAN; }, 1 },
        { "infinite input", [] (OptoPhaser&, float&, float& r) { r = INFINITY; }, 1 },
        { "huge input", [] (OptoPhaser&, float& l, float& r) { l = r = 3e38f; }, rate },
        { "NaN feedback tap", [] (OptoPhaser& p, float&, float&) { p.feedbackTapA[0] = NAN; }, 1 },
        { "NaN stage state", [] (OptoPhaser& p, float&, float&) { p.stageY[2][3] = NAN; }, 1 },
        { "infinite DC state", [] (OptoPhaser& p, float&, float&) { p.dcB.state[1] = INFINITY; }, 1 },
        { "NaN slew state", [] (OptoPhaser& p, float&, float&) { p.slewA.state[0] = NAN; }, 1 },
    };
    for (const auto& row : rows)
        for (bool od : { false, true })
            for (bool hq : { false, true })
            {
                SCOPED_TRACE (std::string (row.what) + (od ? " overdrive" : "") + (hq ? " hq" : ""));
                OptoPhaser p = Settled (rate, 0.6f, 0.5f, 0.5f, 1.0f, 0.7f, od, hq);
                draw_t sig, noise;
                // Each case runs the recovery span plus 2000 more frames after the injection.
                const int inject = 1000, end = inject + row.recover + 2000;
                for (int i = 0; i < end; ++i)
                {
                    float l = 0.5f * sig.Bipolar(), r = 0.5f * sig.Bipolar();
                    if (i == inject)
                        row.inject (p, l, r);
                    // The last of every 64 frames is marked, so the display is refreshed after the
                    // injection and checked for finiteness at the end.
                    p.Tick (l, r, 1.0f, noise.Next(), i % 64 == 63);
                    if (i > inject)
                    {
                        // From the frame after injection the output must be finite; past the
                        // recovery span it must also be below 8.
                        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "frame " << i;
                    }
                    if (i > inject + row.recover)
                    {
                        ASSERT_LT (std::fabs (l), 8.0f) << "frame " << i;
                    }
                }
                for (float v : p.DisplayValues())
                    EXPECT_TRUE (std::isfinite (v));
            }
}
