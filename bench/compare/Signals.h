#pragma once
// The one input every line is timed on: stereo, 48 kHz, alternating two
// seconds of seeded white noise and a two-second logarithmic sweep (never
// silence alone, which would hide the cost of decaying tails).
#include <juce_audio_basics/juce_audio_basics.h>

namespace filigree::bench
{
juce::AudioBuffer<float> MakeBenchInput (double sampleRate, double seconds, uint32_t seed);
} // namespace filigree::bench
