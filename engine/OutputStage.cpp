/*
 * Converts the level control to a linear gain and applies a gain ramp across a buffer.
 */
#include "engine/OutputStage.h"

#include <cmath>

namespace filigree
{
float LevelTargetGain (float level) noexcept
{
    // Negative levels reach -24 dB at -100, and positive ones reach +6 dB at 100. For example, -50
    // gives -12 dB, which is a gain of about 0.251.
    const float dB = level < 0.0f ? level * 24.0f / 100.0f : level * 6.0f / 100.0f;
    // A gain of exactly 1 here lets ApplyLevelRamp skip its unity case.
    if (std::abs (dB) <= 1e-5f)
        return 1.0f;
    return dB > -90.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

void ApplyLevelRamp (juce::AudioBuffer<float>& buffer, float from, float to) noexcept
{
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1 || n < 1 || buffer.hasBeenCleared())
        return;
    if (from == 1.0f && to == 1.0f)
        return;
    // The last sample gets from + (n - 1) * step, one step short of `to`.
    const float step = (to - from) / (float) n;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float g = from;
        float* d = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            d[i] *= g;
            g += step;
        }
    }
}
} // namespace filigree
