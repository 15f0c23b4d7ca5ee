#pragma once
// Test signals generated in the host: deterministic for a given seed, so a
// render can be repeated sample for sample.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <string>

namespace filigree::host
{
enum class SignalKind
{
    sine,
    noise,
    impulse,
    sweep,
};

struct signal_spec_t
{
    SignalKind kind = SignalKind::sine;
    double seconds = 1.0;
    double frequency = 440.0; // sine only
    double amplitude = 0.5;
    uint32_t seed = 1;        // noise only; each channel gets its own stream
    int64_t impulseAt = 0;    // impulse only: the frame holding the single non-zero sample
};

bool ParseSignalKind (const std::string& text, SignalKind& kind);
const char* SignalName (SignalKind kind);

// The number of frames a signal of `seconds` has at `sampleRate` (at least 0).
int64_t SignalFrames (double seconds, double sampleRate);

juce::AudioBuffer<float> MakeSignal (const signal_spec_t& spec, double sampleRate, int channels);
} // namespace filigree::host
