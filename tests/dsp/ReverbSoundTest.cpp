// What the reverb sounds like: decay time against size and mode, tone balance,
// the sparkle octave, and stability at the extremes.
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "ReverbTestSupport.h"

using namespace reverbtest;

namespace
{
constexpr uint64_t kRate = 44100;

// Renders half a second of silence so the parameters settle, then one unit frame followed by
// silence for the given number of seconds, and measures RT60 from that impulse response.
double ImpulseRt60 (const ctl_t& c, double seconds = 8.0)
{
    juce::ScopedNoDenormals noDenormals;
    auto e = std::make_unique<ReverbEngine> (kRate);
    // Let the room and plate parameters settle before the impulse.
    Render (*e, c, 0, (int) kRate / 2, [] (int) { return 0.0f; });
    const auto ir = Render (*e, c, 1, (int) (seconds * kRate), [] (int) { return 1.0f; });
    return Rt60 (ir, (double) kRate);
}
} // namespace

TEST (ReverbSound, DecayTimeGrowsWithSize)
{
    double last = 0.0;
    for (float size : { 0.3f, 0.6f, 0.8f, 1.0f })
    {
        ctl_t c;
        c.size = size;
        const double rt = ImpulseRt60 (c);
        std::printf ("size %.1f: RT60 %.3f s\n", size, rt);
        ASSERT_GT (rt, 0.0) << "size " << size;
        // Each larger size must lengthen RT60 by more than 10 % over the one before; the first
        // size is compared against 0.
        EXPECT_GT (rt, last * 1.1) << "size " << size;
        last = rt;
    }
}

TEST (ReverbSound, PercussionModeGivesAShorterTighterTail)
{
    for (float size : { 0.5f, 0.9f })
    {
        ctl_t normal, perc;
        normal.size = perc.size = size;
        perc.perc = true;
        // At the same size, percussion mode must bring RT60 below 80 % of normal mode.
        const double rtNormal = ImpulseRt60 (normal), rtPerc = ImpulseRt60 (perc);
        std::printf ("size %.1f: normal %.3f s, percussion %.3f s\n", size, rtNormal, rtPerc);
        ASSERT_GT (rtPerc, 0.0);
        EXPECT_LT (rtPerc, 0.8 * rtNormal) << "size " << size;
    }
}

TEST (ReverbSound, ToneMovesTheTailTowardsHighs)
{
    juce::ScopedNoDenormals noDenormals;
    // Starts below zero so the first tone setting always passes. Each brighter setting must then
    // raise the high balance by at least half again.
    double last = -1.0;
    for (float tone : { 0.0f, 0.5f, 1.0f })
    {
        ctl_t c;
        c.tone = tone;
        auto e = std::make_unique<ReverbEngine> (kRate);
        Noise n;
        // One second of noise in a two-second render. The balance is taken from 100 ms after the
        // input stops to the end.
        const auto out = Render (*e, c, (int) kRate, 2 * (int) kRate, n);
        // The tail after the input stops.
        const double hb = HighBalance (out, kRate + kRate / 10, 2 * kRate);
        std::printf ("tone %.1f: high balance %.4f\n", tone, hb);
        EXPECT_GT (hb, last * 1.5) << "tone " << tone;
        last = hb;
    }
}

TEST (ReverbSound, SparkleAddsTheOctaveAboveASine)
{
    juce::ScopedNoDenormals noDenormals;
    auto octaveRatio = [] (float sparkle, bool perc) {
        ctl_t c;
        c.sparkle = sparkle;
        c.perc = perc;
        c.tone = 0.5f;
        auto e = std::make_unique<ReverbEngine> (kRate);
        const double f = 330.0;
        // A 330 Hz sine plays for two seconds of a three-second render. The ratio compares energy
        // at 660 Hz with energy at 330 Hz, from 50 ms after the input stops.
        const auto out = Render (*e, c, 2 * (int) kRate, 3 * (int) kRate,
                                 [f] (int i) { return 0.3f * (float) std::sin (2.0 * M_PI * f * i / (double) kRate); });
        const size_t from = 2 * kRate + kRate / 20, to = 3 * kRate;
        return BinEnergy (out, from, to, 2.0 * f, kRate) / BinEnergy (out, from, to, f, kRate);
    };
    for (bool perc : { false, true })
    {
        // In both modes, full sparkle must raise that ratio more than tenfold over no sparkle.
        const double off = octaveRatio (0.0f, perc), on = octaveRatio (1.0f, perc);
        std::printf ("perc %d: octave/fundamental in the tail, sparkle 0: %.3g, sparkle 1: %.3g\n", (int) perc, off, on);
        EXPECT_GT (on, 10.0 * off) << "perc " << perc;
    }
}

TEST (ReverbSound, ExtremeSettingsStayBoundedAndDecayToSilence)
{
    // Block processing flushes denormals; so do we.
    juce::ScopedNoDenormals noDenormals;
    struct row_t { const char* name; ctl_t c; uint64_t rate; };
    auto make = [] (float size, float shape, float tone, float sparkle, bool perc, float send) {
        ctl_t c;
        c.size = size, c.shape = shape, c.tone = tone, c.sparkle = sparkle, c.perc = perc, c.send = send;
        return c;
    };
    // Each row pushes the controls to an edge with a send of 1.9; the last row runs at four times
    // 44100 Hz.
    const row_t rows[] = {
        { "largest, open, bright, full sparkle", make (1.0f, 0.0f, 1.0f, 1.0f, false, 1.9f), 44100 },
        { "largest, closed, dark, no sparkle", make (1.0f, 1.0f, 0.0f, 0.0f, false, 1.9f), 44100 },
        { "smallest, open, full sparkle", make (0.0f, 0.0f, 1.0f, 1.0f, false, 1.9f), 44100 },
        { "percussion, largest, full sparkle", make (1.0f, 0.0f, 1.0f, 1.0f, true, 1.9f), 44100 },
        { "default size, full sparkle, 4x rate", make (0.7f, 0.3f, 0.4f, 1.0f, false, 1.9f), 176400 },
    };
    for (const auto& r : rows)
    {
        auto e = std::make_unique<ReverbEngine> (r.rate);
        Noise n;
        float peak = 0.0f;
        // Five seconds of separate noise in each channel, during which the peak must stay finite
        // and below 16.
        const int noisy = 5 * (int) r.rate;
        for (int i = 0; i < noisy; ++i)
        {
            const float x = n(), y = n();
            const auto w = Frame (*e, r.c, { x, y });
            peak = std::max ({ peak, std::fabs (w.left), std::fabs (w.right) });
        }
        ASSERT_TRUE (std::isfinite (peak)) << r.name;
        EXPECT_LT (peak, 16.0f) << r.name;

        // Silence, second by second: the level falls below -200 dB and both
        // silence counters pass the two seconds after which the stage may stop.
        int seconds = 0;
        float windowPeak = peak;
        // Up to 60 one-second windows of silence. While a window's peak is above 1e-9 it must be
        // lower than the one before. The loop stops once the peak is below 1e-10 and HasTail
        // reports no tail.
        for (; seconds < 60; ++seconds)
        {
            const float before = windowPeak;
            windowPeak = 0.0f;
            for (int i = 0; i < (int) r.rate; ++i)
            {
                const auto w = Frame (*e, r.c, { 0.0f, 0.0f });
                windowPeak = std::max ({ windowPeak, std::fabs (w.left), std::fabs (w.right) });
            }
            ASSERT_TRUE (std::isfinite (windowPeak)) << r.name;
            if (windowPeak > 1e-9f)
            {
                ASSERT_LT (windowPeak, before) << r.name << ": not decaying at second " << seconds;
            }
            if (windowPeak < 1e-10f && ! e->HasTail())
                break;
        }
        std::printf ("%s: peak %.3f, silent after %d s\n", r.name, peak, seconds);
        EXPECT_LT (windowPeak, 1e-10f) << r.name;
        EXPECT_FALSE (e->HasTail()) << r.name;
    }
}
