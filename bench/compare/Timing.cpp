/*
 * Times one Subject over an input buffer. It prepares the subject, runs an untimed warm-up that
 * loops the input, then runs each whole block of the input once, reading both the thread's CPU
 * clock and the wall clock around the call alone, and releases the subject. CPU time gives the
 * real-time factor, ns per frame, the worst CPU block and the fastest quarter-second segment. Wall
 * time gives the worst block and the 99.9th percentile block. The output of every timed block is
 * checked for non-finite samples, and the last quarter of the blocks sets the audibility peak.
 */
#include "Timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace filigree::bench
{
namespace
{
double ThreadSeconds() noexcept
{
    // CLOCK_THREAD_CPUTIME_ID counts only the time this thread ran, so other processes on the
    // machine do not add to it.
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}
// The timed call on its own, so that a profiler can count just the timed blocks
// (callgrind --toggle-collect='*TimedProcess*').
[[gnu::noinline]] void TimedProcess (Subject& subject, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    subject.Process (buffer, midi);
}
} // namespace

double Percentile999 (const std::vector<double>& sorted) noexcept
{
    if (sorted.empty())
        return 0.0;
    // With 10 sorted times, ceil(9.99) = 10 gives index 9, the largest. With one time, ceil(0.999)
    // = 1 gives index 0.
    const double rank = std::ceil (0.999 * (double) sorted.size());
    // The clamp keeps the index inside the vector whatever the rounding of the rank.
    const size_t index = (size_t) std::clamp (rank - 1.0, 0.0, (double) sorted.size() - 1.0);
    return sorted[index];
}

line_result_t TimeSubject (Subject& subject, const juce::AudioBuffer<float>& input, double sampleRate, int blockSize)
{
    subject.Prepare (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const int frames = input.getNumSamples();
    // Frames after the last whole block are never timed or checked.
    const int blocks = frames / blockSize;
    // With 100 blocks, quietFrom = 75, so blocks 75 to 99 set the peak that decides audibility.
    const int quietFrom = blocks - blocks / 4;
    std::vector<double> times;
    times.reserve ((size_t) blocks);
    line_result_t r;
    double lastQuarterPeak = 0.0;
    double cpu = 0.0;
    // At 48000 Hz, 0.25 s is 12000 frames. With 512-frame blocks a segment closes after 24 blocks
    // (12288 frames), so segments may run a little over a quarter second.
    const int segmentFrames = juce::jmax (blockSize, (int) (0.25 * sampleRate));
    double segmentCpu = 0.0;
    int segmentDone = 0;
    // A value of -1 means no segment has closed yet.
    double bestSegment = -1.0;
    {
        juce::ScopedNoDenormals noDenormals;
        // Untimed: smoothing settles and the tails fill; and a freshly prepared
        // filigree runs its reverb stage, whatever the reverb mix, until the
        // reverb's outputs have been near-silent for two seconds.
        const int warmUp = juce::jmax (1, (int) (kWarmUpSeconds * sampleRate) / blockSize);
        // The input may be shorter than the warm-up: it goes round again.
        for (int b = 0; b < warmUp; ++b)
        {
            // When the input holds no whole block, every warm-up block reads from frame 0, and
            // jmin copies only the frames that exist.
            const int at = blocks > 0 ? (b % blocks) * blockSize : 0;
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input, c, at, juce::jmin (blockSize, frames - at));
            subject.Process (buffer, midi);
            midi.clear();
        }
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input, c, b * blockSize, blockSize);
            // Only the Process call lies between the clock reads. Copying the input and checking
            // the output are outside the timed span.
            const double c0 = ThreadSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            TimedProcess (subject, buffer, midi);
            const auto t1 = std::chrono::steady_clock::now();
            const double blockCpu = ThreadSeconds() - c0;
            cpu += blockCpu;
            r.worstCpuUs = std::max (r.worstCpuUs, blockCpu * 1e6);
            segmentCpu += blockCpu;
            segmentDone += blockSize;
            // A partial segment left at the end is dropped. Each closed segment's ns per frame
            // competes for the minimum.
            if (segmentDone >= segmentFrames)
            {
                const double ns = segmentCpu * 1e9 / segmentDone;
                bestSegment = bestSegment < 0.0 ? ns : std::min (bestSegment, ns);
                segmentCpu = 0.0;
                segmentDone = 0;
            }
            // The MIDI buffer is cleared so that anything the subject wrote does not reach the
            // next block.
            midi.clear();
            times.push_back (std::chrono::duration<double> (t1 - t0).count());
            for (int c = 0; c < 2; ++c)
            {
                const float* d = buffer.getReadPointer (c);
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (d[i]))
                        r.finite = false;
                if (b >= quietFrom)
                    lastQuarterPeak = std::max (lastQuarterPeak, (double) buffer.getMagnitude (c, 0, blockSize));
            }
        }
    }
    // errorFree is read before Release, while the processor's state still holds.
    if (subject.errorFree)
        r.errorFree = subject.errorFree();
    subject.Release();

    const double total = cpu;
    std::sort (times.begin(), times.end());
    const double audioFrames = (double) blocks * blockSize;
    // For example, 10 s of audio processed in 0.5 s of CPU time gives 20. The result is 0 when no
    // CPU time was measured.
    r.realtime = total > 0.0 ? audioFrames / sampleRate / total : 0.0;
    r.nsPerFrame = audioFrames > 0.0 ? total * 1e9 / audioFrames : 0.0;
    // If the input is shorter than one segment, the whole-run average stands in.
    r.bestNsPerFrame = bestSegment < 0.0 ? r.nsPerFrame : bestSegment;
    r.worstUs = times.empty() ? 0.0 : times.back() * 1e6;
    r.p999Us = Percentile999 (times) * 1e6;
    r.audible = lastQuarterPeak > 1e-4;
    return r;
}
} // namespace filigree::bench
