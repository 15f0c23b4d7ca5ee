#include "engine/dsp/Shimmer.h"

#include <cmath>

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
    lowShelf.coefs = biquad::LowShelf (rate, 100.0f, 0.7079457843841379, 1.6);
    highShelf.coefs = biquad::HighShelf (rate, 7000.0f, 0.5011872336272722, 1.6);
    for (int i = 0; i < kNumLines; ++i)
    {
        const bool fade = i < 8;
        const float width = fade ? kFadeMs[i] * (float) rate * 0.001f : 0.0f;
        shiftLines[(size_t) i] = stillwater::EnsDelayLine (stillwater::EnsDelayLine::SamplesFor (kLineMs[i], rate), fade, width);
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

reverb_frame_t ReverbShimmer::Process (const reverb_frame_t& lastOut, const reverb_frame_t& y, float s, float T, float G) noexcept
{
    // Read speeds stay in double so that the read heads never drift against the writes.
    const double ra = mods[0].Step();
    const double rb = mods[1].Step();
    auto step = [this] (int line, double speed, float x) {
        auto& l = shiftLines[(size_t) line];
        l.MoveRead (speed);
        return l.Process (x);
    };
    // The echo lines are built without the crossing fade.
    auto echo = [this] (int line, double speed, float x) {
        auto& l = shiftLines[(size_t) line];
        l.MoveRead (speed);
        return l.ProcessUnfaded (x);
    };

    // Echo stage: each side later takes the echoes of the other side's output.
    const float e8 = echo (8, ra, lastOut.left + 0.1f * echoFeedback[2]);
    const float e9 = echo (9, rb, lastOut.right + 0.1f * echoFeedback[3]);
    const float e10 = echo (10, rb, lastOut.left + 0.13f * echoFeedback[0]);
    const float e11 = echo (11, ra, lastOut.right + 0.13f * echoFeedback[1]);
    const float g1 = 0.15f + 0.03f * s;
    const float g2 = g1 * (1.0f - T);
    echoFeedback[0] = g1 * e8;
    echoFeedback[1] = g1 * e9;
    echoFeedback[2] = g2 * e10;
    echoFeedback[3] = g2 * e11;

    const float target = std::fabs (y.left) + std::fabs (y.right) > 0.025f ? 0.8f : 0.2f;
    gate = target + gateCoef * (gate - target);

    float zl = 0.8f * gate * y.left + 0.2f * (g1 * e9 + g2 * e11);
    float zr = 0.8f * gate * y.right + 0.2f * (g1 * e8 + g2 * e10);
    lowShelf.Process (zl, zr);
    highShelf.Process (zl, zr);

    // Voice stage: pair k = lines 2k, 2k+1, fed back from pair k-1 (pair 0 from pair 3).
    const float fs = -0.13f * s;
    const float* vf = voiceFeedback;
    float o[8];
    o[0] = step (0, 2.0 * ra, zl + fs * vf[6]);
    o[1] = step (1, 0.25 * ra + 0.75 * rb, zr + fs * vf[7]);
    o[2] = step (2, 0.75 * ra + 0.25 * rb, fs * vf[0] - zl);
    o[3] = step (3, 2.0 * rb, fs * vf[1] - zr);
    o[4] = step (4, 0.25 * ra + 0.75 * rb, zl + fs * vf[2]);
    o[5] = step (5, 2.0 * ra, zr + fs * vf[3]);
    o[6] = step (6, 2.0 * rb, zl + fs * vf[4]);
    o[7] = step (7, 0.75 * ra + 0.25 * rb, zr + fs * vf[5]);

    // Pairs 0, 1 and 2, 3 run their filters side by side in one register.
    alignas (16) float mixed[8];
    for (size_t k = 0; k < 4; ++k)
    {
        const float c = (k % 2 == 0) ? 0.3f : 0.2f;
        const float a = o[2 * k], b = o[2 * k + 1];
        mixed[2 * k] = a + c * (b - a);
        mixed[2 * k + 1] = b + c * (a - b);
    }
    for (size_t q = 0; q < 2; ++q)
        _mm_storeu_ps (voiceFeedback + 4 * q, allpassPairs[q].Step (lowpassPairs[q].Step (_mm_load_ps (mixed + 4 * q))));

    float sumL = 0.0f, sumR = 0.0f;
    for (size_t k = 0; k < 4; ++k)
    {
        sumL += voiceFeedback[2 * k];
        sumR += voiceFeedback[2 * k + 1];
    }

    const double S[2] = { (double) sumL, (double) sumR };
    double out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        dcState[ch] = S[ch] + dcCoef * (dcState[ch] - S[ch]);
        out[ch] = S[ch] - dcState[ch];
    }
    return { (float) (G * out[0]), (float) (G * out[1]) };
}
