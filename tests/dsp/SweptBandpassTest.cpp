/*
 * Tests the bandpass coefficient design and the swept filter that interpolates between 16 stored
 * sets. Magnitude evaluates a set's response straight from its coefficients, and SineGain measures
 * the running filter with a steady sine after a settling second. Ramp builds sets whose centres
 * rise by one decade from 200 Hz. The tests cover unity gain at the centre, the half-gain fallback
 * for designs that fail, how a position picks or blends sets, clamping and the small-move
 * threshold, and whether the two channels stay independent.
 */
#include "engine/dsp/SweptBandpass.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>

namespace
{
constexpr double kPi = 3.14159265358979323846;

bool SameSet (const bandpass_coefs_t& a, const bandpass_coefs_t& b)
{
    // Exact equality of all seven fields, including inva0.
    return a.b1 == b.b1 && a.b2 == b.b2 && a.na1 == b.na1 && a.na2 == b.na2 && a.a0 == b.a0 && a.b0 == b.b0
           && a.inva0 == b.inva0;
}

// |H| of one set at frequency f, from its own coefficients.
double Magnitude (const bandpass_coefs_t& c, double f, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * f / rate);
    const std::complex<double> z2 = z1 * z1;
    const auto num = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2;
    // The na1 and na2 terms are subtracted, so they enter with the opposite sign to a0.
    const auto den = (double) c.a0 - (double) c.na1 * z1 - (double) c.na2 * z2;
    return std::abs (num / den);
}

// RMS gain of a stationary sine through the filter's first channel.
template <size_t N>
double SineGain (SweptBandpass<N>& f, double freq, double rate)
{
    // One second of settling lets the start transient die away before half a second of
    // measurement. Only channel 0 is driven.
    const int settle = (int) rate, measure = (int) rate / 2;
    double in2 = 0.0, out2 = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        std::array<float, N> x {};
        x[0] = (float) std::sin (2.0 * kPi * freq * n / rate);
        const float y = f.Tick (x)[0];
        if (n >= settle)
        {
            in2 += (double) x[0] * x[0];
            out2 += (double) y * y;
        }
    }
    return std::sqrt (out2 / in2);
}

SweptBandpass<1> Ramp (uint64_t rate)
{
    SweptBandpass<1> f;
    for (int i = 0; i < 16; ++i)
        f.sets[(size_t) i] = DesignBandpass (200.0f * std::pow (10.0f, i / 15.0f), 10.0f, rate);
    return f;
}
} // namespace

TEST (DesignBandpass, PeaksAtUnityOnItsCentreAcrossRates)
{
    struct row_t { float f; float twoQ; uint64_t rate; };
    const row_t rows[] = { { 100.0f, 12.8f, 44100 },  { 1000.0f, 25.6f, 44100 }, { 4575.0f, 14.4f, 22050 },
                           { 400.0f, 0.3f, 96000 },   { 2478.0f, 20.0f, 384000 }, { 10000.0f, 1.0f, 22050 } };
    for (const auto& r : rows)
    {
        const auto c = DesignBandpass (r.f, r.twoQ, r.rate);
        // b1 = 0 and b2 = -b0 make the numerator b0 (1 - z^-2), which has zeros at DC and at
        // Nyquist.
        EXPECT_EQ (c.b1, 0.0f);
        EXPECT_EQ (c.b2, -c.b0);
        EXPECT_FLOAT_EQ (c.inva0, 1.0f / c.a0);
        EXPECT_NEAR (Magnitude (c, r.f, (double) r.rate), 1.0, 1e-3) << r.f << " Hz at " << r.rate;
        if (r.twoQ < 1.0f)
            continue;   // the phaser's very broad stages barely fall off an octave away
        EXPECT_LT (Magnitude (c, r.f * 0.5, (double) r.rate), 0.9);
        // The clamp keeps the doubled frequency below Nyquist. For 10000 Hz at 22050, 20000 is
        // replaced by 10804.5.
        EXPECT_LT (Magnitude (c, std::min (r.f * 2.0, r.rate * 0.49), (double) r.rate), 0.9);
    }
}

TEST (DesignBandpass, FailingDesignsLeaveHalfGain)
{
    struct row_t { float f; float twoQ; uint64_t rate; bool fallback; };
    // The guard is 0.46 * rate: at 8000 Hz it is 3680, and 4575 / 0.46 is about 9945.65, which
    // puts the cut between 9945 and 9946.
    const row_t rows[] = {
        { 3681.0f, 14.4f, 8000, true },     // above 0.46 * rate
        { 3679.0f, 14.4f, 8000, false },    // just inside the guard
        { 4575.0f, 14.4f, 9946, false },    // the top formant at the lowest rate that holds it
        { 4575.0f, 14.4f, 9945, true },
        { 0.0f, 12.8f, 44100, true },       // w = 0: a1 + a0 + a2 is 0
        { NAN, 12.8f, 44100, true },
        { 1000.0f, NAN, 44100, true },
        { 1000.0f, 0.0f, 44100, true },     // infinite alpha
        { 100.0f, 12.8f, 0, true },         // no rate at all
        { 1e-3f, 12.8f, 44100, true },      // too close to DC to stay stable in float
    };
    for (const auto& r : rows)
        EXPECT_EQ (SameSet (DesignBandpass (r.f, r.twoQ, r.rate), kBandpassFallback), r.fallback)
            << r.f << " Hz, 2Q " << r.twoQ << " at " << r.rate;

    // The fallback passes half the input straight through.
    SweptBandpass<2> f;
    // At 8000 Hz, 4000 is past the 3680 guard, so every set is the fallback and any position
    // selects it.
    f.sets.fill (DesignBandpass (4000.0f, 14.4f, 8000));
    f.SetPosition (0.3f);
    for (float x : { 1.0f, -0.25f, 0.0f, 3.0f })
    {
        const auto y = f.Tick ({ x, -x });
        // The fallback gives exactly half the input on each frame, with no memory, on both
        // channels.
        EXPECT_EQ (y[0], 0.5f * x);
        EXPECT_EQ (y[1], -0.5f * x);
    }
}

TEST (SweptBandpass, PositionPicksAndInterpolatesSets)
{
    auto f = Ramp (48000);
    // The position is -1 until the first SetPosition, which lies outside the clamped range of 0 to
    // 1.
    EXPECT_EQ (f.position, -1.0f);

    // The position times 15 gives the set index, so 0, 1 and 4/15 land exactly on sets 0, 15 and
    // 4.
    f.SetPosition (0.0f);
    EXPECT_TRUE (SameSet (f.current, f.sets[0]));
    f.SetPosition (1.0f);
    EXPECT_TRUE (SameSet (f.current, f.sets[15]));
    f.SetPosition (4.0f / 15.0f);
    EXPECT_TRUE (SameSet (f.current, f.sets[4]));

    // 7.5 / 15 lies halfway between sets 7 and 8, so each blended coefficient is their mean.
    f.SetPosition (7.5f / 15.0f);
    const auto& s7 = f.sets[7];
    const auto& s8 = f.sets[8];
    EXPECT_NEAR (f.current.na1, 0.5f * (s7.na1 + s8.na1), 1e-6f);
    EXPECT_NEAR (f.current.b0, 0.5f * (s7.b0 + s8.b0), 1e-6f);
    EXPECT_NEAR (f.current.a0, 0.5f * (s7.a0 + s8.a0), 1e-6f);
    // inva0 follows the interpolated a0, not the stored sets' inva0.
    EXPECT_EQ (f.current.inva0, 1.0f / f.current.a0);
}

TEST (SweptBandpass, TinyMovesKeepCoefficientsAndBadPositionsClamp)
{
    auto f = Ramp (48000);
    f.SetPosition (0.4f);
    const auto before = f.current;
    // A 1e-6 move keeps both the coefficients and the stored position, while a 1e-5 move
    // recomputes.
    f.SetPosition (0.4f + 1.0e-6f);
    EXPECT_TRUE (SameSet (f.current, before));
    EXPECT_EQ (f.position, 0.4f);
    f.SetPosition (0.4f + 1.0e-5f);
    EXPECT_FALSE (SameSet (f.current, before));

    struct row_t { float p; int set; };
    // Below 0, NaN and -infinity select set 0, while above 1 and +infinity select set 15.
    const row_t rows[] = { { -0.5f, 0 }, { NAN, 0 }, { -INFINITY, 0 }, { 1.0000001f, 15 }, { 7.0f, 15 }, { INFINITY, 15 } };
    for (const auto& r : rows)
    {
        // Stepping to 0.5 first makes each bad position a real move rather than one too small to
        // act on.
        f.SetPosition (0.5f);
        f.SetPosition (r.p);
        EXPECT_TRUE (SameSet (f.current, f.sets[(size_t) r.set])) << r.p;
        EXPECT_FALSE (std::isnan (f.position));
    }
}

TEST (SweptBandpass, SweepMovesThePassbandAndChannelsStayApart)
{
    const double rate = 48000.0;
    auto f = Ramp (48000);
    // Set i is centred on 200 * 10^(i/15) Hz; a position between sets lands between them.
    struct row_t { float p; double centre; };
    // The middle position lies between sets 7 and 8, at about 632 Hz.
    const row_t rows[] = { { 0.0f, 200.0 }, { 1.0f, 2000.0 }, { 0.5f, 200.0 * std::pow (10.0, 0.5) } };
    for (const auto& r : rows)
    {
        // Clearing the state keeps one measurement from leaking into the next.
        f.state = {};
        f.SetPosition (r.p);
        EXPECT_NEAR (SineGain (f, r.centre, rate), 1.0, 0.03) << r.p;
        f.state = {};
        // At three times the centre, the gain must fall below 0.35.
        EXPECT_LT (SineGain (f, r.centre * 3.0, rate), 0.35) << r.p;
    }

    SweptBandpass<2> s;
    s.sets.fill (DesignBandpass (1000.0f, 10.0f, 48000));
    s.SetPosition (0.0f);
    // The impulse goes to channel 0 only, so channel 1 must stay exactly 0 if the channels share
    // no state.
    s.Tick ({ 1.0f, 0.0f });
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ (s.Tick ({ 0.0f, 0.0f })[1], 0.0f);
    EXPECT_NE (s.state.y1[0], 0.0f);
    // The ticks update state, but saved keeps its zero.
    EXPECT_EQ (s.saved.y1[0], 0.0f);
}
