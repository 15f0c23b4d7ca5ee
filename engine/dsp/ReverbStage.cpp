/*
 * Runs the reverb stage over a block in place: every fourth frame it glides the smoothed controls
 * toward their targets, turns them into the engine's send, dry gain, size term and duck depth, and
 * hands these to SetControls. Each frame then adds the settled engine's wet output to the dry
 * input scaled by the dry gain.
 */
#include "engine/dsp/ReverbStage.h"

// Four joined linear segments in m, continuous at each joint: m 0 gives (send 0, dry 1, duck 0.3),
// 0.25 gives (0.6, 1, 0.2), 0.5 gives (1, 1, 0.1), 0.75 gives (1.5, 0.6, 0), 1 gives (1.9, 0, 0).
reverb_mix_law_t ReverbMixLaw (float m) noexcept
{
    if (m <= 0.25f)
        return { 0.6f * 4.0f * m, 1.0f, 0.3f - 0.1f * 4.0f * m };
    if (m <= 0.5f)
    {
        const float t = 2.0f - 4.0f * m;
        return { 1.0f - 0.4f * t, 1.0f, 0.1f + 0.1f * t };
    }
    if (m <= 0.75f)
    {
        const float t = 3.0f - 4.0f * m;
        return { 1.5f - 0.5f * t, 0.6f + 0.4f * t, 0.1f * t };
    }
    const float t = 4.0f - 4.0f * m;
    return { 1.9f - 0.4f * t, 0.6f * t, 0.0f };
}

float ReverbSizeTerm (float s) noexcept
{
    return s < 0.5f ? 2.0f * s * -0.25f + 1.0f : 0.75f * (2.0f - 2.0f * s);
}

namespace
{
template <bool Stereo>
void Run (ReverbEngine& engine, float* left, float* right, int numSamples, reverb_controls_t& sm,
          const reverb_controls_t& tg, float c) noexcept
{
    // The smoothed values, and so the laws from them, move only every fourth frame.
    reverb_mix_law_t law {};
    float T = 0.0f, h = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        // Frame 0 of every block always updates, so law, T and h are set before the first frame
        // uses them.
        if ((i & 3) == 0)
        {
            sm.mix += (tg.mix - sm.mix) * c;
            sm.size += (tg.size - sm.size) * c;
            sm.shape += (tg.shape - sm.shape) * c;
            sm.tone += (tg.tone - sm.tone) * c;
            sm.sparkle += (tg.sparkle - sm.sparkle) * c;
            sm.percMode = tg.percMode;
            law = ReverbMixLaw (sm.mix);
            T = ReverbSizeTerm (sm.size);
            h = 1.0f - sm.shape;
            engine.SetControls (sm.percMode, sm.sparkle, sm.tone, T, h, law.duckAmount);
        }
        const reverb_frame_t x { left[i], Stereo ? right[i] : left[i] };
        const auto w = engine.ProcessSettledFrame (x, law.send);
        const float outL = law.dry * x.left + w.left;
        const float outR = law.dry * x.right + w.right;
        if constexpr (Stereo)
        {
            left[i] = outL;
            right[i] = outR;
        }
        else
            left[i] = (outL + outR) * 0.5f;
    }
}
} // namespace

void RunReverbStage (ReverbEngine& engine, float* left, float* right, int numSamples, reverb_controls_t& smoothed,
                     const reverb_controls_t& targets, uint64_t rate) noexcept
{
    // The step is halved at 88 kHz and above, so a doubled rate glides in about the same time.
    const float c = rate < 88000 ? 0.006f : 0.003f;
    if (right != nullptr)
        Run<true> (engine, left, right, numSamples, smoothed, targets, c);
    else
        Run<false> (engine, left, nullptr, numSamples, smoothed, targets, c);
}
