/*
 * Generates the shared stereo benchmark input: the buffer alternates two-second segments of seeded
 * white noise and an exponential sweep, segment by segment. The noise comes from a small xorshift
 * generator, so a given seed always yields the same buffer.
 */
#include "Signals.h"

#include <cmath>

namespace filigree::bench
{
juce::AudioBuffer<float> MakeBenchInput (double sampleRate, double seconds, uint32_t seed)
{
    // Any duration rounds to at least one frame.
    const int frames = juce::jmax (1, (int) (seconds * sampleRate));
    juce::AudioBuffer<float> input (2, frames);
    const int segment = (int) (2.0 * sampleRate);
    // Xorshift keeps a zero state at zero forever, so seed 0 becomes 1; each draw maps to [-0.5,
    // 0.5), scaled below to about ±0.25.
    uint32_t state = seed != 0 ? seed : 1;
    const auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) ((double) state / 4294967296.0 - 0.5);
    };
    const double f0 = 20.0, f1 = 20000.0, T = (double) segment / sampleRate;
    const double k = std::log (f1 / f0);
    for (int i = 0; i < frames; ++i)
    {
        const int inSegment = i % segment;
        if ((i / segment) % 2 == 0)
        {
            input.setSample (0, i, 0.5f * noise());
            input.setSample (1, i, 0.5f * noise());
        }
        else
        {
            const double t = inSegment / sampleRate;
            // This is the integrated phase of a frequency rising exponentially from 20 Hz at t = 0
            // to 20 kHz at t = T; every sweep segment restarts at 20 Hz, with sine and cosine
            // putting the channels in quadrature.
            const double phase = 2.0 * juce::MathConstants<double>::pi * f0 * T / k * (std::exp (t / T * k) - 1.0);
            input.setSample (0, i, (float) (0.4 * std::sin (phase)));
            input.setSample (1, i, (float) (0.4 * std::cos (phase)));
        }
    }
    return input;
}
} // namespace filigree::bench
