// The reverb engine's build for a rate, its per-frame rules and Clear.
#include <algorithm>
#include <complex>
#include <gtest/gtest.h>
#include <memory>

#include "ReverbTestSupport.h"

using namespace reverbtest;

namespace
{
// Gain in dB of a biquad at frequency f, found by evaluating its transfer function at z^-1 =
// e^(-j2πf/rate). The denominator subtracts na1 and na2, so those fields hold the feedback terms
// with their sign flipped.
double HighFrequencyDb (const BiquadCoefs& c, double f, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * f / rate);
    const auto num = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z1 * z1;
    const auto den = (double) c.a0 - (double) c.na1 * z1 - (double) c.na2 * z1 * z1;
    return 20.0 * std::log10 (std::abs (num / den));
}

// Exact comparison of the six stored coefficients; invA0 is left out and checked on its own where
// it matters.
bool SameCoefs (const BiquadCoefs& a, const BiquadCoefs& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.na1 == b.na1 && a.na2 == b.na2 && a.a0 == b.a0;
}

// Delay in samples between a line's write head and its read position.
double Delay (const stillwater::EnsDelayLine& l)
{
    // When the write index has wrapped past the read position, the difference is negative and one
    // line size is added back. For example, write 10 and read 50.5 in a 1000-sample line give
    // 959.5.
    double d = (double) l.writeIdx - l.readPos;
    return d < 0.0 ? d + l.size : d;
}
} // namespace

TEST (ReverbEngine, RateDependentGainsAndHighRateShelf)
{
    struct row_t { uint64_t rate; float roomGain; bool unity; double shelfDb; };
    // Rates up to 48000 Hz keep unity room gain and a pass-through shelf. From 48001 Hz the gain
    // rises and the shelf cuts near the top of the band, measured at 0.45 times the rate: about 43
    // kHz at 96000 Hz, where -5.5 dB is expected.
    const row_t rows[] = {
        { 44100, 1.0f, true, 0.0 },     { 48000, 1.0f, true, 0.0 },       { 48001, 1.075f, false, -2.75 },
        { 96000, 1.15f, false, -5.5 },  { 192000, 1.3f, false, -12.5 },   { 384000, 1.4f, false, -13.5 },
    };
    for (const auto& r : rows)
    {
        auto e = std::make_unique<ReverbEngine> (r.rate);
        EXPECT_NEAR (e->roomGain, r.roomGain, 1e-4f) << r.rate;
        if (r.unity)
        {
            // A pass-through shelf is recognised by its coefficients exactly rather than by its
            // response.
            EXPECT_EQ (e->hiRateShelf.coefs.b0, 1.0f) << r.rate;
            EXPECT_EQ (e->hiRateShelf.coefs.a0, 1.0f) << r.rate;
            EXPECT_EQ (e->hiRateShelf.coefs.b1, 0.0f) << r.rate;
        }
        else
            EXPECT_NEAR (HighFrequencyDb (e->hiRateShelf.coefs, 0.45 * (double) r.rate, (double) r.rate), r.shelfDb, 0.35)
                << r.rate;
        // A fresh engine has no tone coefficients yet and forces its first refresh.
        EXPECT_EQ (e->tonePos, -1.0f);
        // A zero a0 shows that no tone coefficients exist yet, and -1 in tonePos and cachedSize
        // marks that nothing has been cached.
        EXPECT_EQ (e->toneFilter.coefs.a0, 0.0f);
        EXPECT_EQ (e->cachedSize, -1.0f);
        EXPECT_FALSE (e->cachedPercMode);
    }
}

TEST (ReverbEngine, LinesAreBuiltFromMillisecondsAtTheRate)
{
    auto e = std::make_unique<ReverbEngine> (44100);
    const auto& l11 = e->shimmer.shiftLines[11];
    EXPECT_EQ (l11.size, 59094u);
    EXPECT_EQ (l11.writeIdx, 29547u);
    EXPECT_FALSE (l11.fade);
    // The first eight shimmer lines crossfade over a width given in milliseconds; at 44100 Hz, 2.3
    // ms gives 101.43 samples.
    const float widthsMs[8] = { 2.3f, 2.3f, 3.1f, 3.1f, 4.3f, 4.3f, 1.2f, 1.2f };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (e->shimmer.shiftLines[(size_t) i].fade) << i;
        EXPECT_FLOAT_EQ (e->shimmer.shiftLines[(size_t) i].fadeWidth, widthsMs[i] * 44100.0f * 0.001f) << i;
    }
    // Pre-delay write indices are milliseconds × rate / 1000, truncated. So 73.26733 ms gives
    // 3231.09, kept as 3231, and 74.74 ms gives 3296.
    EXPECT_EQ (e->preDelayLines[0].writeIdx, (uint32_t) (73.26733f * 44100.0f * 0.001f));
    EXPECT_EQ (e->preDelayLines[1].writeIdx, (uint32_t) (74.74f * 44100.0f * 0.001f));
    EXPECT_EQ (e->inputModLines[0].size, e->inputModLines[1].size);
    EXPECT_EQ (e->inputModLines[0].writeIdx, 573u);
}

TEST (ReverbEngine, HighpassDesignIsRaisedOnlyAboveTwoHundredKilohertz)
{
    struct row_t { uint64_t rate; float f; float designed; };
    // Above 200 kHz a 30 Hz request is designed at 40 Hz, while 160 Hz is kept. At 192000 Hz, 30
    // Hz is used as asked.
    const row_t rows[] = { { 250000, 30.0f, 40.0f }, { 250000, 160.0f, 160.0f }, { 192000, 30.0f, 30.0f } };
    for (const auto& r : rows)
    {
        MonoBiquad m;
        // A non-zero y1 lets the check below show that designing also clears the filter's stored
        // output.
        m.y1 = 3.0f;
        ReverbEngine::DesignHighpass (m, r.rate, r.f);
        EXPECT_TRUE (SameCoefs (m.coefs, biquad::Highpass (r.rate, r.designed, 0.54))) << r.rate << " " << r.f;
        EXPECT_EQ (m.y1, 0.0f);
    }
}

TEST (ReverbEngine, ModulatedLinesKeepTheirDelayAtEveryRate)
{
    // Pre-delay and echo lines step exactly as in the engine, driven by their own
    // modulators, for half a minute; their delay must stay near the nominal one.
    for (uint64_t rate : { 22050u, 44100u, 96000u, 176400u, 384000u })
    {
        auto e = std::make_unique<ReverbEngine> (rate);
        // Each probe pairs a modulated line with the modulator that drives it. It records the
        // lowest and highest delay seen, starting from the delay the line has when it is built.
        struct probe_t { stillwater::EnsDelayLine* line; stillwater::EnsModulator* mod; double lo = 0.0, hi = 0.0; double nominal = 0.0; };
        auto& sh = e->shimmer;
        // Echo lines 8 and 11 follow the first shimmer modulator, 9 and 10 the second.
        std::vector<probe_t> probes = {
            { &e->preDelayLines[0], &e->preDelayLfo }, { &sh.shiftLines[8], &sh.mods[0] }, { &sh.shiftLines[9], &sh.mods[1] },
            { &e->inputModLines[0], &e->inputModLfo },
        };
        for (auto& p : probes)
        {
            p.nominal = Delay (*p.line);
            p.lo = p.hi = p.nominal;
        }
        // Thirty seconds at each rate. Every frame steps the modulator, moves the read head and
        // writes one sample, in that order.
        const long frames = 30L * (long) rate;
        for (long i = 0; i < frames; ++i)
            for (auto& p : probes)
            {
                p.line->MoveRead (p.mod->Step());
                p.line->Process (0.0f);
                const double d = Delay (*p.line);
                p.lo = std::min (p.lo, d);
                p.hi = std::max (p.hi, d);
            }
        for (size_t k = 0; k < probes.size(); ++k)
        {
            const auto& p = probes[k];
            // The LFOs swing the delay by a few milliseconds at most.
            const double swing = 0.004 * (double) rate;
            EXPECT_GT (p.lo, p.nominal - swing) << rate << " line " << k;
            EXPECT_LT (p.hi, p.nominal + swing) << rate << " line " << k;
            EXPECT_GT (p.lo, 1.0) << rate << " line " << k;
            EXPECT_LT (p.hi, (double) p.line->size - 1.0) << rate << " line " << k;
        }
    }
}

TEST (ReverbEngine, RefreshOnlyWhenTheSizeTermOrModeMoves)
{
    auto e = std::make_unique<ReverbEngine> (44100);
    ctl_t c;
    c.size = 0.75f; // T = 0.375
    Frame (*e, c, { 0.0f, 0.0f });
    EXPECT_FLOAT_EQ (e->cachedSize, ReverbSizeTerm (0.75f));
    // The decay target at T 0.375 is three quarters of the way from 0.81 towards 0.15, which is
    // 0.315.
    EXPECT_FLOAT_EQ (e->plate.targets[PlateTank::kDecay], 0.81f + 0.75f * (0.15f - 0.81f));

    // Marks that a refresh would overwrite.
    auto mark = [&] {
        // Writes a decay target and room sizes that no refresh would produce, so the checks below
        // can tell whether a refresh happened.
        e->plate.targets[PlateTank::kDecay] = 123.0f;
        auto p = e->roomLeft.getParameters();
        p.roomSize = 0.5f;
        e->roomLeft.setParameters (p);
        p = e->percRoom.getParameters();
        p.roomSize = 0.5f;
        e->percRoom.setParameters (p);
    };
    mark();
    const float T = e->cachedSize;
    // The seventh argument is the size term. A change of 5e-6 must not refresh, while the 2e-5
    // below must, so the threshold lies between the two.
    e->ProcessFrame ({ 0.0f, 0.0f }, false, { 1.0f, 1.0f }, 0.0f, 0.4f, T + 5e-6f, 0.3f, 0.0f);
    EXPECT_EQ (e->plate.targets[PlateTank::kDecay], 123.0f);
    EXPECT_EQ (e->roomLeft.getParameters().roomSize, 0.5f);

    e->ProcessFrame ({ 0.0f, 0.0f }, false, { 1.0f, 1.0f }, 0.0f, 0.4f, T + 2e-5f, 0.3f, 0.0f);
    EXPECT_NE (e->plate.targets[PlateTank::kDecay], 123.0f);
    EXPECT_NE (e->roomLeft.getParameters().roomSize, 0.5f);
    EXPECT_NE (e->percRoom.getParameters().roomSize, 0.5f);
    // Room sizes through the table: T 0.375 lies half way between 0.92 and 0.88.
    EXPECT_NEAR (e->roomLeft.getParameters().roomSize, 0.9f, 1e-3f);
    EXPECT_NEAR (e->roomRight.getParameters().roomSize, 0.901f, 1e-3f);

    // A mode switch alone refreshes too.
    mark();
    // The size term is unchanged but the mode flag is set, so the mode change alone triggers the
    // refresh. Percussion mode sets the room size to 0.6 × (0.92 − 0.76 T), about 0.381 at T
    // 0.375.
    e->ProcessFrame ({ 0.0f, 0.0f }, true, { 1.0f, 1.0f }, 0.0f, 0.4f, e->cachedSize, 0.3f, 0.0f);
    EXPECT_NE (e->plate.targets[PlateTank::kDecay], 123.0f);
    EXPECT_TRUE (e->cachedPercMode);
    EXPECT_NEAR (e->roomLeft.getParameters().roomSize, 0.6f * (0.92f - 0.76f * e->cachedSize), 1e-6f);
}

TEST (ReverbEngine, TonePositionSweepsTheBandSets)
{
    for (float T : { 0.0f, 0.4f, 1.0f })
    {
        // For every size term, TonePosition keeps 0 and 1 fixed and maps 0.5 to 0.275 + 0.4 T, for
        // example 0.435 at T 0.4. The value just below 0.5 checks that the mapping has no jump
        // there.
        EXPECT_EQ (ReverbEngine::TonePosition (0.0f, T), 0.0f);
        EXPECT_FLOAT_EQ (ReverbEngine::TonePosition (1.0f, T), 1.0f);
        EXPECT_NEAR (ReverbEngine::TonePosition (0.5f, T), 0.275f + 0.4f * T, 1e-6f);
        EXPECT_NEAR (ReverbEngine::TonePosition (0.4999999f, T), 0.275f + 0.4f * T, 1e-5f);
    }
    struct row_t { float tone; int set; };
    for (const auto& r : { row_t { 0.0f, 0 }, row_t { 1.0f, 15 } })
    {
        // Tone 0 must select band set 0 and tone 1 set 15 exactly, with invA0 refreshed to 1 / a0.
        auto e = std::make_unique<ReverbEngine> (44100);
        ctl_t c;
        c.tone = r.tone;
        Frame (*e, c, { 0.1f, 0.1f });
        EXPECT_TRUE (SameCoefs (e->toneFilter.coefs, e->toneSets[(size_t) r.set])) << r.tone;
        EXPECT_FLOAT_EQ (e->toneFilter.coefs.invA0, 1.0f / e->toneSets[(size_t) r.set].a0);
    }
    // Between two sets the coefficients are interpolated.
    auto e = std::make_unique<ReverbEngine> (44100);
    ctl_t c;
    c.tone = 0.25f;
    Frame (*e, c, { 0.0f, 0.0f });
    // tonePos scaled by 15 splits into a set index and a fraction, and b0 must be the linear blend
    // of the two neighbouring sets.
    const float x = 15.0f * e->tonePos;
    const int i = (int) x;
    const float f = x - (float) i;
    EXPECT_NEAR (e->toneFilter.coefs.b0, (1.0f - f) * e->toneSets[(size_t) i].b0 + f * e->toneSets[(size_t) i + 1].b0, 1e-7f);
}

TEST (ReverbEngine, SmallestSizeLeavesOnlyThePreDelayOrSilence)
{
    // Size 0: the level factor is 0; normal mode returns 0.8 pd, percussion mode nothing.
    auto run = [] (bool perc) {
        auto e = std::make_unique<ReverbEngine> (44100);
        ctl_t c;
        c.size = 0.0f, c.shape = 1.0f, c.perc = perc; // shape 1: pd is the delayed signal alone
        Noise n;
        std::vector<float> out;
        for (int i = 0; i < 8000; ++i)
        {
            const float x = n();
            const auto w = Frame (*e, c, { x, x });
            out.push_back (std::fabs (w.left) + std::fabs (w.right));
        }
        return out;
    };
    const auto perc = run (true);
    // In percussion mode at size 0, all 8000 frames must be exactly silent.
    EXPECT_EQ (*std::max_element (perc.begin(), perc.end()), 0.0f);
    const auto normal = run (false);
    // In normal mode, the index of the first non-zero output is compared with the 3231-sample
    // pre-delay, within 60 samples.
    const auto first = std::find_if (normal.begin(), normal.end(), [] (float v) { return v != 0.0f; }) - normal.begin();
    // The first output arrives with the pre-delay of about 73 ms (3,231 samples).
    EXPECT_NEAR ((double) first, 3231.0, 60.0);
}

TEST (ReverbEngine, SilenceCountersFollowTheirOutputs)
{
    auto e = std::make_unique<ReverbEngine> (44100);
    ctl_t c;
    for (int i = 0; i < 10; ++i)
        Frame (*e, c, { 0.0f, 0.0f });
    EXPECT_EQ (e->reverbTail, 10u);
    EXPECT_EQ (e->shimmerTail, 10u);
    Noise n;
    // Noise resets the reverb counter to zero. The shimmer counter keeps counting through the 4410
    // noisy frames, because sparkle 0 leaves that output silent.
    for (int i = 0; i < 4410; ++i)
        Frame (*e, c, { n(), n() });
    EXPECT_EQ (e->reverbTail, 0u);
    // Sparkle 0: the network adds nothing, its counter goes on.
    EXPECT_EQ (e->shimmerTail, 4420u);
    EXPECT_TRUE (e->HasTail());
}

TEST (ReverbEngine, ShimmerStopsAfterTwoSecondsAtZeroSparkleAndRestartsAtOnce)
{
    auto e = std::make_unique<ReverbEngine> (22050);
    ctl_t c;
    c.sparkle = 0.0f;
    // At 22050 Hz, two seconds are 44100 frames, and the modulator keeps running through them.
    const double phase0 = e->shimmer.mods[0].sinePhase;
    for (int i = 0; i < 2 * 22050; ++i)
        Frame (*e, c, { 0.0f, 0.0f });
    const double running = e->shimmer.mods[0].sinePhase;
    EXPECT_NE (running, phase0);
    for (int i = 0; i < 100; ++i)
        Frame (*e, c, { 0.0f, 0.0f });
    EXPECT_EQ (e->shimmer.mods[0].sinePhase, running); // frozen
    // Any non-zero sparkle restarts the modulator on the very next frame.
    c.sparkle = 0.01f;
    Frame (*e, c, { 0.0f, 0.0f });
    EXPECT_NE (e->shimmer.mods[0].sinePhase, running);
}

TEST (ReverbEngine, EnteringPercussionModeClearsThePlate)
{
    auto e = std::make_unique<ReverbEngine> (44100);
    ctl_t c;
    c.sparkle = 1.0f;
    Noise n;
    for (int i = 0; i < 22050; ++i)
        Frame (*e, c, { n(), n() });
    // Sums the absolute value of every slot in every plate line's full capacity, so any leftover
    // sample shows up.
    auto plateEnergy = [&] {
        double s = 0.0;
        for (auto& l : e->plate.lines)
            for (uint64_t k = 0; k < l->capacity; ++k)
                s += std::fabs (l->buffer[k]);
        return s;
    };
    ASSERT_GT (plateEnergy(), 0.0);
    c.perc = true;
    // The first percussion frame clears the plate and restarts its LFO at 0.25.
    Frame (*e, c, { n(), n() });
    EXPECT_EQ (plateEnergy(), 0.0);
    EXPECT_EQ (e->plate.lfoPhaseA, 0.25f);
    // The plate is not ticked while percussion mode lasts.
    for (int i = 0; i < 1000; ++i)
        Frame (*e, c, { n(), n() });
    EXPECT_EQ (plateEnergy(), 0.0);
}

TEST (ReverbEngine, ClearSilencesTheHistoryAndKeepsTheRest)
{
    // Denormals are flushed here as in block processing.
    juce::ScopedNoDenormals noDenormals;
    auto e = std::make_unique<ReverbEngine> (44100);
    ctl_t c;
    c.sparkle = 1.0f;
    c.size = 1.0f;
    Noise n;
    for (int i = 0; i < 44100; ++i)
        Frame (*e, c, { n(), n() });
    for (int i = 0; i < 1000; ++i) // a few quiet frames so the counters are not 0
        Frame (*e, c, { 0.0f, 0.0f });

    // Takes a snapshot of state that Clear must leave untouched: modulator phases, line positions,
    // silence counters, the ducker envelope, the shimmer gate, the cached size and tone, and the
    // plate's glided parameters.
    const auto inputLfo = e->inputModLfo.sinePhase, preLfo = e->preDelayLfo.triPhase;
    const auto shimmerLfo = e->shimmer.mods[1].triPhase;
    const auto readPos = e->preDelayLines[0].readPos;
    const auto writeIdx = e->shimmer.shiftLines[3].writeIdx;
    const auto tails = std::make_pair (e->reverbTail, e->shimmerTail);
    const float duck = e->outputDucker.env, gate = e->shimmer.gate, size = e->cachedSize, tonePos = e->tonePos;
    const auto params = e->plate.params;

    e->Clear();

    EXPECT_EQ (e->inputModLfo.sinePhase, inputLfo);
    EXPECT_EQ (e->preDelayLfo.triPhase, preLfo);
    EXPECT_EQ (e->shimmer.mods[1].triPhase, shimmerLfo);
    EXPECT_EQ (e->preDelayLines[0].readPos, readPos);
    EXPECT_EQ (e->shimmer.shiftLines[3].writeIdx, writeIdx);
    EXPECT_EQ (std::make_pair (e->reverbTail, e->shimmerTail), tails);
    EXPECT_EQ (e->outputDucker.env, duck);
    EXPECT_EQ (e->shimmer.gate, gate);
    EXPECT_EQ (e->cachedSize, size);
    EXPECT_EQ (e->tonePos, tonePos);
    EXPECT_EQ (e->plate.params, params);
    // Only audio history is reset: the plate LFOs restart at 0.25 and 0, and lastOut is zeroed.
    EXPECT_EQ (e->plate.lfoPhaseA, 0.25f);
    EXPECT_EQ (e->plate.lfoPhaseB, 0.0f);
    EXPECT_EQ (e->lastOut[0], 0.0f);

    // Nothing of the old tail comes back.
    for (int i = 0; i < 3 * 44100; ++i)
    {
        // Three seconds of silent input must give exactly zero output, so no state left after
        // Clear feeds old signal back.
        const auto w = Frame (*e, c, { 0.0f, 0.0f });
        ASSERT_EQ (w.left, 0.0f) << i;
        ASSERT_EQ (w.right, 0.0f) << i;
    }
}

TEST (ReverbEngine, NonFiniteInputDoesNotRingOn)
{
    for (bool perc : { false, true })
        for (float bad : { NAN, INFINITY })
        {
            // Each case runs in one mode, with a NaN or an infinity placed in one left sample
            // after a tenth of a second of noise.
            auto e = std::make_unique<ReverbEngine> (44100);
            ctl_t c;
            c.perc = perc;
            c.sparkle = 1.0f;
            c.duck = 0.3f;
            Noise n;
            for (int i = 0; i < 4410; ++i)
                Frame (*e, c, { n(), n() });
            Frame (*e, c, { bad, 0.0f });
            for (int i = 0; i < 44100; ++i)
            {
                // For a second after the bad frame, quiet noise must give finite output on every
                // frame in both channels.
                const auto w = Frame (*e, c, { 0.1f * n(), 0.1f * n() });
                ASSERT_TRUE (std::isfinite (w.left) && std::isfinite (w.right)) << "perc " << perc << " frame " << i;
            }
            // Both ducker envelopes must recover as well. A reverb counter of zero shows that the
            // output still sounded on the last frame.
            EXPECT_TRUE (std::isfinite (e->outputDucker.env));
            EXPECT_TRUE (std::isfinite (e->inputDucker.env));
            // The reverb still sounds after the bad sample.
            EXPECT_EQ (e->reverbTail, 0u);
        }
}
