#pragma once
// Times a subject block by block over the whole input, denormals flushed as a
// host does around its processing.
#include "Subject.h"

namespace filigree::bench
{
struct line_result_t
{
    // From the thread's CPU time, which other load on the machine does not
    // inflate: seconds of audio per second of processing, ns per stereo frame.
    double realtime = 0.0;
    double nsPerFrame = 0.0;
    // ns per frame of the fastest quarter second: other guests of a shared
    // machine inflate some stretches, none can make one faster than the code.
    double bestNsPerFrame = 0.0;
    // Per block, from the wall clock, as a host's deadline sees it.
    double worstUs = 0.0;
    double p999Us = 0.0;
    // The worst block by the thread's CPU time: a wall-clock worst far above it
    // is the machine taking the thread away, not work done in that block.
    double worstCpuUs = 0.0;
    bool finite = true;
    bool audible = false;    // the last quarter of the output is not silent
    bool errorFree = true;
};

inline constexpr double kWarmUpSeconds = 2.5;

line_result_t TimeSubject (Subject& subject, const juce::AudioBuffer<float>& input, double sampleRate, int blockSize);

// The 99.9th percentile of sorted block times: the smallest time that at
// least 99.9 % of the blocks do not exceed.
double Percentile999 (const std::vector<double>& sortedTimes) noexcept;
} // namespace filigree::bench
