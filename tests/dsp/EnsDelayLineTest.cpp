/*
 * Tests EnsDelayLine, whose read position is a double moved by MoveRead and read by Process, with
 * linear interpolation between neighbouring entries. The cases pin how milliseconds become a
 * sample count, where the heads start, the impulse arriving one sample early at unit speed, and
 * interpolation across the wrap. They also check that hostile speeds and long runs keep the read
 * inside the buffer, that the fade works near the write head, and that Clear keeps the positions.
 */
#include "engine/dsp/EnsDelayLine.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using stillwater::EnsDelayLine;

TEST (EnsDelayLine, SamplesForTruncatesInSinglePrecision)
{
    struct row_t { float ms; uint64_t rate; uint32_t expected; };
    const row_t rows[] = {
        { 6.0f, 44100, 264 }, { 6.0f, 88200, 529 }, { 8.271f, 44100, 364 }, { 9.0f, 176400, 1587 },
        { 0.0f, 44100, 0 }, { -3.0f, 44100, 0 }, { NAN, 44100, 0 }, { 5.0f, 0, 0 }, { INFINITY, 44100, 1u << 27 },
    };
    for (const auto& r : rows)
        EXPECT_EQ (EnsDelayLine::SamplesFor (r.ms, r.rate), r.expected) << r.ms << " ms at " << r.rate;
}

TEST (EnsDelayLine, ConstructionLeavesRoomOnBothSidesOfTheNominalDelay)
{
    EnsDelayLine line (264);
    EXPECT_EQ (line.size, 528u);
    EXPECT_EQ (line.sizeF, 528.0f);
    // With a nominal delay of 264 the buffer holds twice that, and the write head starts that many
    // entries ahead of the read position 0.
    EXPECT_EQ (line.writeIdx, 264u);
    EXPECT_EQ (line.readPos, 0.0);
    EXPECT_FALSE (line.fade);
    for (uint32_t i = 0; i < line.size; ++i)
        ASSERT_EQ (line.buffer[i], 0.0f);

    // A zero length (absurdly low rate) still gives a usable line.
    EnsDelayLine tiny (0);
    EXPECT_EQ (tiny.size, 2u);
    tiny.MoveRead (1.0f);
    EXPECT_TRUE (std::isfinite (tiny.Process (1.0f)));
}

TEST (EnsDelayLine, AtUnitSpeedAnImpulseComesOutOneSampleBeforeTheNominalDelay)
{
    // The read head moves before it reads, so nominal k gives k - 1 samples.
    for (uint32_t k : { 2u, 7u, 264u })
    {
        EnsDelayLine line (k);
        std::vector<float> out;
        // The run goes three lengths past the delay, so a second echo after the buffer wraps would
        // show as a nonzero sample.
        for (uint32_t n = 0; n < 3 * k + 4; ++n)
        {
            line.MoveRead (1.0f);
            out.push_back (line.Process (n == 0 ? 1.0f : 0.0f));
        }
        for (uint32_t n = 0; n < out.size(); ++n)
            EXPECT_EQ (out[n], n == k - 1 ? 1.0f : 0.0f) << "k " << k << " sample " << n;
    }
}

TEST (EnsDelayLine, ReadsInterpolateBetweenNeighbours)
{
    EnsDelayLine line (4);
    for (uint32_t i = 0; i < line.size; ++i)
        line.buffer[i] = (float) i;
    // Each entry holds its own index, so moving from 0 by 2.25 reads 2 + (3 - 2) x 0.25.
    line.MoveRead (2.25f);
    EXPECT_EQ (line.readIdx, 2u);
    EXPECT_EQ (line.nextIdx, 3u);
    EXPECT_FLOAT_EQ (line.frac, 0.25f);
    EXPECT_FLOAT_EQ (line.Process (0.0f), 2.25f);
    // Between the last entry and the first the read wraps.
    line.MoveRead (5.5f); // 7.75
    EXPECT_EQ (line.readIdx, 7u);
    EXPECT_EQ (line.nextIdx, 0u);
    EXPECT_FLOAT_EQ (line.Process (0.0f), 7.0f + (0.0f - 7.0f) * 0.75f);
    line.MoveRead (1.0f); // 8.75 wraps once to 0.75
    EXPECT_DOUBLE_EQ (line.readPos, 0.75);
}

TEST (EnsDelayLine, HostileSpeedsKeepTheReadInsideTheBuffer)
{
    for (float speed : { NAN, INFINITY, -INFINITY, -1.0f, -1000.5f, 1e9f, 3e38f })
    {
        EnsDelayLine line (16);
        line.MoveRead (0.5f);
        // Whatever MoveRead makes of the speed, both indices must stay below size and the output
        // must stay finite.
        line.MoveRead (speed);
        EXPECT_TRUE (line.readPos >= 0.0 && line.readPos < (double) line.size) << speed;
        EXPECT_LT (line.readIdx, line.size) << speed;
        EXPECT_LT (line.nextIdx, line.size) << speed;
        EXPECT_TRUE (std::isfinite (line.Process (1.0f))) << speed;
    }
}

TEST (EnsDelayLine, PositionSumsAreExactSoTheReadHeadCannotDrift)
{
    // Speeds as the modulators produce them (about 1, narrowed to float): the
    // double position must equal the exact sum, kept as an integer in 2^-24 units.
    EnsDelayLine line (3176);
    // A float near 1 is a whole multiple of 2^-24, so each step is an integer in these units; the
    // double sum of up to 6352 x 2^24 stays exact, and the position is checked against it after
    // every step.
    const int64_t unit = int64_t (1) << 24;
    const int64_t sizeUnits = (int64_t) line.size * unit;
    int64_t exact = 0;
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> dev (-0.03, 0.03);
    for (int n = 0; n < 2000000; ++n)
    {
        const float s = (float) (1.0 + dev (rng));
        line.MoveRead (s);
        exact += (int64_t) std::llround ((double) s * (double) unit);
        if (exact >= sizeUnits)
            exact -= sizeUnits;
        if (line.readPos * (double) unit != (double) exact)
            FAIL() << "position left the exact sum at step " << n;
    }
}

TEST (EnsDelayLine, FadeSilencesTheReadWhereItMeetsTheWriteHead)
{
    // Width 4: zero at the write head, full level 4 samples away, linear between,
    // also when the crossing lies across the buffer's wrap.
    struct row_t { uint32_t writeIdx; double readPos; float expectedGain; };
    // The gain is the distance from the write head over the width of 4. A read 2 behind the write
    // at 8 gives 0.5, a read at 15 with the write at 0 is 1 away across the 16-entry wrap and
    // gives 0.25, and any read 4 or more away gives 1.
    const row_t rows[] = {
        { 8, 8.0, 0.0f }, { 8, 6.0, 0.5f }, { 8, 11.0, 0.75f }, { 8, 12.0, 1.0f }, { 8, 2.0, 1.0f },
        { 0, 15.0, 0.25f }, { 1, 15.0, 0.5f }, { 15, 1.0, 0.5f }, { 0, 8.0, 1.0f },
    };
    for (const auto& r : rows)
    {
        EnsDelayLine line (8, true, 4.0f);
        for (uint32_t i = 0; i < line.size; ++i)
            line.buffer[i] = 1.0f;
        line.writeIdx = r.writeIdx;
        // The read is placed one sample back because MoveRead (1) advances it before Process
        // reads.
        line.readPos = r.readPos - 1.0;
        if (line.readPos < 0.0)
            line.readPos += line.size;
        line.MoveRead (1.0f);
        EXPECT_NEAR (line.Process (1.0f), r.expectedGain, 1e-6f) << "write " << r.writeIdx << " read " << r.readPos;
    }
}

TEST (EnsDelayLine, ClearZeroesTheAudioButKeepsThePositions)
{
    EnsDelayLine line (10);
    for (int n = 0; n < 33; ++n)
    {
        line.MoveRead (1.013f);
        line.Process (0.5f + (float) n);
    }
    // Positions are taken after 33 uneven steps, so they differ from their starting values.
    const double pos = line.readPos;
    const uint32_t w = line.writeIdx;
    line.Clear();
    EXPECT_EQ (line.readPos, pos);
    EXPECT_EQ (line.writeIdx, w);
    for (uint32_t i = 0; i < line.size; ++i)
        EXPECT_EQ (line.buffer[i], 0.0f);
}
