/*
 * Tests the nine-unit bank behind the chorus stage. RebuildEnsembleModels builds one Ensemble per
 * model at a rate and pre-rolls its modulators. SplitHalo turns the halo control into a pair of
 * neighbouring units, a blend fraction and sometimes a third unit. ProcessEnsembleChorus runs one
 * stereo frame through that selection, with grit pre-shaping, mix and inverted-mono folding. Each
 * processed frame moves heads and phases, so tests that compare outputs start from freshly rebuilt
 * banks.
 */
#include "engine/dsp/EnsembleBank.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "engine/dsp/Tables.h"

using namespace stillwater;

namespace
{
// One output sample per frame per side.
struct render_t
{
    std::vector<float> left, right;
};

// A deterministic stereo test signal run through the chorus stage.
render_t Render (std::vector<Ensemble>& units, const ensemble_controls_t& c, int frames)
{
    render_t out;
    for (int n = 0; n < frames; ++n)
    {
        // Two sines of different level and frequency keep the channels apart. u walks a fixed
        // pattern in [0, 1) from n*7919 mod 1000 and is passed as the value the chorus turns into
        // noise.
        float l = 0.5f * std::sin (0.013f * (float) n), r = 0.4f * std::sin (0.021f * (float) n + 1.0f);
        const float u = (float) ((n * 7919) % 1000) / 1000.0f;
        ProcessEnsembleChorus (units, shaper_lut_b, c, u, l, r);
        out.left.push_back (l);
        out.right.push_back (r);
    }
    return out;
}

// Tone 0.5 and grit 0.3 unless a test sets them; mix defaults to fully wet.
ensemble_controls_t Controls (float halo, float mix = 1.0f)
{
    ensemble_controls_t c;
    c.mix = mix;
    c.halo = halo;
    c.tone = 0.5f;
    c.grit = 0.3f;
    return c;
}
} // namespace

TEST (EnsembleBank, RebuildGivesNineUnitsInModelOrderPreRolledAQuarterSecond)
{
    const auto units = RebuildEnsembleModels (48000);
    ASSERT_EQ (units.size(), 9u);
    // Units sit in model order, so index k is model k.
    for (uint32_t k = 0; k < 9; ++k)
    {
        EXPECT_EQ (units[k].model, k);
        EXPECT_EQ (units[k].rate, 48000u);
    }
    // Model 8 voice 0: sine 0.27 Hz from phase 0, triangle 5.002 Hz from 0.5.
    EnsModulator expected (0.005, 0.27, 0.007, 5.002, 48000, 0.0, 0.5);
    // 12000 steps at 48000 Hz is the quarter second of pre-roll. The comparison is exact, so the
    // rebuild's phase arithmetic must match Advance step for step.
    for (int n = 0; n < 12000; ++n)
        expected.Advance();
    EXPECT_EQ (units[8].modulators[0].sinePhase, expected.sinePhase);
    EXPECT_EQ (units[8].modulators[0].triPhase, expected.triPhase);
    // A depth of 0 leaves its phase where the table puts it.
    EXPECT_EQ (units[0].modulators[0].sinePhase, 0.0);
}

TEST (EnsembleBank, HaloPicksThePairAndTheThirdUnit)
{
    struct row_t { float halo; int i, j, third; float f; };
    // i is the floor of halo, j the next unit and f the fraction. As the rows show, the third unit
    // is i-1 below one half (3.25 gives 2, and 0.2 gives 2 where unit -1 does not exist) and j+1
    // from one half up (3.75 gives 5). There is none for whole numbers or when j+1 would be 9. NaN
    // and negative halos fall to pair 0-1; 8 and above pick unit 8 twice.
    const row_t rows[] = {
        { 3.0f, 3, 4, -1, 0.0f }, { 3.25f, 3, 4, 2, 0.25f }, { 3.75f, 3, 4, 5, 0.75f }, { 0.2f, 0, 1, 2, 0.2f },
        { 0.0f, 0, 1, -1, 0.0f }, { 6.5f, 6, 7, 8, 0.5f }, { 7.5f, 7, 8, -1, 0.5f }, { 8.0f, 8, 8, -1, 0.0f },
        { NAN, 0, 1, -1, 0.0f }, { -2.0f, 0, 1, -1, 0.0f }, { 11.0f, 8, 8, -1, 0.0f }, { INFINITY, 8, 8, -1, 0.0f },
        { -INFINITY, 0, 1, -1, 0.0f },
    };
    for (const auto& r : rows)
    {
        const auto s = SplitHalo (r.halo);
        EXPECT_EQ (s.i, r.i) << r.halo;
        EXPECT_EQ (s.j, r.j) << r.halo;
        EXPECT_EQ (s.third, r.third) << r.halo;
        EXPECT_FLOAT_EQ (s.f, r.f) << r.halo;

        // Exactly the pair and the third unit move in a frame.
        auto units = RebuildEnsembleModels (44100);
        // Records voice 0's read position in every unit to detect which units one frame moves.
        std::vector<double> before;
        for (const auto& u : units)
            before.push_back (u.delayLines[0].readPos);
        float l = 0.1f, rr = 0.1f;
        ProcessEnsembleChorus (units, shaper_lut_b, Controls (r.halo), 0.3f, l, rr);
        // A unit counts as moved when its read position changed; every unit outside the pair and
        // the third must stay untouched.
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ (units[(size_t) k].delayLines[0].readPos != before[(size_t) k], k == r.i || k == r.j || k == r.third)
                << "halo " << r.halo << " unit " << k;
    }
}

TEST (EnsembleBank, FractionalHaloCrossfadesTheNeighbouringModels)
{
    for (float halo : { 0.2f, 3.25f, 5.5f, 7.9f })
    {
        // bank goes through the chorus while twins is driven by hand with the same frames. Both
        // advance alike and must agree frame by frame.
        auto bank = RebuildEnsembleModels (44100);
        auto twins = RebuildEnsembleModels (44100);
        const auto c = Controls (halo);
        const auto s = SplitHalo (halo);
        for (int n = 0; n < 3000; ++n)
        {
            const float x = 0.5f * std::sin (0.017f * (float) n), y = 0.3f * std::cos (0.011f * (float) n);
            const float u = 0.25f;
            float l = x, r = y;
            ProcessEnsembleChorus (bank, shaper_lut_b, c, u, l, r);

            // The same frame by hand: pre-shaped input, both units, then the blend.
            const float a = 0.5f * c.grit;
            // Grit 0.3 gives amount 0.15; each side moves that fraction of the way toward the
            // shaper's output at 1.02 times the input.
            const float pl = x + a * (ws_lut_read (shaper_lut_b, 1.02f * x) - x);
            const float pr = y + a * (ws_lut_read (shaper_lut_b, 1.02f * y) - y);
            // Units receive noise as 2(u - 0.5), so u = 0.25 gives -0.5.
            const float noise = (u - 0.5f) + (u - 0.5f);
            for (auto& t : twins)
            {
                // The units get the tone inverted (0.5 stays 0.5) and a gritAmount of zero; grit
                // reaches them only through the pre-shaped input.
                t.tone = 1.0f - c.tone;
                t.gritAmount = 0.0f;
            }
            float al = pl, ar = pr, bl = pl, br = pr, tl = pl, tr = pr;
            twins[(size_t) s.i].Tick (al, ar, noise);
            twins[(size_t) s.j].Tick (bl, br, noise);
            // The third unit is ticked so its state keeps pace with the bank's; its output never
            // enters the blend.
            if (s.third >= 0)
                twins[(size_t) s.third].Tick (tl, tr, noise);
            // With mix 1 the output is a straight blend from unit i to unit j by f, for example
            // 3.25 takes a quarter of unit 4.
            ASSERT_NEAR (l, al + s.f * (bl - al), 1e-6f) << "halo " << halo << " frame " << n;
            ASSERT_NEAR (r, ar + s.f * (br - ar), 1e-6f) << "halo " << halo << " frame " << n;
        }
    }
}

TEST (EnsembleBank, InvertedMonoFoldsBothSidesIntoOne)
{
    for (float amount : { 1.0f, 0.5f })
    {
        auto plain = RebuildEnsembleModels (44100);
        auto folded = RebuildEnsembleModels (44100);
        auto c = Controls (2.4f);
        // Both banks render the same frames, and only the second has invertedMono set.
        const auto e = Render (plain, c, 2000);
        c.invertedMono = amount;
        const auto m = Render (folded, c, 2000);
        for (size_t n = 0; n < e.left.size(); ++n)
        {
            // The mono fold is left minus 0.8 right, scaled by 0.93. invertedMono crossfades each
            // side toward it, so 0.5 lands halfway.
            const float mono = (e.left[n] - 0.8f * e.right[n]) * 0.93f;
            ASSERT_NEAR (m.left[n], e.left[n] + amount * (mono - e.left[n]), 1e-6f) << n;
            ASSERT_NEAR (m.right[n], e.right[n] + amount * (mono - e.right[n]), 1e-6f) << n;
        }
    }
}

TEST (EnsembleBank, MixZeroLeavesTheDryFrame)
{
    auto units = RebuildEnsembleModels (44100);
    float l = 0.37f, r = -0.81f;
    // With mix 0 the frame must come back bit for bit, whatever the halo and noise.
    ProcessEnsembleChorus (units, shaper_lut_b, Controls (4.4f, 0.0f), 0.9f, l, r);
    EXPECT_EQ (l, 0.37f);
    EXPECT_EQ (r, -0.81f);
}

TEST (EnsembleBank, GritPreShapesTheInputByItsAmount)
{
    // Model 8 mixes its undelayed input in and has no noise floor, so its first
    // output frame is linear in the pre-shaped input: the ratio shows the amount.
    const float x = 0.6f;
    const float s = ws_lut_read (shaper_lut_b, 1.02f * x);
    struct row_t { float grit; float amount; };
    // The pre-shaping amount is half the grit up to 0.5 (0.3 gives 0.15), but grit 1 gives 0.75
    // rather than 0.5.
    const row_t rows[] = { { 0.0f, 0.0f }, { 0.3f, 0.15f }, { 0.5f, 0.25f }, { 1.0f, 0.75f } };
    float reference = 0.0f;
    for (const auto& r : rows)
    {
        auto units = RebuildEnsembleModels (44100);
        auto c = Controls (8.0f);
        c.grit = r.grit;
        float l = x, rr = x;
        ProcessEnsembleChorus (units, shaper_lut_b, c, 0.5f, l, rr);
        // The grit 0 row must run first: it records model 8's gain on the unshaped input, which
        // the later rows divide out to recover the pre-shaped value.
        if (r.grit == 0.0f)
            reference = l / x;
        else
            EXPECT_NEAR (l / reference, x + r.amount * (s - x), 1e-5f) << r.grit;
    }
}

TEST (EnsembleBank, RebuildForANewRateMatchesAFreshBuild)
{
    auto used = RebuildEnsembleModels (44100);
    // The bank is used first so the rebuild has history, moved heads and phases to discard. It
    // must then render exactly like a fresh bank.
    Render (used, Controls (1.7f), 5000); // history, moved heads and phases
    RebuildEnsembleModels (used, 88200);
    auto fresh = RebuildEnsembleModels (88200);
    ASSERT_EQ (used.size(), 9u);
    for (float halo : { 0.0f, 1.7f, 4.5f, 7.2f, 8.0f })
    {
        const auto a = Render (used, Controls (halo), 3000);
        const auto b = Render (fresh, Controls (halo), 3000);
        ASSERT_EQ (a.left, b.left) << halo;
        ASSERT_EQ (a.right, b.right) << halo;
    }
}

TEST (EnsembleBank, ClearedUnitsAreSilentOnSilence)
{
    auto units = RebuildEnsembleModels (96000);
    for (float halo : { 0.5f, 2.5f, 4.5f, 6.5f, 7.5f })
        Render (units, Controls (halo), 2000);
    // The earlier renders leave history in many units. After ClearEnsembles, silent input with no
    // grit must give exact zeros at every halo, including one that was never rendered.
    ClearEnsembles (units);
    auto c = Controls (0.0f);
    c.grit = 0.0f; // no noise
    for (float halo : { 0.5f, 2.5f, 4.5f, 6.5f, 7.5f, 8.0f })
    {
        c.halo = halo;
        for (int n = 0; n < 1000; ++n)
        {
            float l = 0.0f, r = 0.0f;
            ProcessEnsembleChorus (units, shaper_lut_b, c, 0.5f, l, r);
            ASSERT_EQ (l, 0.0f) << halo;
            ASSERT_EQ (r, 0.0f) << halo;
        }
    }
}
