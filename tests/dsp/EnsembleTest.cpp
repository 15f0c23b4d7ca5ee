/*
 * Tests one Ensemble unit built from a model number and a sample rate. The constructor sets up
 * per-voice delay lines and modulators plus voice and tone filter chains. Tick, or Step on a float
 * vector, runs one stereo frame through voices, tone chains, noise and mixing. The static Design
 * functions fill single EnsFilter sections. The tests check voice counts and delay sizes, how far
 * modulation swings each read head, filter shapes and their half-level fallback, tone, grit and
 * routing, Clear, and that heads move at full double-precision speed. Models 0 to 8 exist; any
 * higher number builds no voices and passes audio through.
 */
#include "engine/dsp/Ensemble.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

using namespace stillwater;

namespace
{
constexpr double kPi = 3.141592653589793;

// Magnitude of one section's response at f Hz.
double Magnitude (const EnsFilter& s, double f, double rate)
{
    // Evaluates the section at z^-1 = e^(-jw) with w = 2 pi f / rate. The denominator subtracts
    // na1 and na2, so those fields hold the feedback coefficients with their signs flipped.
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * f / rate);
    const std::complex<double> z2 = z1 * z1;
    const auto num = (double) s.b0 + (double) s.b1 * z1 + (double) s.b2 * z2;
    const auto den = (double) s.a0 - (double) s.na1 * z1 - (double) s.na2 * z2;
    return std::abs (num / den);
}

bool IsFallback (const EnsFilter& s)
{
    // A fallback section is a plain gain of 0.5 with unity a0 and no other taps.
    return s.b0 == 0.5f && s.b1 == 0.0f && s.b2 == 0.0f && s.na1 == 0.0f && s.na2 == 0.0f && s.a0 == 1.0f && s.invA0 == 1.0f;
}
} // namespace

TEST (Ensemble, EachModelBuildsItsVoicesForTheRate)
{
    struct row_t { uint32_t model; uint32_t voices; float ms[4]; };
    // ms is each voice's centre delay. writeIdx is that delay in samples, truncated, and the line
    // is twice as long. For model 0 at 44100 Hz, 44100 * 6 * 0.001 = 264.6, which truncates to 264
    // and gives size 528.
    const row_t rows[] = {
        { 0, 4, { 6, 6, 6, 6 } }, { 1, 4, { 6, 6, 6, 6 } }, { 2, 4, { 10.275f, 10.12f, 10.286f, 10.22f } },
        { 3, 3, { 8.271f, 8.271f, 8.271f } }, { 4, 2, { 5, 5 } }, { 5, 3, { 5.2f, 5.2f, 5.2f } },
        { 6, 3, { 5.2f, 5.2f, 5.2f } }, { 7, 2, { 6, 6 } }, { 8, 2, { 9, 9 } },
    };
    for (uint64_t rate : { 22050u, 44100u, 88200u, 176400u })
        for (const auto& r : rows)
        {
            const Ensemble u (r.model, rate);
            ASSERT_EQ (u.voiceCount, r.voices);
            ASSERT_EQ (u.delayLines.size(), r.voices);
            ASSERT_EQ (u.modulators.size(), r.voices);
            EXPECT_EQ (u.model, r.model);
            EXPECT_EQ (u.rate, rate);
            for (uint32_t v = 0; v < r.voices; ++v)
            {
                // Computed in float as the exact comparison requires; for a fractional delay such
                // as 10.275 ms, float and double products can truncate to different samples.
                const uint32_t k = (uint32_t) ((float) rate * r.ms[v] * 0.001f);
                EXPECT_EQ (u.delayLines[v].writeIdx, k) << "model " << r.model << " voice " << v << " at " << rate;
                EXPECT_EQ (u.delayLines[v].size, 2 * k);
                EXPECT_FALSE (u.delayLines[v].fade);
            }
        }
    // The figures the design was checked with.
    EXPECT_EQ (Ensemble (0, 44100).delayLines[0].size, 528u);
    EXPECT_EQ (Ensemble (0, 88200).delayLines[0].size, 1058u);
    // 8.271 ms at 44100 Hz is 364.75 samples, truncated to 364. At 88200 Hz, 6 ms is 529.2, which
    // gives size 1058.
    EXPECT_EQ (Ensemble (3, 44100).delayLines[0].writeIdx, 364u);
}

TEST (Ensemble, EachVoiceSwingsItsDelayAsItsModulatorsPrescribe)
{
    // Peak-to-peak delay swing of a voice: the sine contributes d1 R / (pi f1),
    // the triangle d2 R / (4 f2) times 1 - 4 (0.5 - c)^2 when clipped at c.
    // The two add at most; the larger one is always reached. The read head never
    // comes within a sample of the write head.
    const uint64_t rate = 44100;
    for (uint32_t model = 0; model < 9; ++model)
    {
        Ensemble u (model, rate);
        for (uint32_t v = 0; v < u.voiceCount; ++v)
        {
            EnsModulator& m = u.modulators[v];
            EnsDelayLine& line = u.delayLines[v];
            const double k = line.writeIdx, size = line.size;
            const double f1 = m.sineInc * rate, f2 = m.triInc * rate;
            // A speed of 1 + d sin(2 pi f t) moves the head by an amplitude of d R / (2 pi f)
            // samples, so the peak-to-peak swing is d R / (pi f).
            const double sinePP = m.sineDepth > 0 ? m.sineDepth * rate / (kPi * f1) : 0.0;
            const double c = m.clip ? m.clipLimit : 0.5;
            // The triangle's positive half lasts R / f2 samples and peaks at 0.5, an area of R /
            // (4 f2). Clipping at c scales this by 1 - 4(0.5 - c)^2: a limit of 0.5 keeps 1, a
            // limit of 0.25 keeps 0.75.
            const double triPP = m.triDepth * rate / (4.0 * f2) * (1.0 - 4.0 * (0.5 - c) * (0.5 - c));
            // Runs three periods of the slower waveform; the triangle's period is 2/f2 seconds
            // because its phase runs over two units.
            const double seconds = 3.0 * std::max (m.sineDepth > 0 ? 1.0 / f1 : 0.0, 2.0 / f2);
            double lo = size, hi = 0.0;
            for (uint64_t n = 0; n < (uint64_t) (seconds * rate); ++n)
            {
                line.MoveRead ((float) m.Step());
                // At step n the write head is at writeIdx + n, wrapped by the size. The distance
                // to the read head is then folded into [0, size).
                double d = std::fmod (k + (double) n, size) - line.readPos;
                if (d < 0)
                    d += size;
                lo = std::min (lo, d);
                hi = std::max (hi, d);
            }
            const double pp = hi - lo;
            EXPECT_GT (lo, 1.0) << "model " << model << " voice " << v;
            EXPECT_LT (hi, size - 1.0) << "model " << model << " voice " << v;
            // The swing must reach 90% of the larger part and stay under 105% of the sum plus one
            // sample.
            EXPECT_GE (pp, 0.9 * std::max (sinePP, triPP)) << "model " << model << " voice " << v;
            EXPECT_LE (pp, 1.05 * (sinePP + triPP) + 1.0) << "model " << model << " voice " << v;
            if (model <= 1)
            {
                // The slow triangles of the first two models swing furthest.
                EXPECT_GT (lo, 0.2 * k) << "model " << model << " voice " << v;
                EXPECT_LT (hi, 1.8 * k) << "model " << model << " voice " << v;
            }
        }
    }
}

TEST (Ensemble, SetModelWithTheCurrentModelChangesNothing)
{
    Ensemble u (2, 44100);
    float l = 0.3f, r = -0.2f;
    for (int i = 0; i < 100; ++i)
        u.Tick (l, r, 0.1f);
    const double phase = u.modulators[0].sinePhase, pos = u.delayLines[0].readPos;
    // The phase and position after 100 ticks survive, so calling SetModel with the current model
    // does not rebuild the unit.
    u.SetModel (2);
    EXPECT_EQ (u.modulators[0].sinePhase, phase);
    EXPECT_EQ (u.delayLines[0].readPos, pos);
}

TEST (Ensemble, WithoutAModelTheUnitPassesItsInput)
{
    // 9 is one past the last model: no voices are built and Tick leaves the frame as given.
    Ensemble u (9, 44100);
    EXPECT_EQ (u.voiceCount, 0u);
    EXPECT_TRUE (u.delayLines.empty());
    float l = 0.3f, r = -0.7f;
    u.Tick (l, r, 1.0f);
    EXPECT_EQ (l, 0.3f);
    EXPECT_EQ (r, -0.7f);

    Ensemble v (4, 44100);
    v.SetModel (12); // above 8: nothing is built
    EXPECT_EQ (v.voiceCount, 0u);
    EXPECT_TRUE (v.modulators.empty() && v.voiceChain.empty() && v.fullToneChain.empty());
}

TEST (Ensemble, SectionDesignsHaveTheirCookbookShapeAcrossRates)
{
    for (double rate : { 44100.0, 88200.0, 176400.0 })
    {
        const auto r = (uint64_t) rate;
        EnsFilter lp, hp, pk, hs, ls;
        Ensemble::DesignLowpass (lp, r, 1000.0f, 0.707f);
        Ensemble::DesignHighpass (hp, r, 1000.0f, 0.707f);
        Ensemble::DesignPeak (pk, r, 1000.0f, 1.0f, -6.0f);
        Ensemble::DesignHighShelf (hs, r, 1000.0f, 0.5f, -15.0f);
        Ensemble::DesignLowShelf (ls, r, 1000.0f, 0.8f, -24.0f);
        // -6 dB as a linear gain, about 0.501.
        const double dB6 = std::pow (10.0, -6.0 / 20.0);
        EXPECT_NEAR (Magnitude (lp, 1.0, rate), 1.0, 1e-3) << rate;
        // At the cutoff with Q 0.707 the response is 0.707. A decade above, a second-order slope
        // gives about 0.01, under the 0.02 bound.
        EXPECT_NEAR (Magnitude (lp, 1000.0, rate), 0.707, 2e-3) << rate;
        EXPECT_LT (Magnitude (lp, 10000.0, rate), 0.02) << rate;
        EXPECT_NEAR (Magnitude (hp, 1000.0, rate), 0.707, 2e-3) << rate;
        EXPECT_LT (Magnitude (hp, 100.0, rate), 0.02) << rate;
        EXPECT_NEAR (Magnitude (pk, 1000.0, rate), dB6, 2e-3) << rate;
        EXPECT_NEAR (Magnitude (pk, 20.0, rate), 1.0, 2e-3) << rate;
        // Shelves reach their gain at one end and unity at the other; their
        // transition uses sqrt(A alpha), wider than the textbook sqrt(A) alpha.
        EXPECT_NEAR (Magnitude (hs, rate / 2, rate), std::pow (10.0, -15.0 / 20.0), 1e-4) << rate;
        EXPECT_NEAR (Magnitude (hs, 0.0, rate), 1.0, 1e-4) << rate;
        EXPECT_NEAR (Magnitude (ls, 0.0, rate), std::pow (10.0, -24.0 / 20.0), 1e-4) << rate;
        EXPECT_NEAR (Magnitude (ls, rate / 2, rate), 1.0, 1e-4) << rate;
        // Rebuilds the low shelf's a0 with A = 10^(gain/40) and alpha computed from a float 2Q;
        // the float cast must match bit for bit.
        const double w = 2.0 * kPi * 1000.0 / rate, A = std::pow (10.0, -24.0 / 40.0);
        const double alpha = std::sin (w) / (double) (2.0f * 0.8f);
        EXPECT_EQ (ls.a0, (float) ((A + 1) + (A - 1) * std::cos (w) + 2.0 * std::sqrt (A * alpha))) << rate;
        // invA0 must be exactly the float reciprocal of a0 for every design.
        for (const EnsFilter* s : { &lp, &hp, &pk, &hs, &ls })
            EXPECT_EQ (s->invA0, 1.0f / s->a0);
    }
}

TEST (Ensemble, SectionsBeyondTheirRateFallBackToHalfLevel)
{
    struct row_t { uint32_t model; uint64_t rate; int chain; size_t section; bool fallback; };
    // Every row reads voiceChain. At 22050 Hz models 5, 6 and 7 lose some sections to the fallback
    // and keep others; model 1's first section falls back at 11000 Hz but not at 12000 Hz.
    const row_t rows[] = {
        { 5, 22050, 0, 0, true }, { 5, 22050, 0, 1, false }, { 6, 22050, 0, 1, true }, { 6, 22050, 0, 2, true },
        { 6, 22050, 0, 0, false }, { 7, 22050, 0, 1, true }, { 7, 22050, 0, 0, false }, { 1, 11000, 0, 0, true },
        { 1, 12000, 0, 0, false }, { 5, 44100, 0, 0, false },
    };
    for (const auto& r : rows)
    {
        const Ensemble u (r.model, r.rate);
        const auto& chain = r.chain == 0 ? u.voiceChain : u.fullToneChain;
        EXPECT_EQ (IsFallback (chain[r.section]), r.fallback) << "model " << r.model << " at " << r.rate << " section " << r.section;
    }
    EnsFilter s;
    // A NaN frequency or a zero rate also yields the fallback.
    Ensemble::DesignLowpass (s, 44100, NAN, 0.7f);
    EXPECT_TRUE (IsFallback (s));
    Ensemble::DesignLowpass (s, 0, 100.0f, 0.7f);
    EXPECT_TRUE (IsFallback (s));
    // A fallback section halves the signal.
    float l = 1.0f, rr = -1.0f;
    // Process works on both sides of the frame; the fallback halves each one.
    s.Process (l, rr);
    EXPECT_EQ (l, 0.5f);
    EXPECT_EQ (rr, -0.5f);
}

TEST (Ensemble, HighpassAdaptsOnlyAtVeryHighRates)
{
    struct row_t { uint32_t model; uint64_t rate; float f; float q; };
    // At 352800 Hz model 8's Q 0.9 is halved while model 0's 0.2 stays; at 192000 Hz the listed Q
    // is used.
    const row_t rows[] = {
        { 8, 352800, 100.0f, 0.45f }, // Q 0.9 halved
        { 0, 352800, 350.0f, 0.2f },  // Q 0.2 kept
        { 8, 192000, 100.0f, 0.9f },  // below the threshold: as listed
    };
    for (const auto& r : rows)
    {
        const Ensemble u (r.model, r.rate);
        const EnsFilter& s = u.fullToneChain[0];
        const double w = 2.0 * kPi * r.f / (double) r.rate;
        // Checks the highpass form: a0 is 1 + sin(w)/(2Q), with 2Q formed in float, and b0 is (1 +
        // cos w)/2.
        EXPECT_EQ (s.a0, (float) (1.0 + std::sin (w) / (double) (2.0f * r.q))) << r.model << " at " << r.rate;
        EXPECT_EQ (s.b0, (float) ((1.0 + std::cos (w)) / 2.0));
    }
}

TEST (Ensemble, ToneBlendsTheTwoChainsAndTheThreeGains)
{
    // Model 3 has both tone chains. Tone 0 is the full-tone chain times g100,
    // tone 1 the zero-tone chain times g0, tone 0.5 their average times g50.
    Ensemble full (3, 44100), zero (3, 44100), half (3, 44100);
    full.tone = 0.0f;
    zero.tone = 1.0f;
    half.tone = 0.5f;
    for (auto* u : { &full, &zero, &half })
        u->gritAmount = 0.0f;
    for (int n = 0; n < 2000; ++n)
    {
        const float x = std::sin (0.05f * (float) n), y = std::cos (0.031f * (float) n);
        float fl = x, fr = y, zl = x, zr = y, hl = x, hr = y;
        full.Tick (fl, fr, 0.0f);
        zero.Tick (zl, zr, 0.0f);
        half.Tick (hl, hr, 0.0f);
        // Dividing by each unit's own gain recovers the raw chain output; tone 0.5 must be g50
        // times the average of the two chains.
        const float F = fl / full.toneGain100, Z = zl / zero.toneGain0;
        ASSERT_NEAR (hl, half.toneGain50 * 0.5f * (F + Z), 1e-5f) << n;
        const float Fr = fr / full.toneGain100, Zr = zr / zero.toneGain0;
        ASSERT_NEAR (hr, half.toneGain50 * 0.5f * (Fr + Zr), 1e-5f) << n;
    }
}

TEST (Ensemble, NoiseEntersOnlyWithGritAndANoiseFloor)
{
    struct row_t { uint32_t model; float gritAmount; bool noiseHeard; };
    // As the rows show, grit 0 on model 0, any grit on model 8 and grit 1e-6 on model 3 leave the
    // output unchanged by noise.
    const row_t rows[] = { { 0, 0.0f, false }, { 0, 0.5f, true }, { 8, 0.5f, false }, { 3, 1e-6f, false }, { 7, 1.0f, true } };
    for (const auto& r : rows)
    {
        Ensemble a (r.model, 44100), b (r.model, 44100);
        a.gritAmount = b.gritAmount = r.gritAmount;
        bool differ = false;
        for (int n = 0; n < 2000; ++n)
        {
            float al = 0.1f, ar = 0.1f, bl = 0.1f, br = 0.1f;
            // Noise values +1 and -1 are opposite extremes, so any noise reaching the output makes
            // the two units differ.
            a.Tick (al, ar, 1.0f);
            b.Tick (bl, br, -1.0f);
            differ = differ || al != bl || ar != br;
        }
        EXPECT_EQ (differ, r.noiseHeard) << "model " << r.model << " grit " << r.gritAmount;
    }
}

TEST (Ensemble, VoiceRoutingCrossesChannelsOnlyWhereTheModelMixesThem)
{
    // Left input only: models 0, 1, 2, 7, 8 keep the right side silent.
    const bool crosses[9] = { false, false, false, true, true, true, true, false, false };
    // Feeds the left side only and measures energy on each side.
    for (uint32_t model = 0; model < 9; ++model)
    {
        Ensemble u (model, 44100);
        u.gritAmount = 0.0f;
        double rightEnergy = 0.0, leftEnergy = 0.0;
        for (int n = 0; n < 4000; ++n)
        {
            float l = std::sin (0.03f * (float) n), r = 0.0f;
            u.Tick (l, r, 0.0f);
            leftEnergy += (double) l * l;
            rightEnergy += (double) r * r;
        }
        EXPECT_GT (leftEnergy, 1.0) << model;
        // The right side must be exactly zero, not merely quiet, for the models that keep the
        // channels apart.
        EXPECT_EQ (rightEnergy > 0.0, crosses[model]) << model;
    }
}

TEST (Ensemble, ModelsThatMixTheirInputAnswerAtOnce)
{
    // Only models 7 and 8 add the undelayed input; the others start with the
    // silence their delay lines hold.
    for (uint32_t model = 0; model < 9; ++model)
    {
        Ensemble u (model, 44100);
        u.gritAmount = 0.0f;
        float l = 1.0f, r = 1.0f;
        u.Tick (l, r, 0.0f);
        // Only models 7 and 8 give a nonzero first frame; the others read the silence their lines
        // start with.
        EXPECT_EQ (l != 0.0f, model >= 7) << model;
    }
}

TEST (Ensemble, ClearZeroesTheHistoryButKeepsPositionsAndPhases)
{
    for (uint32_t model = 0; model < 9; ++model)
    {
        Ensemble u (model, 48000);
        u.gritAmount = 0.0f;
        for (int n = 0; n < 3000; ++n)
        {
            float l = 0.5f * std::sin (0.02f * (float) n), r = 0.4f;
            u.Tick (l, r, 0.0f);
        }
        // Records the state that Clear must keep.
        const double pos = u.delayLines[0].readPos;
        const uint32_t w = u.delayLines[0].writeIdx;
        const double phase = u.modulators[0].triPhase;
        u.Clear();
        EXPECT_EQ (u.delayLines[0].readPos, pos);
        EXPECT_EQ (u.delayLines[0].writeIdx, w);
        EXPECT_EQ (u.modulators[0].triPhase, phase);
        // Every buffer sample must be zero after Clear.
        for (const auto& d : u.delayLines)
            for (uint32_t i = 0; i < d.size; ++i)
                ASSERT_EQ (d.buffer[i], 0.0f) << model;
        // With grit off and silent input, 1000 exact zeros show that nothing from before Clear
        // reaches the output.
        for (int n = 0; n < 1000; ++n)
        {
            float l = 0.0f, r = 0.0f;
            u.Tick (l, r, 0.0f);
            ASSERT_EQ (l, 0.0f) << "model " << model << " sample " << n;
            ASSERT_EQ (r, 0.0f) << "model " << model << " sample " << n;
        }
    }
}

TEST (Ensemble, TickMovesEachReadHeadByItsModulatorsFullPrecisionSpeed)
{
    // Model 0's clipped triangles hold a constant speed for long stretches; a
    // speed narrowed to float there would bias the head by ~18 samples a day.
    Ensemble u (0, 176400);
    // The reference steps copies of the modulators and wraps once at the line size, as a read head
    // must.
    std::vector<EnsModulator> mods = u.modulators;
    std::vector<double> pos (u.voiceCount, 0.0);
    for (int n = 0; n < 200000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        u.Tick (l, r, 0.0f);
        for (uint32_t v = 0; v < u.voiceCount; ++v)
        {
            pos[v] += mods[v].Step();
            if (pos[v] >= (double) u.delayLines[v].size)
                pos[v] -= (double) u.delayLines[v].size;
        }
    }
    // Exact equality after 200000 frames shows the head moved by the double speed with no float
    // narrowing.
    for (uint32_t v = 0; v < u.voiceCount; ++v)
        EXPECT_EQ (u.delayLines[v].readPos, pos[v]) << v;
}

TEST (Ensemble, EveryVoiceWritesItsOwnInputAtItsOwnWriteHead)
{
    // Voice input = a * left + b * right; a run of frames moves every write head
    // by one per frame, wrapping at its line's end (also where voices share a size).
    struct row_t { uint32_t model; float a[4], b[4]; };
    // a and b are each voice's weights on left and right; for example, model 5 voice 1 writes 1.2
    // L + 0.8 R.
    const row_t rows[] = {
        { 0, { 1, 1, 0, 0 }, { 0, 0, 1, 1 } }, { 1, { 1, 1, 0, 0 }, { 0, 0, 1, 1 } },
        { 2, { 1, 1, 0, 0 }, { 0, 0, 1, 1 } }, { 3, { 1, 0, 0.5f }, { 0, 1, 0.5f } },
        { 4, { 1, 0 }, { 0, 1 } }, { 5, { 1, 1.2f, 0.8f }, { 1, 0.8f, 1.2f } },
        { 6, { 1, 1.2f, 0.8f }, { 1, 0.8f, 1.2f } }, { 7, { 1, 0 }, { 0, 1 } }, { 8, { 1, 0 }, { 0, 1 } },
    };
    for (uint64_t rate : { 8000u, 44100u })
        for (const auto& r : rows)
        {
            Ensemble u (r.model, rate);
            std::vector<uint32_t> start;
            for (const auto& d : u.delayLines)
                start.push_back (d.writeIdx);
            const int frames = 1500; // past every line's end at 8 kHz
            float L = 0.0f, R = 0.0f;
            for (int n = 0; n < frames; ++n)
            {
                // The frame changes on every step, so the sample written last identifies the last
                // frame.
                L = 0.25f + (float) (n % 7), R = -0.5f - (float) (n % 5);
                // Step takes left and right in the first two lanes of a float vector.
                u.Step (_mm_setr_ps (L, R, 0.0f, 0.0f), 0.0f, 0.5f, 0.0f);
            }
            for (uint32_t v = 0; v < u.voiceCount; ++v)
            {
                const EnsDelayLine& d = u.delayLines[v];
                // Each write head moves one place per frame and wraps. At 8000 Hz model 0's line
                // is 96 samples, so 1500 frames wrap it 15 times.
                EXPECT_EQ (d.writeIdx, (start[v] + (uint32_t) frames) % d.size) << "model " << r.model << " voice " << v;
                // The sample just behind the write head holds the last frame's voice input.
                const float last = d.buffer[(d.writeIdx + d.size - 1) % d.size];
                EXPECT_EQ (last, r.a[v] * L + r.b[v] * R) << "model " << r.model << " voice " << v << " at " << rate;
            }
        }
}
