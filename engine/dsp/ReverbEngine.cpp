/*
 * Runs the reverb's per-frame signal path and keeps its derived settings current. The constructor
 * designs the fixed filters, prepares three juce::Reverb rooms at scaled rates and sizes the
 * vibrato and pre-delay lines. SetControls refreshes the room parameters and the control law only
 * when their inputs change, then stores the frame's controls. ProcessSettledFrame reads those
 * stored controls and runs the path: vibrato and send ducking, the tone band, a shimmer fed by the
 * previous output, and pre-delay. It then runs the room input stage, the plate or the percussion
 * room, a feedback blend into lastOut and a ducked output. A non-finite result clears all history.
 */
#include "engine/dsp/ReverbEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/ModulatorPair.h"

namespace
{
// The frequencies take geometric steps between 320, 600, 1600 and 2300 Hz, in four, seven and four
// steps. Set i sits at tone position i / 15 in UpdateTone.
constexpr float kToneHz[ReverbEngine::kToneSets] = { 320.0f,     374.4556f,  438.1781f,  512.7444f, 600.0f,   690.2462f,
                                                     794.0659f,  913.5015f,  1050.9015f, 1208.9679f, 1390.8083f, 1600.0f,
                                                     1751.951f,  1918.3328f, 2100.5156f, 2300.0f };
constexpr double kToneD[ReverbEngine::kToneSets] = { 0.4, 0.4, 0.4, 0.4, 0.4, 0.48, 0.54, 0.52,
                                                     0.5, 0.36, 0.28, 0.2, 0.2, 0.2, 0.18, 0.16 };
// This is 10^(-24/40), the same pow(10, dB / 40) form that the constructor passes to HighShelf.
constexpr double kMinus24dB = 0.251188643150958;

// juce::Reverb rounds its comb and all-pass states to multiples of about 7.5e-9
// (its anti-denormal add and subtract of 0.1), so a tail fed at unit scale sticks
// in a limit cycle near -110 dB and never reaches silence. The rooms are linear:
// running them 2^20 times louder and scaling back (both exact) leaves the sound
// as it is and pushes that floor below -200 dB.
constexpr float kRoomScale = 1048576.0f;
constexpr float kRoomUnscale = 1.0f / 1048576.0f;

float Clamp01 (float x) noexcept
{
    // NaN becomes 0.
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Gain of the extra 4 kHz shelf in dB, for rates above 48 kHz.
float HiRateShelfDb (uint64_t rate)
{
    // The pieces join at each break. 96 kHz gives -5.5 dB, 192 kHz gives -12.5 dB, 288 kHz gives
    // -13 dB, and 384 kHz or more gives -13.5 dB.
    const float r = std::min ((float) rate / 384000.0f, 1.0f);
    if (r <= 0.25f)
        return -22.0f * r;
    if (r <= 0.5f)
        return 7.0f * (2.0f - 4.0f * r) - 12.5f;
    if (r <= 0.75f)
        return 0.5f * (3.0f - 4.0f * r) - 13.0f;
    return 0.5f * (4.0f - 4.0f * r) - 13.5f;
}

float RoomGainFor (uint64_t rate)
{
    if (rate <= 48000)
        return 1.0f;
    const float r = std::min ((float) rate / 384000.0f, 1.0f);
    // Both pieces give 1.3 at r = 0.5. 96 kHz gives 1.15, and 384 kHz or more gives 1.4.
    return r < 0.5f ? 1.0f + 0.3f * 2.0f * r : 1.4f - 0.1f * (2.0f - 2.0f * r);
}

// With dry level 0 and wet level 1, the room returns only its reverberation, at full width.
void SetRoom (juce::Reverb& room, float size, float damping) noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = size;
    p.damping = damping;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = 1.0f;
    p.freezeMode = 0.0f;
    room.setParameters (p);
}

// juce::Reverb sizes its lines as (int) rate * tuning / 44,100 and wraps them
// with a modulo; its shortest tuning is 225 samples, so below this rate a line
// would be empty.
constexpr double kMinRoomRate = 196.0;

void PrepareRoom (juce::Reverb& room, float scaledRate, float size, float damping)
{
    room.setSampleRate (std::max ((double) scaledRate, kMinRoomRate));
    SetRoom (room, size, damping);
}

stillwater::EnsDelayLine PlainLine (uint32_t n)
{
    return stillwater::EnsDelayLine (n, false, 0.0f);
}
} // namespace

float EnvFollower::Coef (float rate, float ms) noexcept
{
    const float n = rate * ms * 0.001f;
    // exp(-ln 2 / n) raised to the n-th power is 1/2, with n the time in samples. At 48 kHz, 6 ms
    // gives n = 288 and about 0.9976. Below 0.01 samples the coefficient is 0.
    return n > 0.01f ? std::exp (-0.69314718f / n) : 0.0f;
}

void ReverbEngine::DesignHighpass (MonoBiquad& filter, uint64_t rate, float f)
{
    // The history is cleared so the new coefficients start from silence.
    if (rate > 200000)
        f = std::max (f, 40.0f);
    filter.coefs = biquad::Highpass (rate, f, 0.54);
    filter.ClearState();
}

ReverbEngine::ReverbEngine (uint64_t r)
    : rate (r), shimmer (r), plate (r)
{
    for (int i = 0; i < kToneSets; ++i)
        toneSets[(size_t) i] = biquad::Bandpass (rate, kToneHz[i], kToneD[i]);

    // At 48 kHz and below the shelf is unity, and ProcessSettledFrame skips it. hiRateLanes must
    // mirror the coefficients, as toneLanes does in UpdateTone.
    if (rate > 48000)
        hiRateShelf.coefs = biquad::HighShelf (rate, 4000.0f, std::pow (10.0, HiRateShelfDb (rate) / 40.0), 1.4);
    else
        hiRateShelf.coefs = BiquadCoefs::Unity();
    hiRateLanes.From (hiRateShelf.coefs);
    roomGain = RoomGainFor (rate);

    percShelf.coefs = biquad::HighShelf (rate, 600.0f, kMinus24dB, 0.76);
    DesignHighpass (percHighpass, rate, 160.0f);
    plateShelf.coefs = biquad::HighShelf (rate, 2000.0f, kMinus24dB, 0.76);
    DesignHighpass (plateHighpass, rate, 100.0f);
    roomAllpasses.SetSection (0, biquad::Allpass (rate, 11000.0f, 0.8));
    roomAllpasses.SetSection (1, biquad::Allpass (rate, 14000.0f, 0.6));
    roomLowShelf.SetSection (0, biquad::LowShelf (rate, 80.0f, 0.6130557921498208, 12.0));

    const float rateF = (float) rate;
    // The rooms get 0.93, 0.93 × 0.97 and 0.99 of the engine's rate, so their lines come out
    // shorter than nominal and differ between left and right.
    const float leftRate = rateF * 0.93f;
    PrepareRoom (roomLeft, leftRate, 0.88f, 0.4375f);
    PrepareRoom (roomRight, leftRate * 0.97f, 0.881f, 0.4275f);
    PrepareRoom (percRoom, rateF * 0.99f, 0.45f, 0.55f);

    // The input ducker's coefficients come from 6 ms and 55 ms, and the output ducker's from 200
    // ms and 500 ms.
    inputDucker = { rateF, 0.0f, EnvFollower::Coef (rateF, 6.0f), EnvFollower::Coef (rateF, 55.0f), 0.5f };
    outputDucker = { rateF, 0.0f, EnvFollower::Coef (rateF, 200.0f), EnvFollower::Coef (rateF, 500.0f), 0.9f };

    using Line = stillwater::EnsDelayLine;
    preDelayLines[0] = PlainLine (Line::SamplesFor (73.26733f, rate));
    preDelayLines[1] = PlainLine (Line::SamplesFor (74.74f, rate));
    const uint32_t modN = Line::SamplesFor (13.0f, rate);
    inputModLines[0] = PlainLine (modN);
    inputModLines[1] = PlainLine (modN);
    inputQuad.From (inputModLines[0], inputModLines[1], preDelayLines[0], preDelayLines[1]);
    inputModLfo = stillwater::EnsModulator (0.0004, 0.291, 0.01, 2.8, rate, 0.0, 0.5);
    preDelayLfo = stillwater::EnsModulator (0.004, 0.61, 0.002, 2.04, rate, 0.0, 0.5);
}

void ReverbEngine::Clear() noexcept
{
    // Clear keeps the coefficients, the modulator phases, the cached settings, the tail counters
    // and the ducker envelopes.
    roomLeft.reset();
    roomRight.reset();
    percRoom.reset();
    plate.Clear();
    shimmer.Clear();
    for (auto* lines : { &preDelayLines, &inputModLines })
        for (auto& line : *lines)
            if (line.size > 0)
                line.Clear();
    lastOut[0] = lastOut[1] = 0.0f;
    for (auto* f : { &toneFilter, &hiRateShelf })
        f->ClearState();
    roomAllpasses.ClearState();
    roomLowShelf.ClearState();
    for (auto* f : { &percShelf, &percHighpass, &plateShelf, &plateHighpass })
        f->ClearState();
}

void ReverbEngine::RecoverFromNonFinite() noexcept
{
    Clear();
    inputDucker.env = 0.0f;
    outputDucker.env = 0.0f;
}

float ReverbEngine::TonePosition (float tone, float T) noexcept
{
    // Tone 0 gives position 0 and tone 1 gives 1, with both halves meeting at p0 for tone 0.5. p0
    // is 0.275 at T = 0 and 0.675 at T = 1.
    const float p0 = 0.25f + 0.5f * (0.7f * T + (0.1f + 0.2f * T) * tone);
    return tone < 0.5f ? 2.0f * tone * p0 : 1.0f - (1.0f - p0) * (2.0f - 2.0f * tone);
}

void ReverbEngine::UpdateTone (float p) noexcept
{
    // Interpolates between the precomputed sets instead of designing per frame.
    const float x = 15.0f * Clamp01 (p);
    // For example, p = 0.5 gives i = 7 and f = 0.5, an even blend of the 913.5 Hz and 1050.9 Hz
    // sets. p = 1 gives i = 15, the last set, which is taken as it is.
    const int i = std::min ((int) x, kToneSets - 1);
    const float f = x - (float) i;
    const auto& a = toneSets[(size_t) i];
    auto& c = toneFilter.coefs;
    if (f < 1.1920929e-6f || i == kToneSets - 1)
    {
        c.b1 = a.b1, c.b2 = a.b2, c.na1 = a.na1, c.na2 = a.na2, c.a0 = a.a0, c.b0 = a.b0;
    }
    else
    {
        const auto& b = toneSets[(size_t) i + 1];
        const float g = 1.0f - f;
        c.b1 = g * a.b1 + f * b.b1;
        c.b2 = g * a.b2 + f * b.b2;
        c.na1 = g * a.na1 + f * b.na1;
        c.na2 = g * a.na2 + f * b.na2;
        c.a0 = g * a.a0 + f * b.a0;
        c.b0 = g * a.b0 + f * b.b0;
    }
    // tonePos records p so that later frames redesign only when the position moves.
    c.invA0 = 1.0f / c.a0;
    toneLanes.From (c);
    tonePos = p;
}

void ReverbEngine::RefreshParameters (float T, bool percMode) noexcept
{
    float a, b;
    if (percMode)
    {
        // Percussion size runs from 0.552 at T = 0 down to 0.096 at T = 1, and damping from 0.384
        // up to 0.546.
        a = 0.6f * (0.92f - 0.76f * T);
        b = Clamp01 (1.2f * (0.32f + 0.135f * T));
    }
    else
    {
        // Room size through (0, 0.96), (0.25, 0.92), (0.5, 0.88), (0.75, 0.56), (1, 0.16).
        static constexpr float kSize[5] = { 0.96f, 0.92f, 0.88f, 0.56f, 0.16f };
        const float x = 4.0f * Clamp01 (T);
        const int i = std::min ((int) x, 3);
        // For example, T = 0.6 gives x = 2.4, i = 2 and size 0.88 + 0.4 × (0.56 - 0.88) = 0.752. T
        // = 1 gives i = 3 with fraction 1, which is 0.16.
        a = kSize[i] + (x - (float) i) * (kSize[i + 1] - kSize[i]);
        b = T < 0.5f ? 0.32f + 0.1075f * (2.0f * T) : 0.455f - 0.0275f * (2.0f - 2.0f * T);
    }
    // The percussion room size is 0.495 at T = 0, 0.45 at T = 0.5 and 0.225 at T = 1. It is set in
    // both modes.
    const float c = T < 0.5f ? 0.495f - 0.045f * (2.0f * T) : 0.225f + 0.225f * (2.0f - 2.0f * T);

    SetRoom (roomLeft, a, b + 0.01f);
    SetRoom (roomRight, a + 0.001f, b);
    SetRoom (percRoom, c, 0.55f);
    plate.SetTargetsForSize (T);
    cachedSize = T;

    // A mode switch clears the shimmer and the path that goes idle: the plate when entering
    // percussion mode, the percussion room when leaving it. No stale tail plays when that path
    // resumes.
    if (percMode && ! cachedPercMode)
    {
        plate.Clear();
        shimmer.Clear();
    }
    else if (! percMode && cachedPercMode)
    {
        percRoom.reset();
        shimmer.Clear();
    }
    cachedPercMode = percMode;
}

void ReverbEngine::RefreshControlLaw (float T, float h, float tone, float sparkle, float k, bool percMode) noexcept
{
    law.T = T;
    law.h = h;
    law.tone = tone;
    law.sparkle = sparkle;
    law.k = k;
    law.percMode = percMode;
    law.tonePosition = TonePosition (tone, T);
    law.shimmerGain = Shimmer::Gain (sparkle, T, percMode);
    law.depth = 0.7f + 0.3f * h;
    law.roomCross = Clamp01 (h - 0.7f);
    // For example, h = 0.5 gives depth 0.85, no room cross-feed and both pre-delay gains 1.
    law.preDelayLow = h <= 0.5f;
    law.preDelayDry = 2.0f * h;
    law.preDelayWet = 2.0f - 2.0f * h;
    const float u = Clamp01 ((T - 0.9f) / 0.1f);
    law.outCross = percMode ? 0.0f : 0.8f * u;
    // outCross is 0 below T = 0.9 and 0.8 at T = 1, and always 0 in percussion mode. level falls
    // linearly to 0 over the last 2.5 % of T, so at T = 1 in normal mode only pd reaches the
    // output. T = 0 with h = 0.5 gives level 0.98.
    law.level = (1.0f + 0.4f * T) * (0.84f + 0.28f * h) * Clamp01 (40.0f * (1.0f - T));
    law.feedbackMix = 0.8f * h;
    law.duckScale = 2.0f * k;
}

reverb_frame_t ReverbEngine::ProcessInputStage (const reverb_frame_t& x) noexcept
{
    // (al, ar, bl, br), then (al + bl, ar + br).
    const __m128 xx = _mm_setr_ps (x.left, x.right, x.left, x.right);
    const __m128 ab = roomAllpasses.Step (xx);
    // Adding the high half onto the low half leaves a + b in lanes 0-1. Only those lanes are used
    // afterwards.
    const __m128 sum = _mm_add_ps (ab, _mm_movehl_ps (ab, ab));
    // Each room input is 0.7 of the dry side plus 0.15 of each all-pass, before scaling.
    const __m128 m = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.7f), xx), _mm_mul_ps (_mm_set1_ps (0.15f), sum)),
                                 _mm_set1_ps (kRoomScale));
    float ml = _mm_cvtss_f32 (m);
    float mr = _mm_cvtss_f32 (_mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 1, 1, 1)));
    roomLeft.processMono (&ml, 1);
    roomRight.processMono (&mr, 1);
    // (l, r) shelved, then each side takes a tenth of its difference to the other.
    const __m128 q = roomLowShelf.Step (_mm_setr_ps (ml * kRoomUnscale, mr * kRoomUnscale, 0.0f, 0.0f));
    const __m128 o = _mm_add_ps (q, _mm_mul_ps (_mm_set1_ps (0.1f), _mm_sub_ps (_mm_shuffle_ps (q, q, _MM_SHUFFLE (2, 3, 0, 1)), q)));
    return { _mm_cvtss_f32 (o), _mm_cvtss_f32 (_mm_shuffle_ps (o, o, _MM_SHUFFLE (1, 1, 1, 1))) };
}

reverb_frame_t ReverbEngine::ProcessFrame (const reverb_frame_t& in, bool percMode, reverb_frame_t sendDry, float sparkle,
                                           float tone, float T, float h, float k) noexcept
{
    SetControls (percMode, sparkle, tone, T, h, k);
    // sendDry.left serves as the send gain for both channels.
    return ProcessSettledFrame (in, sendDry.left);
}

void ReverbEngine::SetControls (bool percMode, float sparkle, float tone, float T, float h, float k) noexcept
{
    // Room parameters follow the size only when it moves beyond 1e-5, while the law recomputes on
    // any exact change. ProcessSettledFrame reads only the stored law and frame fields, so this
    // must run first.
    if (std::fabs (T - cachedSize) > 1e-5f || percMode != cachedPercMode)
        RefreshParameters (T, percMode);
    if (T != law.T || h != law.h || tone != law.tone || sparkle != law.sparkle || k != law.k || percMode != law.percMode)
        RefreshControlLaw (T, h, tone, sparkle, k, percMode);
    framePercMode = percMode;
    frameSparkle = sparkle;
    frameSize = T;
}

reverb_frame_t ReverbEngine::ProcessSettledFrame (const reverb_frame_t& in, float send) noexcept
{
    const bool percMode = framePercMode;
    const float sparkle = frameSparkle;
    const float T = frameSize;

    // Input conditioning: vibrato and send ducking in normal mode only. The
    // vibrato and pre-delay lines move and read together (every read comes before
    // its line's write); in percussion mode the vibrato stands still.
    reverb_frame_t x = in;
    float VL, VR;
    if (! percMode)
    {
        // (vibrato speed, pre-delay speed)
        const __m128d r = stillwater::StepModulatorPair (inputModLfo, preDelayLfo);
        auto& im = inputModLines;
        auto& pd = preDelayLines;
        // Each speed is duplicated so that both lines of a pair move together. Lanes 0-1 of the
        // read are the vibrato lines, and lanes 2-3 are the pre-delay lines.
        const __m128 v = stillwater::MoveAndReadQuad<false> (im[0], im[1], pd[0], pd[1], inputQuad, _mm_unpacklo_pd (r, r),
                                                             _mm_unpackhi_pd (r, r));
        const float vl = _mm_cvtss_f32 (v);
        const float vr = _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
        VL = _mm_cvtss_f32 (_mm_movehl_ps (v, v));
        VR = _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3)));
        // The vibrato lines take the raw input after their reads. The pre-delay lines are written
        // further down with the banded send.
        stillwater::WriteLine (im[0], in.left);
        stillwater::WriteLine (im[1], in.right);
        const float e = inputDucker.Step (in);
        send *= 1.0f - 0.6f * Clamp01 (e);
        const float depth = law.depth;
        // depth is the share of the vibrato read that replaces the dry input: 0.7 at h = 0 and 1
        // at h = 1.
        x = { in.left + depth * (vl - in.left), in.right + depth * (vr - in.right) };
    }
    else
    {
        // Percussion mode moves only the pre-delay reads. The input passes unmodulated and the
        // send is not ducked.
        const double pr = preDelayLfo.Step();
        preDelayLines[0].MoveRead (pr);
        preDelayLines[1].MoveRead (pr);
        VL = stillwater::ReadLine (preDelayLines[0]);
        VR = stillwater::ReadLine (preDelayLines[1]);
    }

    // Tone band.
    const float p = law.tonePosition;
    if (std::fabs (p - tonePos) > 1.1920929e-6f)
        UpdateTone (p);
    // The pair stays in one register from the band to the shelf.
    __m128 yv = _mm_setr_ps (send * x.left, send * x.right, 0.0f, 0.0f);
    yv = stillwater::StereoSectionStep (toneFilter, toneLanes, yv);
    if (rate > 48000)
        yv = stillwater::StereoSectionStep (hiRateShelf, hiRateLanes, yv);
    const reverb_frame_t y { _mm_cvtss_f32 (yv), _mm_cvtss_f32 (_mm_shuffle_ps (yv, yv, _MM_SHUFFLE (1, 1, 1, 1))) };

    // Sparkle.
    reverb_frame_t sh { 0.0f, 0.0f };
    const float G = law.shimmerGain;
    // shimmerTail counts consecutive frames whose summed shimmer magnitude is below 2e-7. Once the
    // gain falls away, the shimmer still runs until 2 * rate such frames (two seconds) have
    // passed. Its feedback input is the previous frame's lastOut.
    if (G > 1e-5f || shimmerTail < 2 * rate)
        sh = shimmer.Process ({ lastOut[0], lastOut[1] }, y, sparkle, T, G);
    shimmerTail = std::fabs (sh.left) + std::fabs (sh.right) >= 2e-7f ? 0 : shimmerTail + 1;

    // Pre-delay with a 20 % cross-mix (its reads came first).
    const float ml = y.left + 0.2f * (y.right - y.left);
    const float mr = y.right + 0.2f * (y.left - y.right);
    stillwater::WriteLine (preDelayLines[0], ml);
    stillwater::WriteLine (preDelayLines[1], mr);
    float pdL, pdR;
    // Up to h = 0.5, the direct part grows as 2h under the full delayed read. Above it, the direct
    // part is full and the delayed read falls as 2 - 2h. For example, h = 0.25 gives 0.5 ml + VL
    // and h = 0.75 gives ml + 0.5 VL.
    if (law.preDelayLow)
    {
        pdL = law.preDelayDry * ml + VL;
        pdR = law.preDelayDry * mr + VR;
    }
    else
    {
        pdL = ml + law.preDelayWet * VL;
        pdR = mr + law.preDelayWet * VR;
    }

    // Room input: below shape 0.3 each side takes part of its difference to the other.
    const float w = law.roomCross;
    // w runs from 0 at h = 0.7 or below to 0.3 at h = 1. The shimmer adds straight in.
    const reverb_frame_t roomIn { sh.left + y.left + w * (y.right - y.left), sh.right + y.right + w * (y.left - y.right) };
    const auto q = ProcessInputStage (roomIn);
    const float gl = roomGain * q.left, gr = roomGain * q.right;

    reverb_frame_t X;
    if (! percMode)
    {
        const float t = plateHighpass.Process (plateShelf.Process (gl + gr));
        X = plate.Tick ({ t, t });
    }
    else
    {
        float pl = percHighpass.Process (percShelf.Process (gl + gr)) * kRoomScale;
        float pr2 = pl;
        percRoom.processStereo (&pl, &pr2, 1);
        X = { pl * kRoomUnscale, pr2 * kRoomUnscale };
    }

    // With feedbackMix = 0.8 h, h = 0 keeps the room stage alone. h = 1 gives 0.2 of the room
    // stage plus 0.76 of the plate or percussion room.
    lastOut[0] = gl + law.feedbackMix * (0.95f * X.left - gl);
    lastOut[1] = gr + law.feedbackMix * (0.95f * X.right - gr);
    // Everything the frame fed (rooms, plate, shimmer, pre-delay) shows up here:
    // one non-finite input sample would otherwise ring on in every feedback path.
    if (! std::isfinite (lastOut[0] + lastOut[1]))
    {
        RecoverFromNonFinite();
        return { 0.0f, 0.0f };
    }
    reverbTail = std::fabs (lastOut[0]) + std::fabs (lastOut[1]) >= 5e-5f ? 0 : reverbTail + 1;

    // Output law and ducking by the input level.
    const float c = law.outCross;
    const float level = law.level;
    const float e = outputDucker.Step (in);
    // With duckScale = 2k, k = 0 never ducks. k = 0.5 with envelope 0.5 gives 1 - 0.95 × 0.5 =
    // 0.525, and the gain never drops below 0.05.
    const float duck = 1.0f - 0.95f * Clamp01 (law.duckScale * Clamp01 (e));
    return { duck * (level * lastOut[0] + c * pdL), duck * (level * lastOut[1] + c * pdR) };
}
