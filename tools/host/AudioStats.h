#pragma once
// Measurements of a rendered output: level, silence, finiteness and where the
// first non-zero sample lies (for latency checks with an impulse).
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace filigree::host
{
// Below this peak (-120 dBFS) an output counts as silent.
inline constexpr double kSilenceThreshold = 1.0e-6;

struct channel_stats_t
{
    double peak = 0.0;     // largest finite magnitude
    double rms = 0.0;      // over the finite samples
    int64_t firstNonZero = -1;
    int64_t nonFinite = 0; // NaN or infinite samples
};

struct audio_stats_t
{
    std::vector<channel_stats_t> channels;
    double peak = 0.0;
    double rms = 0.0;
    int64_t firstNonZero = -1; // earliest over all channels, -1 when all zero
    int64_t nonFinite = 0;
    bool silent = true;
};

// Measures the first `channels` channels of `audio`.
audio_stats_t MeasureAudio (const juce::AudioBuffer<float>& audio, int channels);

// Largest |output[n] - input[n - delay]| over the output's first `channels`
// channels; an output channel beyond the input's count compares with the
// input's last channel (mono to stereo). Input outside its range counts as 0.
double PeakDifference (const juce::AudioBuffer<float>& output, int channels,
                       const juce::AudioBuffer<float>& input, int inputChannels, int64_t delay);
} // namespace filigree::host
