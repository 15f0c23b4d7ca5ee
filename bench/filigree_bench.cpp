// Times the whole processor per block over rates, qualities, block sizes and
// channel counts, every landed unit at mix 100, and prints a Markdown table.
// A case whose output is silent or that leaves an error pending is reported
// as failed: a muted processor costs nothing and proves nothing.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/FiligreeAudioProcessor.h"
#include "framework/GlobalSettings.h"
#include "support/TempHome.h"

namespace
{
// One row of the table: sample rate, quality setting, block size in frames, and channel count.
struct bench_case_t
{
    double rate;
    int quality;
    int block;
    int channels;
};

struct result_t
{
    double realtime, nsPerFrame, worstUs, p999Us;
    bool ok;
};

// Builds a fresh processor for each case and prepares it at the case's layout, rate and block
// size. It turns five mixes fully up, then feeds a 220 Hz sine and times each processBlock by the
// wall clock.
result_t Run (const bench_case_t& c, double seconds)
{
    // The quality is set globally before the processor is constructed.
    stillwater::GlobalSettings::SetQuality (nullptr, c.quality);
    FiligreeAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.channels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.channels));
    // The bus layout is set before prepareToPlay, so preparation sees the case's channel count.
    p.setBusesLayout (layout);
    p.setRateAndBufferSizeDetails (c.rate, c.block);
    p.prepareToPlay (c.rate, c.block);
    for (const char* id : { "voice.mix", "zoomer.mix", "chorus.mix", "phaser.mix", "reverb.mix" })
    {
        auto* param = p.valueTreeState.getParameter (id);
        // The value is normalised, so 1.0f is the top of each mix's range.
        param->setValueNotifyingHost (1.0f);
    }

    juce::AudioBuffer<float> buffer (c.channels, c.block);
    juce::MidiBuffer midi;
    // For example, 5 s at 48000 Hz in 512-frame blocks gives 468 timed blocks. The fraction is
    // dropped.
    const int blocks = (int) (seconds * c.rate / c.block);
    std::vector<double> times;
    times.reserve ((size_t) blocks);
    double phase = 0.0, peak = 0.0;
    for (int b = -16; b < blocks; ++b) // 16 warm-up blocks
    {
        // phase counts cycles, advancing 220 / rate per sample. Each channel is offset by ch
        // radians, so the channels differ.
        for (int i = 0; i < c.block; ++i, phase += 220.0 / c.rate)
            for (int ch = 0; ch < c.channels; ++ch)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * phase + ch));
        const auto t0 = std::chrono::steady_clock::now();
        p.processBlock (buffer, midi);
        const auto t1 = std::chrono::steady_clock::now();
        // Negative b are the 16 warm-up blocks. They are processed but neither timed nor counted
        // in the peak.
        if (b >= 0)
        {
            times.push_back (std::chrono::duration<double> (t1 - t0).count());
            // Without a channel argument, getMagnitude takes the peak over all channels.
            peak = std::max (peak, (double) buffer.getMagnitude (0, c.block));
        }
    }
    double total = 0.0;
    for (double t : times)
        total += t;
    std::sort (times.begin(), times.end());
    const double audio = (double) blocks * c.block / c.rate;
    result_t r;
    r.realtime = audio / total;
    r.nsPerFrame = total * 1e9 / ((double) blocks * c.block);
    r.worstUs = times.back() * 1e6;
    // This follows the same rank rule as Percentile999: ceil(0.999 n) - 1, kept below n.
    r.p999Us = times[(size_t) std::min<double> ((double) times.size() - 1, std::ceil (0.999 * (double) times.size()) - 1)] * 1e6;
    // A case passes only if its peak tops 1e-3 and the processor holds no error count.
    r.ok = peak > 1e-3 && p.errors.Get() == 0;
    return r;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 5.0;
    juce::ScopedJuceInitialiser_GUI gui;
    filigree::test::TempHome::InstallProcessHome();

    std::printf ("| rate | quality | block | channels | x real-time | ns/frame | worst block (us) | 99.9%% block (us) | check |\n");
    std::printf ("|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    bool allOk = true;
    // 3 rates × 3 qualities × 2 block sizes × 2 channel counts make 36 cases.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int quality : { 0, 1, 2 })
            for (int block : { 64, 512 })
                for (int channels : { 1, 2 })
                {
                    const auto r = Run ({ rate, quality, block, channels }, seconds);
                    allOk = allOk && r.ok;
                    std::printf ("| %.0f | %d | %d | %d | %.0f | %.1f | %.1f | %.1f | %s |\n", rate, quality, block, channels,
                                 r.realtime, r.nsPerFrame, r.worstUs, r.p999Us, r.ok ? "ok" : "SILENT OR ERROR");
                    // Each row is flushed as soon as it is done, so the table grows while the long
                    // run goes on.
                    std::fflush (stdout);
                }
    // The exit code is 1 if any case failed its check.
    return allOk ? 0 : 1;
}
