#pragma once
// The output end of a block: level ramp and the bypass fade curve.
#include <juce_audio_basics/juce_audio_basics.h>

namespace filigree
{
// "level" -100..100 to a linear gain: -24 dB .. 0 .. +6 dB.
float LevelTargetGain (float level) noexcept;

// Multiplies every channel by a gain moving linearly from `from` towards `to`
// (the last sample one step short of `to`). Leaves clear buffers alone.
void ApplyLevelRamp (juce::AudioBuffer<float>& buffer, float from, float to) noexcept;

// The bypass fade: S(t) = 2t^2 up to t = 0.5, 1 - 2(1 - t)^2 above, t = i / n.
inline float FadeCurve (int i, int n) noexcept
{
    const float t = (float) i / (float) n;
    return t <= 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}
} // namespace filigree
