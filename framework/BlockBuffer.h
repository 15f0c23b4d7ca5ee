#pragma once
// The latency-matched dry path: delays the unprocessed input by the latency
// the chain reports, so bypass and its crossfade stay time-aligned.
//
// It is an exact delay line over any sequence of block sizes: every call emits
// the `held` samples of delay first, then the input, and leaves `keep` samples
// of delay for the next call. Hosts send 0-sample blocks to flush parameters
// and blocks shorter than the delay; neither may drop or repeat a sample.
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

namespace stillwater
{
class BlockBuffer
{
public:
    static constexpr int kMaxBlock = 1048576;
    static constexpr int kMaxDelay = 1024;
    // Recent input per channel; twice the largest delay, so a piece of up to
    // kMaxDelay new samples never overwrites one still to be emitted.
    static constexpr int kHistory = 2 * kMaxDelay;

    BlockBuffer();

    // Zero history and a delay of `latency` samples (clamped to 0..kMaxDelay).
    void Reset (int latency) noexcept;
    // Delays channels 0..numChannels-1 (at most 2) of `buffer` in place by
    // `held` samples, then sets `held` to `keep` (clamped to 0..kMaxDelay).
    // Any block length works; `buffer` may be `dry`.
    void Process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int keep) noexcept;

    juce::AudioBuffer<float> dry;     // the caller's copy of the block's input
    juce::AudioBuffer<float> history; // ring of the latest kHistory input samples
    int held = 0;                     // delay of the next call, in samples

private:
    std::array<int, 2> writePosition {};
};
} // namespace stillwater
