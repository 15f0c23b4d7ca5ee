#pragma once
// The latency-matched dry path: delays the unprocessed input by the latency
// the chain reports, so bypass and its crossfade stay time-aligned.
#include <juce_audio_basics/juce_audio_basics.h>

namespace stillwater
{
class BlockBuffer
{
public:
    static constexpr int kMaxBlock = 1048576;
    static constexpr int kMaxDelay = 1024;

    BlockBuffer();

    void Reset (int latency) noexcept;
    void Process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int keep) noexcept;

    juce::AudioBuffer<float> dry;
    juce::AudioBuffer<float> carry;
    juce::AudioBuffer<float> scratch;
    int held = 0;
};
} // namespace stillwater
