// The block stage: mix and size laws, smoothing cadence, mono handling.
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "ReverbTestSupport.h"

// Each row pairs a mix value with the send, dry and duck amounts ReverbMixLaw must give, and the
// odd eighths sit midway between the quarter points to check that each segment is linear. For
// example, 0.625 lies between 0.5 (1.0, 1.0, 0.1) and 0.75 (1.5, 0.6, 0.0), so it expects 1.25,
// 0.8 and 0.05.
TEST (ReverbStage, MixLawSegmentsAndTheirJoins)
{
    struct row_t { float m; float send, dry, duck; };
    const row_t rows[] = {
        { 0.0f, 0.0f, 1.0f, 0.3f },  { 0.125f, 0.3f, 1.0f, 0.25f }, { 0.25f, 0.6f, 1.0f, 0.2f },
        { 0.5f, 1.0f, 1.0f, 0.1f },  { 0.75f, 1.5f, 0.6f, 0.0f },   { 1.0f, 1.9f, 0.0f, 0.0f },
        { 0.375f, 0.8f, 1.0f, 0.15f }, { 0.625f, 1.25f, 0.8f, 0.05f }, { 0.875f, 1.7f, 0.3f, 0.0f },
    };
    for (const auto& r : rows)
    {
        const auto law = ReverbMixLaw (r.m);
        EXPECT_NEAR (law.send, r.send, 1e-6f) << r.m;
        EXPECT_NEAR (law.dry, r.dry, 1e-6f) << r.m;
        EXPECT_NEAR (law.duckAmount, r.duck, 1e-6f) << r.m;
    }
    // Continuous across every join.
    for (float b : { 0.25f, 0.5f, 0.75f })
    {
        // Only a step is caught here. The steepest segment, dry from 0.6 to 0 over 0.75 to 1,
        // slopes at 2.4, so a continuous law moves under 3e-6 across the 1e-6 probe, well inside
        // the 1e-5 tolerance.
        const auto below = ReverbMixLaw (b), above = ReverbMixLaw (b + 1e-6f);
        EXPECT_NEAR (below.send, above.send, 1e-5f) << b;
        EXPECT_NEAR (below.dry, above.dry, 1e-5f) << b;
        EXPECT_NEAR (below.duckAmount, above.duckAmount, 1e-5f) << b;
    }
}

TEST (ReverbStage, SizeTermFromBothSides)
{
    // The four points put 0.5 at the knee: the term falls by 0.25 from 0 to 0.5, then by 0.25 from
    // 0.5 to 2/3. The value just below 0.5 checks that both sides meet there.
    EXPECT_EQ (ReverbSizeTerm (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (ReverbSizeTerm (0.5f), 0.75f);
    EXPECT_NEAR (ReverbSizeTerm (0.4999999f), 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ (ReverbSizeTerm (2.0f / 3.0f), 0.5f);
    EXPECT_EQ (ReverbSizeTerm (1.0f), 0.0f);
}

TEST (ReverbStage, SmoothsEveryFourthFrameFromEachBlockStartAtItsRateCoefficient)
{
    // The coefficient halves from 0.006 to 0.003 at exactly 88000 Hz, and 87999 still takes the
    // low-rate value.
    struct row_t { uint64_t rate; float c; };
    for (const auto& r : { row_t { 44100, 0.006f }, row_t { 87999, 0.006f }, row_t { 88000, 0.003f }, row_t { 176400, 0.003f } })
    {
        auto e = std::make_unique<ReverbEngine> (r.rate);
        reverb_controls_t sm, tg;
        tg.mix = 1.0f;
        tg.percMode = true;
        std::vector<float> l (3, 0.0f), rr (3, 0.0f);
        // A default control record starts with mix at 0, so one step toward the target of 1 leaves
        // c, since 0 + c * (1 - 0) = c.
        RunReverbStage (*e, l.data(), rr.data(), 3, sm, tg, r.rate); // one step: frame 0 only
        EXPECT_FLOAT_EQ (sm.mix, r.c) << r.rate;
        EXPECT_TRUE (sm.percMode);
        RunReverbStage (*e, l.data(), rr.data(), 3, sm, tg, r.rate); // the cadence restarts
        // A second 3-frame call smooths at its own frame 0 again. At 44100 Hz that gives 0.006 +
        // 0.994 * 0.006 = 0.011964.
        EXPECT_FLOAT_EQ (sm.mix, r.c + (1.0f - r.c) * r.c) << r.rate;
        std::vector<float> l9 (9, 0.0f), r9 (9, 0.0f);
        reverb_controls_t sm9;
        RunReverbStage (*e, l9.data(), r9.data(), 9, sm9, tg, r.rate); // frames 0, 4, 8
        // With a fresh record, three steps from 0 toward 1 leave 1 - (1 - c)^3.
        EXPECT_NEAR (sm9.mix, 1.0f - std::pow (1.0f - r.c, 3.0f), 1e-6f) << r.rate;
    }
    // No frames: nothing moves.
    auto e = std::make_unique<ReverbEngine> (44100);
    reverb_controls_t sm, tg;
    tg.mix = 1.0f;
    float x = 0.5f;
    // The single sample serves as both channels. With zero frames, neither it nor the smoothed mix
    // may change.
    RunReverbStage (*e, &x, &x, 0, sm, tg, 44100);
    EXPECT_EQ (sm.mix, 0.0f);
    EXPECT_EQ (x, 0.5f);
}

TEST (ReverbStage, MixZeroPassesTheInputAndMixOneHasNoDry)
{
    auto run = [] (float mix) {
        auto e = std::make_unique<ReverbEngine> (44100);
        reverb_controls_t c;
        c.mix = mix, c.size = 0.7f, c.shape = 0.7f, c.tone = 0.4f;
        // Starting the smoothed controls at the targets keeps the mix glide out of the result, so
        // mix 0 is exactly dry from the first frame.
        auto sm = c;
        // A quiet lead-in lets the rooms' own 10 ms gain glide settle first.
        std::vector<float> l (4096, 0.0f), r (4096, 0.0f);
        reverbtest::Noise n;
        for (size_t i = 2048; i < l.size(); ++i)
            l[i] = n(), r[i] = n();
        auto inL = l, inR = r;
        // The buffers are processed in place, and the copies in inL and inR keep the input for
        // comparison.
        RunReverbStage (*e, l.data(), r.data(), (int) l.size(), sm, c, 44100);
        return std::make_tuple (inL, inR, l, r);
    };
    {
        const auto [inL, inR, l, r] = run (0.0f);
        // By the mix table, mix 0 has dry 1 and send 0, so the output must equal the input
        // exactly, not just closely.
        EXPECT_EQ (l, inL);
        EXPECT_EQ (r, inR);
    }
    {
        // The rooms and the plate delay the wet signal: the first frames are silent.
        const auto [inL, inR, l, r] = run (1.0f);
        // At mix 1, dry is 0, so these first 64 noise frames must be near zero because the wet
        // path has not yet produced any output.
        for (int i = 2048; i < 2048 + 64; ++i)
        {
            EXPECT_LT (std::fabs (l[(size_t) i]), 1e-6f) << i;
            EXPECT_LT (std::fabs (r[(size_t) i]), 1e-6f) << i;
        }
    }
}

TEST (ReverbStage, MonoBlockIsTheMeanOfTheStereoResult)
{
    reverb_controls_t c;
    c.mix = 0.6f, c.size = 0.9f, c.shape = 0.2f, c.tone = 0.7f, c.sparkle = 0.5f;
    auto stereo = std::make_unique<ReverbEngine> (44100);
    auto mono = std::make_unique<ReverbEngine> (44100);
    // Two engines share the same controls and start already at their targets, so the only
    // difference is the mono or stereo path.
    auto smS = c, smM = c;
    reverbtest::Noise n;
    std::vector<float> l (8192), r (8192), m (8192);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = m[i] = n();
    RunReverbStage (*stereo, l.data(), r.data(), (int) l.size(), smS, c, 44100);
    // A null right pointer runs the mono path in place on m.
    RunReverbStage (*mono, m.data(), nullptr, (int) m.size(), smM, c, 44100);
    double diff = 0.0;
    for (size_t i = 0; i < m.size(); ++i)
    {
        // Each mono sample must match the mean of the stereo pair to within float precision.
        EXPECT_FLOAT_EQ (m[i], (l[i] + r[i]) * 0.5f) << i;
        diff += std::fabs (l[i] - r[i]);
    }
    EXPECT_GT (diff, 0.0); // the sides differ, so the mean is a real mix
}
