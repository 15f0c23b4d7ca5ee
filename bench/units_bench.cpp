// Times two things the whole-processor benchmarks do not show: the phaser
// alone at the 2x and 4x internal rates with and without overdrive (ns per
// internal frame), and the rebuild of the nine ensemble units per internal rate
// (ms, the cost a preparation pays when the rate changes).
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/dsp/EnsembleBank.h"
#include "engine/dsp/OptoPhaser.h"

namespace
{
using clock_type = std::chrono::steady_clock;

// A 32-bit linear congruential generator. The top 24 bits divided by 2^24 give values in [0, 1).
// The caller subtracts 0.5 for signal.
struct Noise
{
    uint32_t seed = 12345;
    float operator()()
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / 16777216.0f;
    }
};

// Sets the phaser's controls, then ticks it once per frame on noise for the given seconds. It
// returns the wall-clock ns per frame and passes the peak of the left output back through peak.
double PhaserNsPerFrame (uint64_t rate, bool highQuality, bool overdrive, double seconds, double& peak)
{
    OptoPhaser phaser (rate, highQuality);
    phaser.UpdateCoefficients (0.5f, 0.5f, 0.5f, 1.0f, 0.7f, overdrive);
    phaser.JumpControls();
    Noise n;
    const long frames = (long) (seconds * (double) rate);
    peak = 0.0;
    const auto t0 = clock_type::now();
    for (long i = 0; i < frames; ++i)
    {
        float l = n() - 0.5f, r = n() - 0.5f;
        // The last argument is true once every 256 frames (at i = 255, 511, …). A third noise draw
        // is passed per frame.
        phaser.Tick (l, r, 1.0f, n(), (i & 255) == 255);
        // l is read after Tick, so the peak is taken from what Tick left in it.
        peak = std::max (peak, (double) std::abs (l));
    }
    // The timed span also covers the noise draws and the peak tracking in the loop.
    return std::chrono::duration<double, std::nano> (clock_type::now() - t0).count() / (double) frames;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 5.0;
    juce::ScopedNoDenormals noDenormals;
    int failures = 0;

    std::printf ("| phaser | internal rate | overdrive | ns/frame | check |\n|---|---:|---|---:|---|\n");
    for (uint64_t rate : { 88200u, 96000u, 176400u, 192000u })
        for (bool overdrive : { false, true })
        {
            double peak = 0.0;
            // Only 176400 and 192000 exceed 100000, so they run as 4x and the two lower rates as
            // 2x.
            const bool hq = rate > 100000u;
            const double ns = PhaserNsPerFrame (rate, hq, overdrive, seconds, peak);
            // A non-finite peak or one at or below 1e-3 counts as a failure.
            const bool ok = std::isfinite (peak) && peak > 1e-3;
            failures += ok ? 0 : 1;
            std::printf ("| %s | %llu | %s | %.1f | %s |\n", hq ? "4x" : "2x", (unsigned long long) rate,
                         overdrive ? "on" : "off", ns, ok ? "ok" : "SILENT OR NOT FINITE");
        }

    std::printf ("\n| ensemble rebuild | internal rate | ms (best of 5) |\n|---|---:|---:|\n");
    for (uint64_t rate : { 44100u, 48000u, 88200u, 96000u, 176400u, 192000u })
    {
        // The same vector is rebuilt five times and only the fastest rebuild is kept.
        std::vector<stillwater::Ensemble> units;
        double best = 1e30;
        for (int k = 0; k < 5; ++k)
        {
            const auto t0 = clock_type::now();
            stillwater::RebuildEnsembleModels (units, rate);
            best = std::min (best, std::chrono::duration<double, std::milli> (clock_type::now() - t0).count());
        }
        // Each rebuild must leave exactly nine units, or the run fails.
        failures += units.size() == 9 ? 0 : 1;
        std::printf ("| nine units | %llu | %.2f |\n", (unsigned long long) rate, best);
    }
    return failures == 0 ? 0 : 1;
}
