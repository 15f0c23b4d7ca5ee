#include "engine/dsp/FormantBank.h"
#include "engine/dsp/Tables.h"
#include "dsp/Spectrum.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Formant table as the design gives it: filter k sweeps lo..hi geometrically.
constexpr double kLo[8] { 100, 216, 167, 206, 676, 806, 2026, 2478 };
constexpr double kHi[8] { 559, 671, 1014, 1208, 1503, 1841, 3718, 4575 };

double FilterHz (int k, double position) { return kLo[k] * std::pow (kHi[k] / kLo[k], position); }

struct controls_t
{
    float mix;
    float vowel;
    float tone;
    float grit;
};

std::vector<double> WetSpectrum (FormantBank& bank, controls_t c, size_t size = 8192)
{
    const auto unit = [&] (float x) {
        float l = x * 0.1f, r = x * 0.1f;
        bank.Process (l, r, c.mix, c.vowel, c.tone, c.grit);
        return l;
    };
    return testing_dsp::NoiseSpectrum (unit, size, 24, 4096);
}
} // namespace

TEST (FormantBank, SetsFollowTheFormantTable)
{
    struct row_t { int set; float twoQ; };
    const row_t rows[] = { { 0, 12.8f }, { 3, 12.8f * (1.0f + 3.0f / 7.0f) }, { 7, 25.6f }, { 8, 25.6f },
                           { 9, 24.0f }, { 15, 14.4f } };
    for (const auto& r : rows)
        EXPECT_NEAR (FormantBank::SetTwoQ (r.set), r.twoQ, 1e-5f) << r.set;
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_NEAR (FormantBank::SetFrequency (k, 0), kLo[k], kLo[k] * 5e-6);
        EXPECT_NEAR (FormantBank::SetFrequency (k, 15), kHi[k], kHi[k] * 5e-6);
        EXPECT_NEAR (FormantBank::SetFrequency (k, 6), FilterHz (k, 0.4), kHi[k] * 5e-6);
    }

    struct gain_t { float vowel; float gain; };
    const gain_t gains[] = { { 0.0f, 1.0f }, { 0.125f, 1.475f }, { 0.25f, 1.95f }, { 0.5f, 2.2f },
                             { 0.75f, 1.45f }, { 1.0f, 0.85f } };
    for (const auto& g : gains)
        EXPECT_NEAR (FormantBank::VowelGain (g.vowel), g.gain, 1e-6f) << g.vowel;
}

TEST (FormantBank, NoisePeaksMoveWithVowelAndTone)
{
    const double rate = 48000.0;
    const size_t size = 8192;
    const double binHz = rate / (double) size;

    struct row_t { float vowel; float tone; double pos[4]; };
    // Positions per path: tone above the middle lifts paths 1 and 2 (x1.25, x1.15, capped at 1),
    // tone below it pulls path 4 down (to 0.7 x vowel at zero tone).
    const row_t rows[] = {
        { 0.0f, 0.5f, { 0.0, 0.0, 0.0, 0.0 } },
        { 0.5f, 0.5f, { 0.5, 0.5, 0.5, 0.5 } },
        { 1.0f, 0.5f, { 1.0, 1.0, 1.0, 1.0 } },
        { 0.5f, 0.0f, { 0.5, 0.5, 0.5, 0.35 } },
        { 1.0f, 0.0f, { 1.0, 1.0, 1.0, 0.7 } },
        { 0.5f, 1.0f, { 0.625, 0.575, 0.5, 0.5 } },
        { 0.0f, 1.0f, { 0.0, 0.0, 0.0, 0.0 } },
    };
    // Two narrow resonances in cascade: the path's peak sits at or between its two filters' centres.
    for (const auto& r : rows)
    {
        auto bank = FormantBank::Create ((uint64_t) rate);
        const auto power = WetSpectrum (*bank, { 1.0f, r.vowel, r.tone, 0.0f }, size);
        // Paths 2, 3 and 4 stand clear of each other; path 1 lies under path 2.
        for (int path = 1; path < 4; ++path)
        {
            const double u = r.pos[path];
            const double first = FilterHz (2 * path, u), second = FilterHz (2 * path + 1, u);
            const double found = testing_dsp::PeakIn (power, binHz, 0.8 * first, 1.25 * second);
            EXPECT_GE (found, 0.94 * first) << "vowel " << r.vowel << " tone " << r.tone << " path " << path + 1;
            EXPECT_LE (found, 1.06 * second) << "vowel " << r.vowel << " tone " << r.tone << " path " << path + 1;
        }
    }
}

TEST (FormantBank, ToneTiltsTheOuterPaths)
{
    // At vowel 0 every tone leaves all filters on set 0, so only the path weights change:
    // path 1 x2 -> x0.75, path 4 x0.75 -> x2, paths 2 and 3 untouched.
    const double binHz = 48000.0 / 8192.0;
    auto dark = FormantBank::Create (48000);
    auto bright = FormantBank::Create (48000);
    const auto p0 = WetSpectrum (*dark, { 1.0f, 0.0f, 0.0f, 0.0f });
    const auto p1 = WetSpectrum (*bright, { 1.0f, 0.0f, 1.0f, 0.0f });
    const auto ratio = [&] (double lo, double hi) {
        return testing_dsp::BandPower (p1, binHz, lo, hi) / testing_dsp::BandPower (p0, binHz, lo, hi);
    };
    const double w4 = (2.0 / 0.75) * (2.0 / 0.75);
    EXPECT_NEAR (ratio (1950.0, 2550.0), w4, 0.15 * w4);
    EXPECT_NEAR (ratio (650.0, 830.0), 1.0, 0.15);
    EXPECT_LT (ratio (90.0, 110.0), 0.5);
}

TEST (FormantBank, MixBlendsDryAndWet)
{
    // Wet alone comes from mix 1; every other mix is measured against it on a twin bank.
    struct row_t { float mix; float dry; float wet; };
    const row_t rows[] = { { 0.25f, 1.0f, 0.5f }, { 0.5f, 1.0f, 1.0f }, { 0.75f, 0.5f, 1.0f }, { 1.0f, 0.0f, 1.0f } };
    for (const auto& r : rows)
    {
        auto wetBank = FormantBank::Create (44100);
        auto bank = FormantBank::Create (44100);
        testing_dsp::Noise noise;
        for (int n = 0; n < 2000; ++n)
        {
            const float xl = noise(), xr = noise();
            float wl = xl, wr = xr, l = xl, rr = xr;
            wetBank->Process (wl, wr, 1.0f, 0.3f, 0.6f, 0.5f);
            bank->Process (l, rr, r.mix, 0.3f, 0.6f, 0.5f);
            ASSERT_NEAR (l, r.dry * xl + r.wet * wl, 1e-5f) << "mix " << r.mix << " frame " << n;
            ASSERT_NEAR (rr, r.dry * xr + r.wet * wr, 1e-5f) << "mix " << r.mix << " frame " << n;
        }
    }
}

TEST (FormantBank, GritShapesOnlyTheFilterInput)
{
    // Grit 0: the bank is linear, so doubling the input doubles the output.
    {
        auto a = FormantBank::Create (44100);
        auto b = FormantBank::Create (44100);
        testing_dsp::Noise noise;
        for (int n = 0; n < 1000; ++n)
        {
            const float x = noise();
            float al = x, ar = -x, bl = 2.0f * x, br = -2.0f * x;
            a->Process (al, ar, 1.0f, 0.5f, 0.5f, 0.0f);
            b->Process (bl, br, 1.0f, 0.5f, 0.5f, 0.0f);
            ASSERT_NEAR (bl, 2.0f * al, 1e-5f + 1e-5f * std::fabs (bl));
            ASSERT_NEAR (br, -bl, 1e-5f + 1e-5f * std::fabs (bl));   // channels mirror a mirrored input
        }
    }
    // Grit 1 feeds the shaping curve alone: every input past the table's end reads its last
    // entry, so 2, 5 and 40 drive the filters alike (up to the rounding of x + (S - x)).
    const float big[] = { 2.0f, 5.0f, 40.0f };
    float outputs[3];
    for (int k = 0; k < 3; ++k)
    {
        auto bank = FormantBank::Create (44100);
        float l = 0.0f;
        for (int n = 0; n < 300; ++n)
        {
            float r = -big[k];
            l = big[k];
            bank->Process (l, r, 1.0f, 0.2f, 0.5f, 1.0f);
            ASSERT_NEAR (r, -l, 1e-6f * std::fabs (l) + 1e-7f);
        }
        outputs[k] = l;
    }
    EXPECT_NE (outputs[0], 0.0f);
    EXPECT_NEAR (outputs[0], outputs[1], 1e-5f);
    EXPECT_NEAR (outputs[0], outputs[2], 1e-4f);
    EXPECT_NEAR (stillwater::ws_lut_read (stillwater::shaper_lut_a, 5.0f), stillwater::shaper_lut_a[255], 0.0f);
}

TEST (FormantBank, ClearForgetsAudioButKeepsCoefficients)
{
    auto used = FormantBank::Create (48000);
    testing_dsp::Noise noise;
    for (int n = 0; n < 5000; ++n)
    {
        float l = noise(), r = noise();
        used->Process (l, r, 0.8f, 0.37f, 0.8f, 0.6f);
    }
    const auto before = *used;
    used->Clear();
    for (int k = 0; k < FormantBank::kFilters; ++k)
    {
        const auto& f = used->filters[(size_t) k];
        const auto& was = before.filters[(size_t) k];
        const auto state = used->FilterState (k);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (state.x1[c], 0.0f);
            EXPECT_EQ (state.x2[c], 0.0f);
            EXPECT_EQ (state.y1[c], 0.0f);
            EXPECT_EQ (state.y2[c], 0.0f);
        }
        EXPECT_NE (before.FilterState (k).y1[0], 0.0f);
        EXPECT_EQ (f.position, was.position);
        EXPECT_EQ (0, std::memcmp (&f.current, &was.current, sizeof f.current));
        EXPECT_EQ (0, std::memcmp (f.sets.data(), was.sets.data(), sizeof f.sets));
    }

    // From here the cleared bank sounds exactly like a fresh one at the same controls.
    auto fresh = FormantBank::Create (48000);
    for (int n = 0; n < 3000; ++n)
    {
        const float x = noise();
        float ul = x, ur = x, fl = x, fr = x;
        used->Process (ul, ur, 0.8f, 0.37f, 0.8f, 0.6f);
        fresh->Process (fl, fr, 0.8f, 0.37f, 0.8f, 0.6f);
        ASSERT_EQ (ul, fl) << n;
    }
}

TEST (FormantBank, LowRatesFallBackToHalfGain)
{
    // At 8 kHz every set above 3,680 Hz fails the guard: only in the top two filters.
    auto bank = FormantBank::Create (8000);
    for (int k = 0; k < FormantBank::kFilters; ++k)
        for (int i = 0; i < 16; ++i)
        {
            const bool above = FormantBank::SetFrequency (k, i) > 3680.0f;
            const auto& s = bank->filters[(size_t) k].sets[(size_t) i];
            EXPECT_EQ (above, 0 == std::memcmp (&s, &kBandpassFallback, sizeof s)) << "filter " << k << " set " << i;
            if (above)
            {
                EXPECT_GE (k, 6);
            }
        }
    EXPECT_EQ (0, std::memcmp (&bank->filters[7].sets[15], &kBandpassFallback, sizeof kBandpassFallback));

    // At vowel 1 path 4 is two half-gain stages: a steady input passes it at a quarter,
    // while the true band-passes of paths 1..3 reject it. Wet = G(1) * 5 * 0.5125 * x / 4.
    auto cold = FormantBank::Create (8000);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 8000; ++n)
    {
        l = r = 0.1f;
        cold->Process (l, r, 1.0f, 1.0f, 0.5f, 0.0f);
    }
    EXPECT_NEAR (l, 0.85f * 5.0f * 0.5125f * 0.25f * 0.1f, 1e-5f);

    // At 44.1 kHz nothing falls back.
    auto warm = FormantBank::Create (44100);
    for (const auto& f : warm->filters)
        for (const auto& s : f.sets)
            EXPECT_NE (0, std::memcmp (&s, &kBandpassFallback, sizeof s));
}

TEST (FormantBank, LongRunAtExtremesStaysFiniteAndBounded)
{
    // Three minutes of full-scale noise at full mix and grit, vowel and tone swept end to end.
    struct row_t { uint64_t rate; int seconds; };
    const row_t rows[] = { { 48000, 180 }, { 384000, 20 }, { 22050, 60 } };
    for (const auto& r : rows)
    {
        auto bank = FormantBank::Create (r.rate);
        testing_dsp::Noise noise;
        float peak = 0.0f;
        bool finite = true;
        const uint64_t frames = r.rate * (uint64_t) r.seconds;
        for (uint64_t n = 0; n < frames; ++n)
        {
            const float sweep = (float) ((n / 97) % 2001) / 2000.0f;
            float l = noise(), rr = noise();
            bank->Process (l, rr, 1.0f, sweep, 1.0f - sweep, 1.0f);
            finite = finite && std::isfinite (l) && std::isfinite (rr);
            peak = std::max (peak, std::max (std::fabs (l), std::fabs (rr)));
        }
        EXPECT_TRUE (finite) << r.rate;
        EXPECT_LT (peak, 60.0f) << r.rate;
        EXPECT_GT (peak, 0.1f) << r.rate;
    }
}

TEST (FormantBank, ChainFormReadsItsFieldsFromTheRecord)
{
    struct frame_t { float left; float right; };
    struct params_t { float voice_mix, voice_vowel, voice_tone, grit, zoomer_mix; };
    auto a = FormantBank::Create (44100);
    auto b = FormantBank::Create (44100);
    const params_t p { 0.7f, 0.2f, 0.9f, 0.4f, 1.0f };
    for (int n = 0; n < 100; ++n)
    {
        float l = 0.3f * (float) (n % 7), r = -0.1f * (float) (n % 5);
        const frame_t out = a->Process (frame_t { l, r }, p);
        b->Process (l, r, 0.7f, 0.2f, 0.9f, 0.4f);
        ASSERT_EQ (out.left, l);
        ASSERT_EQ (out.right, r);
    }
}

// The four paths run side by side; each filter's history must stay bit for bit
// what a single swept band-pass at the same position gives, through held,
// moving, barely moving and invalid controls.
TEST (FormantBank, PathsSideBySideMatchSingleFilters)
{
    auto bank = FormantBank::Create (96000);
    // A bank that never processed anything places every filter from scratch.
    const auto pristine = FormantBank::Create (96000);
    std::array<SweptBandpass<2>, FormantBank::kFilters> single {};
    for (int k = 0; k < FormantBank::kFilters; ++k)
        single[(size_t) k].sets = bank->filters[(size_t) k].sets;

    struct segment_t
    {
        float vowel, tone, vowelStep, toneStep;
        int frames;
    };
    const segment_t segments[] {
        { 0.3f, 0.2f, 0.0f, 0.0f, 300 },    { 0.3f, 0.2f, 1e-3f, -5e-4f, 200 }, { 0.4f, 0.1f, 0.0f, 2e-3f, 400 },
        { 0.6f, 0.8f, -1e-3f, 0.0f, 200 },  { 0.6f, 0.8f, 1e-7f, 0.0f, 100 },   { 1.4f, 0.5f, 0.0f, 0.0f, 50 },
        { -0.2f, 0.49f, 0.0f, 0.0f, 50 },   { std::nanf (""), 0.7f, 0.0f, 0.0f, 20 },
        { 0.05f, std::nanf (""), 0.0f, 0.0f, 20 }, { 0.95f, 1.0f, -2e-3f, -1e-3f, 300 },
    };
    testing_dsp::Noise noise;
    int frame = 0;
    for (const auto& s : segments)
        for (int n = 0; n < s.frames; ++n, ++frame)
        {
            const float vowel = s.vowel + s.vowelStep * (float) n, tone = s.tone + s.toneStep * (float) n;
            float l = noise(), r = noise();
            const std::array<float, 2> in { l, r };
            bank->Process (l, r, 1.0f, vowel, tone, 0.0f);
            FormantBank probe = *pristine;
            float pl = 0.0f, pr = 0.0f;
            probe.Process (pl, pr, 1.0f, vowel, tone, 0.0f);
            for (int p = 0; p < FormantBank::kPaths; ++p)
            {
                auto& first = single[(size_t) (2 * p)];
                auto& second = single[(size_t) (2 * p + 1)];
                first.SetPosition (probe.filters[(size_t) (2 * p)].position);
                second.SetPosition (probe.filters[(size_t) (2 * p + 1)].position);
                second.Tick (first.Tick (in));
            }
            for (int k = 0; k < FormantBank::kFilters; ++k)
            {
                const auto got = bank->FilterState (k);
                const auto& want = single[(size_t) k].state;
                ASSERT_EQ (0, std::memcmp (&got, &want, sizeof got)) << "filter " << k << " frame " << frame;
            }
        }
}
