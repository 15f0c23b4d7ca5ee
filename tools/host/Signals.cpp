/*
 * Generates the test signals: MakeSignal sizes the buffer from SignalFrames and fills each channel
 * according to the kind, with every sample depending only on the spec, the sample rate and the
 * channel. Noise comes from an mt19937 seeded per channel and read through NoiseSample, so the
 * output does not depend on the standard library's distributions.
 */
#include "Signals.h"

#include <cmath>
#include <limits>
#include <random>

namespace filigree::host
{
namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Uniform in [-1, 1) from the top 24 bits, the same on every standard library.
float NoiseSample (std::mt19937& engine)
{
    const auto bits = engine() >> 8;
    // bits runs from 0 to 16777215: 0 gives -1, 8388608 gives 0, and the largest gives 1 - 2^-23.
    return (float) ((double) bits / 8388608.0 - 1.0);
}
} // namespace

bool ParseSignalKind (const std::string& text, SignalKind& kind)
{
    for (auto k : { SignalKind::sine, SignalKind::noise, SignalKind::impulse, SignalKind::sweep })
    {
        if (text == SignalName (k))
        {
            kind = k;
            return true;
        }
    }
    return false;
}

const char* SignalName (SignalKind kind)
{
    switch (kind)
    {
        case SignalKind::sine: return "sine";
        case SignalKind::noise: return "noise";
        case SignalKind::impulse: return "impulse";
        case SignalKind::sweep: return "sweep";
    }
    // Reached only for a value outside the enumerators.
    return "sine";
}

int64_t SignalFrames (double seconds, double sampleRate)
{
    const double frames = std::round (seconds * sampleRate);
    // Also refuses NaN; audio buffers are indexed by int.
    if (! (frames > 0.0))
        return 0;
    // 0.00001 s at 44100 Hz rounds to 0 frames, which gives an empty buffer; very long requests
    // are clamped to INT_MAX so the (int) cast in MakeSignal stays valid.
    return (int64_t) std::fmin (frames, (double) std::numeric_limits<int>::max());
}

juce::AudioBuffer<float> MakeSignal (const signal_spec_t& spec, double sampleRate, int channels)
{
    const auto frames = SignalFrames (spec.seconds, sampleRate);
    juce::AudioBuffer<float> buffer (channels, (int) frames);
    buffer.clear();
    const double amp = spec.amplitude;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* out = buffer.getWritePointer (ch);
        switch (spec.kind)
        {
            case SignalKind::sine:
                for (int64_t n = 0; n < frames; ++n)
                    out[n] = (float) (amp * std::sin (kTwoPi * spec.frequency * (double) n / sampleRate));
                break;
            case SignalKind::noise:
            {
                // With seed 1, channel 1 uses seed 7920; the unsigned sum wraps rather than
                // overflowing.
                std::mt19937 engine (spec.seed + 7919u * (uint32_t) ch);
                for (int64_t n = 0; n < frames; ++n)
                    out[n] = (float) amp * NoiseSample (engine);
                break;
            }
            case SignalKind::impulse:
                // A frame outside the signal leaves the buffer all zero.
                if (spec.impulseAt >= 0 && spec.impulseAt < frames)
                    out[spec.impulseAt] = (float) amp;
                break;
            case SignalKind::sweep:
            {
                // Exponential sweep from 20 Hz to 20 kHz, kept below Nyquist.
                const double f0 = 20.0;
                // At 44100 Hz the top frequency is 19845 Hz; from 44445 Hz upward it is 20000 Hz.
                const double f1 = std::fmin (20000.0, 0.45 * sampleRate);
                const double duration = (double) frames / sampleRate;
                const double k = std::log (f1 / f0);
                for (int64_t n = 0; n < frames; ++n)
                {
                    const double t = (double) n / sampleRate;
                    // The phase is the integral of f0 * exp(t * k / duration), so the frequency
                    // starts at f0 and reaches f1 at t = duration.
                    const double phase = kTwoPi * f0 * duration / k * (std::exp (t * k / duration) - 1.0);
                    out[n] = (float) (amp * std::sin (phase));
                }
                break;
            }
        }
    }
    return buffer;
}
} // namespace filigree::host
