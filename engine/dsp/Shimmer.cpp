#include "engine/dsp/Shimmer.h"

#include <cmath>

#include "engine/dsp/LineQuad.h"
#include "engine/dsp/ModulatorPair.h"

namespace
{
constexpr float kLineMs[ReverbShimmer::kNumLines] = { 101.25f, 146.25f, 99.75f, 75.25f, 254.25f, 189.0f,
                                                      117.5f,  157.5f,  280.0f, 270.0f, 650.0f,  670.0f };
// Voice readers 0-7 fade where they cross their write head; the echo lines never cross it.
constexpr float kFadeMs[8] = { 2.3f, 2.3f, 3.1f, 3.1f, 4.3f, 4.3f, 1.2f, 1.2f };

float Lerp3 (float s, float mid, float top)
{
    return s < 0.5f ? 2.0f * s * mid : mid + (2.0f * s - 1.0f) * (top - mid);
}
} // namespace

ReverbShimmer::ReverbShimmer (uint64_t rate)
{
    lowShelf.SetSection (0, biquad::LowShelf (rate, 100.0f, 0.7079457843841379, 1.6));
    highShelf.SetSection (0, biquad::HighShelf (rate, 7000.0f, 0.5011872336272722, 1.6));
    for (int i = 0; i < kNumLines; ++i)
    {
        const bool fade = i < 8;
        const float width = fade ? kFadeMs[i] * (float) rate * 0.001f : 0.0f;
        auto& line = shiftLines[(size_t) i];
        line = stillwater::EnsDelayLine (stillwater::EnsDelayLine::SamplesFor (kLineMs[i], rate), fade, width);
    }
    for (size_t q = 0; q < quads.size(); ++q)
    {
        auto* L = &shiftLines[4 * q];
        quads[q].From (L[0], L[1], L[2], L[3]);
    }
    mods[0] = stillwater::EnsModulator (0.001, 0.21, 0.001, 0.2, rate, 0.0, 0.5);
    mods[1] = stillwater::EnsModulator (0.001, 0.23, 0.0013, 0.24, rate, 0.0, 1.5);
    dcCoef = std::exp (-6.283185307179586 * 32.0 / (double) rate);

    const float apHz[4] = { 3000.0f, 4200.0f, 6400.0f, 2200.0f };
    const double apD[4] = { 1.8, 1.6, 1.4, 1.2 };
    const float lpHz[4] = { 7600.0f, 8500.0f, 9100.0f, 8800.0f };
    const double lpD[4] = { 1.42, 1.44, 1.3, 1.4 };
    for (size_t k = 0; k < 4; ++k)
    {
        allpassPairs[k / 2].SetSection ((int) (k % 2), biquad::Allpass (rate, apHz[k], apD[k]));
        lowpassPairs[k / 2].SetSection ((int) (k % 2), biquad::Lowpass (rate, lpHz[k], lpD[k]));
    }
    const float gateTime = 0.3f * (float) rate;
    gateCoef = gateTime > 0.01f ? std::exp (-0.69314718f / gateTime) : 0.0f;
}

float ReverbShimmer::Gain (float sparkle, float T, bool percMode) noexcept
{
    const float A = percMode ? Lerp3 (sparkle, 0.7f, 1.0f) : Lerp3 (sparkle, 0.9f, 1.3f);
    return A * (1.0f + 0.3f * T);
}

void ReverbShimmer::Clear() noexcept
{
    for (auto& line : shiftLines)
        if (line.size > 0)
            line.Clear();
    lowShelf.ClearState();
    highShelf.ClearState();
    dcState[0] = dcState[1] = 0.0;
    for (auto& f : allpassPairs)
        f.ClearState();
    for (auto& f : lowpassPairs)
        f.ClearState();
    for (auto& v : echoFeedback)
        v = 0.0f;
    for (auto& v : voiceFeedback)
        v = 0.0f;
}

template <int First, bool Fade>
inline __attribute__ ((always_inline)) __m128 ReverbShimmer::ReadQuad (__m128d s01, __m128d s23) noexcept
{
    auto* L = &shiftLines[(size_t) First];
    return stillwater::MoveAndReadQuad<Fade> (L[0], L[1], L[2], L[3], quads[(size_t) First / 4], s01, s23);
}

reverb_frame_t ReverbShimmer::Process (const reverb_frame_t& lastOutIn, const reverb_frame_t& yIn, float s, float T, float G) noexcept
{
    // Copies: the lines' sample stores could otherwise alias them and force reloads.
    const reverb_frame_t lastOut = lastOutIn, y = yIn;
    // Read speeds stay in double so that the read heads never drift against the writes.
    const __m128d ab = stillwater::StepModulatorPair (mods[0], mods[1]);
    const double ra = _mm_cvtsd_f64 (ab);
    const double rb = _mm_cvtsd_f64 (_mm_unpackhi_pd (ab, ab));
    // Every line reads before it is written, and no line reads another's buffer:
    // all reads of a stage may come before its writes.
    auto& L = shiftLines;

    // Echo stage (lines 8-11, no crossing fade): each side later takes the echoes
    // of the other side's output.
    const __m128 e = ReadQuad<8, false> (ab, _mm_shuffle_pd (ab, ab, 1));
    stillwater::WriteLine (L[8], lastOut.left + 0.1f * echoFeedback[2]);
    stillwater::WriteLine (L[9], lastOut.right + 0.1f * echoFeedback[3]);
    stillwater::WriteLine (L[10], lastOut.left + 0.13f * echoFeedback[0]);
    stillwater::WriteLine (L[11], lastOut.right + 0.13f * echoFeedback[1]);
    const float g1 = 0.15f + 0.03f * s;
    const float g2 = g1 * (1.0f - T);
    // (g1 e8, g1 e9, g2 e10, g2 e11)
    _mm_storeu_ps (echoFeedback, _mm_mul_ps (_mm_setr_ps (g1, g1, g2, g2), e));

    const float target = std::fabs (y.left) + std::fabs (y.right) > 0.025f ? 0.8f : 0.2f;
    gate = target + gateCoef * (gate - target);

    const float zl0 = 0.8f * gate * y.left + 0.2f * (echoFeedback[1] + echoFeedback[3]);
    const float zr0 = 0.8f * gate * y.right + 0.2f * (echoFeedback[0] + echoFeedback[2]);
    const __m128 z = highShelf.Step (lowShelf.Step (_mm_setr_ps (zl0, zr0, 0.0f, 0.0f)));
    const float zl = _mm_cvtss_f32 (z);
    const float zr = _mm_cvtss_f32 (_mm_shuffle_ps (z, z, _MM_SHUFFLE (1, 1, 1, 1)));

    // Voice stage: pair k = lines 2k, 2k+1, fed back from pair k-1 (pair 0 from pair 3).
    // Speeds 2 ra, 2 rb and the two blends (ra / 4 + 3 rb / 4, 3 ra / 4 + rb / 4).
    const __m128d twice = _mm_add_pd (ab, ab);
    const __m128d blend = _mm_add_pd (_mm_mul_pd (_mm_setr_pd (0.25, 0.75), _mm_set1_pd (ra)),
                                      _mm_mul_pd (_mm_setr_pd (0.75, 0.25), _mm_set1_pd (rb)));
    // Lines 0-3: 2 ra, blend 1, blend 2, 2 rb; lines 4-7: blend 1, 2 ra, 2 rb, blend 2.
    const __m128 o0 = ReadQuad<0, true> (_mm_unpacklo_pd (twice, blend), _mm_unpackhi_pd (blend, twice));
    const __m128 o1 = ReadQuad<4, true> (_mm_shuffle_pd (blend, twice, 0), _mm_shuffle_pd (twice, blend, 3));
    const float fs = -0.13f * s;
    const float* vf = voiceFeedback;
    stillwater::WriteLine (L[0], zl + fs * vf[6]);
    stillwater::WriteLine (L[1], zr + fs * vf[7]);
    stillwater::WriteLine (L[2], fs * vf[0] - zl);
    stillwater::WriteLine (L[3], fs * vf[1] - zr);
    stillwater::WriteLine (L[4], zl + fs * vf[2]);
    stillwater::WriteLine (L[5], zr + fs * vf[3]);
    stillwater::WriteLine (L[6], zl + fs * vf[4]);
    stillwater::WriteLine (L[7], zr + fs * vf[5]);

    // Each pair (a, b) mixes to (a + c (b - a), b + c (a - b)), c 0.3 for pairs 0 and 2,
    // 0.2 for 1 and 3; pairs 0, 1 and 2, 3 run their filters side by side in one register.
    const __m128 c = _mm_setr_ps (0.3f, 0.3f, 0.2f, 0.2f);
    const __m128 m0 = _mm_add_ps (o0, _mm_mul_ps (c, _mm_sub_ps (_mm_shuffle_ps (o0, o0, _MM_SHUFFLE (2, 3, 0, 1)), o0)));
    const __m128 m1 = _mm_add_ps (o1, _mm_mul_ps (c, _mm_sub_ps (_mm_shuffle_ps (o1, o1, _MM_SHUFFLE (2, 3, 0, 1)), o1)));
    const __m128 v0 = allpassPairs[0].Step (lowpassPairs[0].Step (m0));
    const __m128 v1 = allpassPairs[1].Step (lowpassPairs[1].Step (m1));
    _mm_storeu_ps (voiceFeedback, v0);
    _mm_storeu_ps (voiceFeedback + 4, v1);

    // (left, right) sums in pair order, from 0 as before.
    __m128 sum = _mm_add_ps (_mm_setzero_ps(), v0);
    sum = _mm_add_ps (sum, _mm_movehl_ps (v0, v0));
    sum = _mm_add_ps (sum, v1);
    sum = _mm_add_ps (sum, _mm_movehl_ps (v1, v1));

    const __m128d S = _mm_cvtps_pd (sum);
    __m128d dc = _mm_loadu_pd (dcState);
    dc = _mm_add_pd (S, _mm_mul_pd (_mm_set1_pd (dcCoef), _mm_sub_pd (dc, S)));
    _mm_storeu_pd (dcState, dc);
    const __m128 out = _mm_cvtpd_ps (_mm_mul_pd (_mm_set1_pd ((double) G), _mm_sub_pd (S, dc)));
    return { _mm_cvtss_f32 (out), _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1))) };
}
