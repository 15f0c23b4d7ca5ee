#include "engine/dsp/ZoomerFlanger.h"
#include "dsp/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
float Lerp (float a, float b, float u) { return a + (b - a) * u; }

double ExpectedHz (float speed)
{
    const double mapped = speed < 0.5f ? Lerp (0.03f, 0.385f, 2.0f * speed) : Lerp (0.9f, 0.385f, 2.0f - 2.0f * speed);
    return std::pow (10.0, 3.0 * mapped - 2.0);
}

// Holds the arch at one phase so the delay stands still.
void Freeze (ZoomerFlanger& z, double phase)
{
    z.phase = phase;
    z.increment = 0.0;
}
} // namespace

TEST (ZoomerFlanger, CreationEqualsSpeedZeroGritHalf)
{
    for (int32_t rate : { 22050, 44100, 176400 })
    {
        ZoomerFlanger z (rate);
        EXPECT_NEAR (z.increment * rate, 0.02460537664592266, 1e-9);
        EXPECT_FLOAT_EQ ((float) z.depth, (float) rate * 2000.0f / 176400.0f * 0.395f * 0.395f);
        EXPECT_NEAR (z.feedback, -0.287f, 1e-6f);
        EXPECT_EQ (z.cachedSpeed, 0.0f);
        EXPECT_EQ (z.cachedGrit, 0.5f);
        EXPECT_EQ (z.phase, 0.0);
        EXPECT_EQ (z.writeIndex, 0u);
        EXPECT_EQ (z.rate, rate);
    }
}

TEST (ZoomerFlanger, ControlsMapSpeedAndGrit)
{
    struct row_t { float speed; float grit; double hz; double depthMs; float feedback; };
    const row_t rows[] = {
        { 0.0f, 0.0f, 0.0123, 1.637, -0.368f },
        { 0.5f, 0.5f, 0.1429, 1.769, -0.287f },
        { 1.0f, 1.0f, 5.012, 1.906, -0.206f },
        { 0.25f, 0.5f, ExpectedHz (0.25f), 1.769, -0.287f },
    };
    for (const auto& r : rows)
    {
        ZoomerFlanger z (44100);
        z.SetControls (r.speed, r.grit);
        // The phase crosses [-1, 1) once per period.
        EXPECT_NEAR (z.increment * 44100.0 / 2.0, r.hz, r.hz * 1e-3) << r.speed;
        EXPECT_NEAR (z.depth / 44.1, r.depthMs, 1e-3) << r.grit;
        EXPECT_NEAR (z.feedback, r.feedback, 1e-6f) << r.grit;
        EXPECT_EQ (z.cachedSpeed, r.speed);
        EXPECT_EQ (z.cachedGrit, r.grit);
    }

    // A grit move of 1e-5 or more recomputes all three controls; a smaller one none.
    ZoomerFlanger z (44100);
    float l = 0.0f, r = 0.0f;
    z.Tick (l, r, 1.0f, 0.3f, 0.5f);
    z.increment = 123.0;
    z.Tick (l, r, 1.0f, 0.3f, 0.500005f);
    EXPECT_EQ (z.increment, 123.0);
    z.phase = 0.0;
    z.Tick (l, r, 1.0f, 0.3f, 0.50002f);
    EXPECT_NEAR (z.increment * 44100.0 / 2.0, ExpectedHz (0.3f), 1e-4);
    EXPECT_EQ (z.cachedGrit, 0.50002f);
}

TEST (ZoomerFlanger, SweepRateFollowsSpeed)
{
    // The delay arch returns to zero once per LFO period: count samples between returns.
    for (float speed : { 0.0f, 0.2f, 0.5f, 0.8f, 1.0f })
    {
        const int rate = 22050;
        ZoomerFlanger z (rate);
        float l = 0.0f, r = 0.0f;
        long long firstWrap = -1, secondWrap = -1;
        double previous = z.phase;
        for (long long n = 0; n < 200LL * rate && secondWrap < 0; ++n)
        {
            z.Tick (l, r, 1.0f, speed, 0.5f);
            if (z.phase < previous)
                (firstWrap < 0 ? firstWrap : secondWrap) = n;
            previous = z.phase;
            ASSERT_GE (z.CurrentDelay(), 0.0);
            ASSERT_LE (z.CurrentDelay(), z.depth);
        }
        ASSERT_GT (secondWrap, firstWrap);
        const double hz = (double) rate / (double) (secondWrap - firstWrap);
        EXPECT_NEAR (hz, ExpectedHz (speed), ExpectedHz (speed) * 0.002) << "speed " << speed;
    }

    // A phase that passes 1 wraps by -2.
    ZoomerFlanger z (44100);
    Freeze (z, 0.9999);
    z.increment = 0.0002;
    float l = 0.0f, r = 0.0f;
    z.Tick (l, r, 1.0f, 0.0f, 0.5f);
    EXPECT_NEAR (z.phase, -0.9999, 1e-12);
}

TEST (ZoomerFlanger, NotchSpacingFollowsTheDelay)
{
    // Impulse response at a held delay; its spectrum has notches every rate / delay Hz.
    const double rate = 48000.0;
    const size_t size = 1 << 15;
    struct row_t { float grit; double phase; };
    const row_t rows[] = { { 0.0f, 0.0 }, { 1.0f, 0.0 }, { 0.5f, 0.5 }, { 0.5f, 0.8 } };
    for (const auto& row : rows)
    {
        ZoomerFlanger z ((int32_t) rate);
        z.SetControls (0.5f, row.grit);
        Freeze (z, row.phase);
        const double delay = z.CurrentDelay();
        std::vector<std::complex<double>> h (size);
        for (size_t n = 0; n < size; ++n)
        {
            float l = n == 0 ? 1.0f : 0.0f, r = l;
            z.Tick (l, r, 1.0f, 0.5f, row.grit);
            h[n] = l;
        }
        testing_dsp::Fft (h);
        const double binHz = rate / (double) size;
        std::vector<double> notches;
        for (size_t k = 1; k + 1 < size / 2; ++k)
        {
            const double m = std::abs (h[k]);
            if (m < std::abs (h[k - 1]) && m <= std::abs (h[k + 1]) && m < 0.5)
                notches.push_back ((double) k * binHz);
        }
        ASSERT_GE (notches.size(), 5u) << "delay " << delay;
        // Notches up to a quarter of the rate, where linear interpolation is still transparent.
        std::vector<double> gaps;
        for (size_t i = 1; i < notches.size() && notches[i] < rate / 4.0; ++i)
            gaps.push_back (notches[i] - notches[i - 1]);
        std::sort (gaps.begin(), gaps.end());
        const double median = gaps[gaps.size() / 2];
        EXPECT_NEAR (median, rate / delay, 0.03 * rate / delay) << "delay " << delay << " samples";
    }
}

TEST (ZoomerFlanger, DelayStaysInsideTheLineAtEveryRate)
{
    // The top of the arch at full grit: the echo of an impulse lands depth samples later,
    // always well inside the 8,192-frame line.
    for (int32_t rate : { 22050, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 })
    {
        ZoomerFlanger z (rate);
        z.SetControls (1.0f, 1.0f);
        EXPECT_NEAR (z.depth / rate * 1000.0, 1.906, 2e-3) << rate;
        ASSERT_LT (z.depth, (double) ZoomerFlanger::kRingSize - 2.0) << rate;
        Freeze (z, 0.0);
        z.writeIndex = ZoomerFlanger::kRingMask - 3;   // the echo crosses the ring's end
        int echoAt = -1;
        float strongest = 0.0f;
        for (int n = 0; n < (int) z.depth + 50; ++n)
        {
            float l = n == 0 ? 1.0f : 0.0f, r = l;
            z.Tick (l, r, 1.0f, 1.0f, 1.0f);
            ASSERT_TRUE (std::isfinite (l));
            if (n > 0 && std::fabs (l) > strongest)
            {
                strongest = std::fabs (l);
                echoAt = n;
            }
        }
        EXPECT_NEAR (echoAt, z.depth, 1.0) << rate;

        // And a whole fast sweep stays finite with the delay inside [0, depth].
        ZoomerFlanger s (rate);
        testing_dsp::Noise noise;
        for (int n = 0; n < rate / 4; ++n)
        {
            float l = noise(), r = noise();
            s.Tick (l, r, 1.0f, 1.0f, 1.0f);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
            ASSERT_LE (s.CurrentDelay(), s.depth);
        }
    }
}

TEST (ZoomerFlanger, ReadsAtTheArchEndsAndAcrossTheRingsEnd)
{
    // At phase +-1 the read meets the write: x - 0.8 (x + feedback * last).
    {
        ZoomerFlanger z (44100);
        z.SetControls (0.5f, 0.5f);
        Freeze (z, 1.0);
        z.last = { 0.5f, -0.25f };
        float l = 0.2f, r = 0.4f;
        z.Tick (l, r, 1.0f, 0.5f, 0.5f);
        EXPECT_NEAR (l, 0.2f - 0.8f * (0.2f + z.feedback * 0.5f), 1e-6f);
        EXPECT_NEAR (r, 0.4f - 0.8f * (0.4f + z.feedback * -0.25f), 1e-6f);
    }
    // A read position just below 0 wraps to just below 8,192 and interpolates toward slot 0;
    // one that rounds onto 8,192 itself reads the frame just written.
    struct row_t { double delay; float fromLastSlot; };
    const row_t rows[] = { { 0.25, 0.25f }, { 0.75, 0.75f }, { 1e-9, 0.0f }, { 1e-14, 0.0f } };
    for (const auto& row : rows)
    {
        ZoomerFlanger z (44100);
        z.depth = row.delay;
        Freeze (z, 0.0);
        z.writeIndex = ZoomerFlanger::kRingMask - 1;   // the next write lands in 8191... then 0
        float l = 1.0f, r = 1.0f;
        z.Tick (l, r, 1.0f, 0.0f, 0.5f);                // writes slot 8191
        z.last = { 0.0f, 0.0f };
        l = 3.0f, r = 3.0f;
        z.Tick (l, r, 1.0f, 0.0f, 0.5f);                // writes slot 0, reads at -delay
        ASSERT_EQ (z.writeIndex, 0u);
        const float slotLast = z.ring[ZoomerFlanger::kRingMask].left, slot0 = z.ring[0].left;
        const float d = slot0 + (slotLast - slot0) * row.fromLastSlot;
        EXPECT_NEAR (l, 3.0f - 0.8f * d, 2e-3f) << "delay " << row.delay;
        EXPECT_TRUE (std::isfinite (l));
    }
}

TEST (ZoomerFlanger, MixCrossfadesToTheCancellingComb)
{
    // Twin units see the same input; the output is x - mix * 0.8 * d, d from the full-mix twin.
    for (float mix : { 0.25f, 0.5f, 1.0f })
    {
        ZoomerFlanger full (48000), part (48000);
        testing_dsp::Noise noise;
        for (int n = 0; n < 20000; ++n)
        {
            const float x = noise();
            float fl = x, fr = -x, pl = x, pr = -x;
            full.Tick (fl, fr, 1.0f, 0.9f, 0.3f);
            part.Tick (pl, pr, mix, 0.9f, 0.3f);
            const float d = (x - fl) / 0.8f;
            ASSERT_NEAR (pl, x - mix * 0.8f * d, 1e-5f) << mix;
            ASSERT_NEAR (pr, -pl, 1e-5f);
        }
    }
}

TEST (ZoomerFlanger, ClearEmptiesTheLineAndKeepsTheSweep)
{
    ZoomerFlanger z (48000);
    testing_dsp::Noise noise;
    for (int n = 0; n < 30000; ++n)
    {
        float l = noise(), r = noise();
        z.Tick (l, r, 1.0f, 0.7f, 0.8f);
    }
    const double phase = z.phase, increment = z.increment, depth = z.depth;
    const float feedback = z.feedback;
    const uint32_t writeIndex = z.writeIndex;
    z.Clear();
    for (const auto& f : z.ring)
        ASSERT_TRUE (f.left == 0.0f && f.right == 0.0f);
    EXPECT_EQ (z.last.left, 0.0f);
    EXPECT_EQ (z.last.right, 0.0f);
    EXPECT_EQ (z.phase, phase);
    EXPECT_EQ (z.increment, increment);
    EXPECT_EQ (z.depth, depth);
    EXPECT_EQ (z.feedback, feedback);
    EXPECT_EQ (z.writeIndex, writeIndex);
    EXPECT_EQ (z.cachedSpeed, 0.7f);
    EXPECT_EQ (z.cachedGrit, 0.8f);

    // Mid-sweep the line is silent except the frame just written; the LFO carries on.
    float l = 1.0f, r = 1.0f;
    const double delay = z.depth * (1.0 - (phase + increment) * (phase + increment));
    z.Tick (l, r, 1.0f, 0.7f, 0.8f);
    EXPECT_NEAR (z.phase, phase + increment, 1e-12);
    const float expected = delay < 1.0 ? 1.0f - 0.8f * (float) (1.0 - delay) : 1.0f;
    EXPECT_NEAR (l, expected, 1e-3f) << "delay " << delay;
}

TEST (ZoomerFlanger, LongRunAtExtremesStaysFiniteAndBounded)
{
    // Three minutes of full-scale noise at full mix and speed, grit at both ends
    // (grit 0 has the strongest feedback).
    for (float grit : { 0.0f, 1.0f })
    {
        ZoomerFlanger z (96000);
        testing_dsp::Noise noise;
        float peak = 0.0f;
        bool finite = true;
        for (long long n = 0; n < 96000LL * 180; ++n)
        {
            float l = noise(), r = noise();
            z.Tick (l, r, 1.0f, 1.0f, grit);
            finite = finite && std::isfinite (l) && std::isfinite (r);
            peak = std::max (peak, std::max (std::fabs (l), std::fabs (r)));
        }
        EXPECT_TRUE (finite);
        // |x| <= 1 and |d| <= 1 / (1 - |feedback|) bound the output.
        EXPECT_LT (peak, 1.0f + 0.8f / (1.0f - 0.368f) + 1e-3f);
        EXPECT_GT (peak, 1.0f);
    }
}

TEST (ZoomerFlanger, ChainFormReadsItsFieldsFromTheRecord)
{
    struct frame_t { float left; float right; };
    struct params_t { float zoomer_mix, zoomer_speed, voice_mix, grit; };
    ZoomerFlanger a (44100), b (44100);
    const params_t p { 0.6f, 0.9f, 1.0f, 0.2f };
    for (int n = 0; n < 500; ++n)
    {
        float l = 0.3f * (float) (n % 7), r = -0.1f * (float) (n % 5);
        const frame_t out = a.Tick (frame_t { l, r }, p);
        b.Tick (l, r, 0.6f, 0.9f, 0.2f);
        ASSERT_EQ (out.left, l);
        ASSERT_EQ (out.right, r);
    }
}
