/*
 * Summarises audio buffers for the host's checks. MeasureAudio gathers each channel's peak, RMS,
 * non-finite count and first non-zero sample, then the same over the whole buffer. PeakDifference
 * compares an output buffer with an input shifted by a delay and returns the largest absolute
 * difference.
 */
#include "AudioStats.h"

#include <algorithm>
#include <cmath>

namespace filigree::host
{
audio_stats_t MeasureAudio (const juce::AudioBuffer<float>& audio, int channels)
{
    audio_stats_t stats;
    const int frames = audio.getNumSamples();
    double sumAll = 0.0;
    int64_t countAll = 0;
    for (int ch = 0; ch < channels; ++ch)
    {
        channel_stats_t c;
        const float* x = audio.getReadPointer (ch);
        double sum = 0.0;
        int64_t count = 0;
        for (int n = 0; n < frames; ++n)
        {
            const float v = x[n];
            // NaN and infinity are only counted; they are left out of peak, RMS and the first
            // non-zero search.
            if (! std::isfinite (v))
            {
                ++c.nonFinite;
                continue;
            }
            const double a = std::fabs ((double) v);
            c.peak = std::max (c.peak, a);
            sum += a * a;
            ++count;
            // firstNonZero counts as unset while negative; the first non-zero finite sample sets
            // it.
            if (c.firstNonZero < 0 && v != 0.0f)
                c.firstNonZero = n;
        }
        // RMS covers finite samples only; a channel with none gets 0.
        c.rms = count > 0 ? std::sqrt (sum / (double) count) : 0.0;
        sumAll += sum;
        countAll += count;
        stats.peak = std::max (stats.peak, c.peak);
        stats.nonFinite += c.nonFinite;
        if (c.firstNonZero >= 0 && (stats.firstNonZero < 0 || c.firstNonZero < stats.firstNonZero))
            stats.firstNonZero = c.firstNonZero;
        stats.channels.push_back (c);
    }
    // Buffer RMS pools all channels' squares, not the average of channel RMS values.
    stats.rms = countAll > 0 ? std::sqrt (sumAll / (double) countAll) : 0.0;
    stats.silent = stats.peak < kSilenceThreshold;
    return stats;
}

double PeakDifference (const juce::AudioBuffer<float>& output, int channels,
                       const juce::AudioBuffer<float>& input, int inputChannels, int64_t delay)
{
    double peak = 0.0;
    const int64_t inFrames = input.getNumSamples();
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* out = output.getReadPointer (ch);
        // Output channels past the input's last channel reuse that last one; e.g. mono input,
        // stereo output compares both against channel 0.
        const float* in = input.getReadPointer (std::min (ch, inputChannels - 1));
        for (int64_t n = 0; n < output.getNumSamples(); ++n)
        {
            const int64_t k = n - delay;
            // Output sample n is compared with input n − delay, and 0 outside the input. E.g. with
            // delay 3, outputs 0–2 should be silent and output 3 matches input 0.
            const double expected = (k >= 0 && k < inFrames) ? (double) in[k] : 0.0;
            const double d = std::fabs ((double) out[n] - expected);
            // NaN must show as a difference, not vanish in std::max.
            peak = std::isnan (d) ? d : std::max (peak, d);
            // Once a NaN is found it is returned at once, since later std::max calls would drop
            // it.
            if (std::isnan (peak))
                return peak;
        }
    }
    return peak;
}
} // namespace filigree::host
