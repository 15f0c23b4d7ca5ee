// The sparkle network moves and reads its twelve lines four per register. This
// runs it against the same network stepped line by line through EnsDelayLine's
// own MoveRead and Process, which must give the same bits: the lanes may only
// reorder work, never change a value (crossing fades, wraps and repairs included).
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "engine/dsp/Shimmer.h"

namespace
{
// The network one line at a time, using only the shimmer's public parts.
reverb_frame_t LineByLine (ReverbShimmer& sh, const reverb_frame_t& lastOut, const reverb_frame_t& y, float s, float T,
                           float G)
{
    const double ra = sh.mods[0].Step();
    const double rb = sh.mods[1].Step();
    auto step = [&sh] (int line, double speed, float x) {
        auto& l = sh.shiftLines[(size_t) line];
        l.MoveRead (speed);
        return l.Process (x);
    };
    float* ef = sh.echoFeedback;
    const float e8 = step (8, ra, lastOut.left + 0.1f * ef[2]);
    const float e9 = step (9, rb, lastOut.right + 0.1f * ef[3]);
    const float e10 = step (10, rb, lastOut.left + 0.13f * ef[0]);
    const float e11 = step (11, ra, lastOut.right + 0.13f * ef[1]);
    const float g1 = 0.15f + 0.03f * s;
    const float g2 = g1 * (1.0f - T);
    ef[0] = g1 * e8;
    ef[1] = g1 * e9;
    ef[2] = g2 * e10;
    ef[3] = g2 * e11;
    const float target = std::fabs (y.left) + std::fabs (y.right) > 0.025f ? 0.8f : 0.2f;
    sh.gate = target + sh.gateCoef * (sh.gate - target);
    float zl = 0.8f * sh.gate * y.left + 0.2f * (g1 * e9 + g2 * e11);
    float zr = 0.8f * sh.gate * y.right + 0.2f * (g1 * e8 + g2 * e10);
    const __m128 z = sh.highShelf.Step (sh.lowShelf.Step (_mm_setr_ps (zl, zr, 0.0f, 0.0f)));
    zl = _mm_cvtss_f32 (z);
    zr = _mm_cvtss_f32 (_mm_shuffle_ps (z, z, _MM_SHUFFLE (1, 1, 1, 1)));

    const float fs = -0.13f * s;
    float* vf = sh.voiceFeedback;
    float o[8];
    o[0] = step (0, 2.0 * ra, zl + fs * vf[6]);
    o[1] = step (1, 0.25 * ra + 0.75 * rb, zr + fs * vf[7]);
    o[2] = step (2, 0.75 * ra + 0.25 * rb, fs * vf[0] - zl);
    o[3] = step (3, 2.0 * rb, fs * vf[1] - zr);
    o[4] = step (4, 0.25 * ra + 0.75 * rb, zl + fs * vf[2]);
    o[5] = step (5, 2.0 * ra, zr + fs * vf[3]);
    o[6] = step (6, 2.0 * rb, zl + fs * vf[4]);
    o[7] = step (7, 0.75 * ra + 0.25 * rb, zr + fs * vf[5]);
    alignas (16) float mixed[8];
    for (size_t k = 0; k < 4; ++k)
    {
        const float c = (k % 2 == 0) ? 0.3f : 0.2f;
        mixed[2 * k] = o[2 * k] + c * (o[2 * k + 1] - o[2 * k]);
        mixed[2 * k + 1] = o[2 * k + 1] + c * (o[2 * k] - o[2 * k + 1]);
    }
    for (size_t q = 0; q < 2; ++q)
        _mm_storeu_ps (vf + 4 * q, sh.allpassPairs[q].Step (sh.lowpassPairs[q].Step (_mm_load_ps (mixed + 4 * q))));
    float sumL = 0.0f, sumR = 0.0f;
    for (size_t k = 0; k < 4; ++k)
    {
        sumL += vf[2 * k];
        sumR += vf[2 * k + 1];
    }
    const double S[2] = { (double) sumL, (double) sumR };
    double out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        sh.dcState[ch] = S[ch] + sh.dcCoef * (sh.dcState[ch] - S[ch]);
        out[ch] = S[ch] - sh.dcState[ch];
    }
    return { (float) (G * out[0]), (float) (G * out[1]) };
}

bool SameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

TEST (ShimmerLanes, MatchTheLineByLineNetworkBitForBit)
{
    // Low rates wrap and cross the write heads often; a wild depth drives the read
    // heads backwards and past the line ends, through the repair path.
    struct row_t { uint64_t rate; double depth; int frames; };
    const row_t rows[] = { { 8000, 0.0, 60000 }, { 48000, 0.0, 120000 }, { 192000, 0.0, 60000 }, { 8000, 3.0, 40000 } };
    for (const auto& r : rows)
    {
        auto lanes = std::make_unique<ReverbShimmer> (r.rate);
        auto ref = std::make_unique<ReverbShimmer> (r.rate);
        if (r.depth > 0.0)
            for (auto* s : { lanes.get(), ref.get() })
                for (auto& m : s->mods)
                    m.sineDepth = r.depth;
        uint32_t seed = 99;
        auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (float) (seed >> 8) / 8388608.0f - 1.0f;
        };
        reverb_frame_t last { 0.0f, 0.0f };
        int crossings = 0;
        for (int i = 0; i < r.frames; ++i)
        {
            // Bursts and gaps so the gate moves both ways; the output feeds back as in the engine.
            const float level = (i / 3000) % 2 == 0 ? 0.5f : 0.0f;
            const reverb_frame_t y { level * noise(), level * noise() };
            const float s = 0.5f + 0.5f * std::sin (0.0003f * (float) i);
            const reverb_frame_t lastIn { 0.5f * last.left + 0.1f * y.left, 0.5f * last.right + 0.1f * y.right };
            const auto a = lanes->Process (lastIn, y, s, 0.4f, 1.3f);
            const auto b = LineByLine (*ref, lastIn, y, s, 0.4f, 1.3f);
            ASSERT_TRUE (SameBits (a.left, b.left) && SameBits (a.right, b.right))
                << r.rate << " depth " << r.depth << " frame " << i << ": " << a.left << " vs " << b.left;
            last = a;
            const auto& l0 = lanes->shiftLines[0];
            if (std::fabs (l0.readPos - (double) l0.writeIdx) < 2.0)
                ++crossings;
        }
        for (size_t k = 0; k < ReverbShimmer::kNumLines; ++k)
        {
            EXPECT_EQ (lanes->shiftLines[k].readPos, ref->shiftLines[k].readPos) << r.rate << " line " << k;
            EXPECT_EQ (lanes->shiftLines[k].writeIdx, ref->shiftLines[k].writeIdx) << r.rate << " line " << k;
        }
        // The run did pass the fade: the doubled-speed reader met its write head.
        if (r.depth == 0.0)
        {
            EXPECT_GT (crossings, 0) << r.rate;
        }
        EXPECT_TRUE (std::isfinite (last.left) && std::isfinite (last.right)) << r.rate;
    }
}
