/*
 * Checks one EnsModulator against worked values. The constructor takes sine depth, sine frequency,
 * triangle depth, triangle frequency, rate and the two start phases, plus a clip flag and limit
 * where given. Each test then reads Step's output, which is 1 plus the scaled waveforms, or reads
 * the public phase fields. The tests cover increments, the triangle's shape, clipping, the sine,
 * phase wrapping, and Advance matching Step.
 */
#include "engine/dsp/EnsModulator.h"

#include <cmath>
#include <gtest/gtest.h>

using stillwater::EnsModulator;

TEST (EnsModulator, IncrementsAreFrequencyOverRate)
{
    const EnsModulator m (0.009, 4.8, 0.002, 0.3, 44100, 0.0, 0.5);
    EXPECT_DOUBLE_EQ (m.sineInc, 4.8 / 44100.0);
    EXPECT_DOUBLE_EQ (m.triInc, 0.3 / 44100.0);
    // A rate of zero gives zero increments, so neither phase can move.
    const EnsModulator none (0.009, 4.8, 0.002, 0.3, 0, 0.0, 0.5);
    EXPECT_EQ (none.sineInc, 0.0);
    EXPECT_EQ (none.triInc, 0.0);
}

TEST (EnsModulator, TriangleRunsFromMinusHalfToHalfOverTwoPhaseUnits)
{
    struct row_t { double phase; double tri; };
    // Phase 0.25 is a quarter of the way up the rising half, -0.5 + 0.25 = -0.25, and phase 1.25
    // is a quarter down the falling half, 0.5 - 0.25 = 0.25.
    const row_t rows[] = { { 0.0, -0.5 }, { 0.25, -0.25 }, { 0.5, 0.0 }, { 1.0, 0.5 }, { 1.25, 0.25 }, { 1.5, 0.0 }, { 1.99, -0.49 } };
    for (const auto& r : rows)
    {
        EnsModulator m (0.0, 0.0, 0.1, 1.0, 100, 0.0, r.phase);
        // The output comes from the phase before the step; the phase then moves by 1/100 and wraps
        // at 2 (1.99 + 0.01 gives 0).
        EXPECT_NEAR (m.Step(), 1.0 + 0.1 * r.tri, 1e-12) << r.phase;
        EXPECT_NEAR (m.triPhase, std::fmod (r.phase + 0.01, 2.0), 1e-12);
    }
}

TEST (EnsModulator, ClipLimitsTheTriangleSymmetrically)
{
    struct row_t { double phase; double expected; };
    // With depth 1 and limit 0.1, phase 0 gives -0.5, held at -0.1, and phase 1.0 gives 0.5, held
    // at 0.1. Phases 0.45 and 1.55 fall inside the band at -0.05.
    const row_t rows[] = { { 0.0, -0.1 }, { 0.45, -0.05 }, { 1.0, 0.1 }, { 1.55, -0.05 } };
    for (const auto& r : rows)
    {
        EnsModulator m (0.0, 0.0, 1.0, 1.0, 100, 0.0, r.phase, true, 0.1);
        EXPECT_NEAR (m.Step(), 1.0 + r.expected, 1e-12) << r.phase;
    }
}

TEST (EnsModulator, SineComesFromTheTableAndAddsToTheTriangle)
{
    for (double p : { 0.0, 0.125, 0.25, 0.6, 0.999 })
    {
        EnsModulator m (0.01, 1.0, 0.02, 1.0, 1000, p, 1.0);
        // The 1e-6 tolerance allows for the table lookup. A triangle at phase 1.0 sits at its peak
        // 0.5.
        EXPECT_NEAR (m.Step(), 1.0 + 0.01 * std::sin (2.0 * M_PI * p) + 0.02 * 0.5, 1e-6) << p;
    }
}

TEST (EnsModulator, PhasesWrapAndOnlyMoveWhenTheirDepthIsAudible)
{
    // The increment is 30/100 = 0.3: the sine goes 0.9 + 0.3 = 1.2 and wraps to 0.2, the triangle
    // goes 1.9 + 0.3 = 2.2 and wraps at 2 to 0.2.
    EnsModulator m (0.01, 30.0, 0.01, 30.0, 100, 0.9, 1.9);
    m.Step();
    EXPECT_NEAR (m.sinePhase, 0.2, 1e-12);
    EXPECT_NEAR (m.triPhase, 0.2, 1e-12);

    // A sine depth of 1e-5 with no triangle depth leaves the output exactly 1.0 and both phases
    // fixed, under Step and under Advance alike.
    EnsModulator quiet (1e-5, 30.0, 0.0, 30.0, 100, 0.3, 0.7);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (quiet.Step(), 1.0);
        quiet.Advance();
    }
    EXPECT_EQ (quiet.sinePhase, 0.3);
    EXPECT_EQ (quiet.triPhase, 0.7);
}

TEST (EnsModulator, AdvanceIsThePhasePartOfStep)
{
    EnsModulator a (0.005, 0.27, 0.007, 5.002, 48000, 0.0, 0.5);
    EnsModulator b = a;
    // Over 100000 steps any difference in phase arithmetic between Step and Advance would build
    // up, so exact equality is required.
    for (int i = 0; i < 100000; ++i)
    {
        a.Step();
        b.Advance();
    }
    EXPECT_EQ (a.sinePhase, b.sinePhase);
    EXPECT_EQ (a.triPhase, b.triPhase);
}
