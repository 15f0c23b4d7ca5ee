// Times the reverb unit alone per frame: at a host rate and at the 4x internal
// rate, with and without sparkle and percussion mode; fed with noise, then
// through its silent tail (which must cost no more than the noisy part).
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/dsp/ReverbEngine.h"
#include "engine/dsp/ReverbStage.h"

namespace
{
struct bench_case_t
{
    uint64_t rate;
    float sparkle;
    bool perc;
};

struct Noise
{
    uint32_t seed = 12345;
    float operator()()
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / 8388608.0f - 1.0f;
    }
};

// ns per frame of the reverb stage over `seconds` of audio in 256-frame blocks.
double Time (ReverbEngine& e, reverb_controls_t& sm, const reverb_controls_t& tg, uint64_t rate, double seconds, bool noisy)
{
    constexpr int kBlock = 256;
    std::vector<float> l (kBlock), r (kBlock);
    Noise n;
    const long blocks = (long) (seconds * (double) rate / kBlock);
    double total = 0.0;
    for (long b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < kBlock; ++i)
            l[(size_t) i] = noisy ? 0.5f * n() : 0.0f, r[(size_t) i] = noisy ? 0.5f * n() : 0.0f;
        const auto t0 = std::chrono::steady_clock::now();
        RunReverbStage (e, l.data(), r.data(), kBlock, sm, tg, rate);
        total += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count();
    }
    return total / (double) (blocks * kBlock);
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 5.0;
    // Block processing flushes denormals; the unit relies on it.
    juce::ScopedNoDenormals noDenormals;
    const bench_case_t cases[] = {
        { 44100, 0.0f, false }, { 44100, 1.0f, false }, { 44100, 0.0f, true }, { 44100, 1.0f, true },
        { 48000, 0.0f, false }, { 48000, 1.0f, false },
        { 176400, 0.0f, false }, { 176400, 1.0f, false }, { 176400, 0.0f, true }, { 176400, 1.0f, true },
    };
    std::printf ("| rate | sparkle | percussion | noise ns/frame | silent tail ns/frame | x realtime |\n");
    std::printf ("|---|---|---|---|---|---|\n");
    for (const auto& c : cases)
    {
        auto e = std::make_unique<ReverbEngine> (c.rate);
        reverb_controls_t tg;
        tg.mix = 0.5f, tg.size = 0.9f, tg.shape = 0.3f, tg.tone = 0.5f, tg.sparkle = c.sparkle, tg.percMode = c.perc;
        auto sm = tg;
        const double noisy = Time (*e, sm, tg, c.rate, seconds, true);
        Time (*e, sm, tg, c.rate, 20.0, false); // let the tail fall far below hearing
        const double silent = Time (*e, sm, tg, c.rate, seconds, false);
        std::printf ("| %llu | %.0f | %s | %.1f | %.1f | %.0f |\n", (unsigned long long) c.rate, c.sparkle * 100.0f,
                     c.perc ? "on" : "off", noisy, silent, 1e9 / (noisy * (double) c.rate));
    }
    return 0;
}
