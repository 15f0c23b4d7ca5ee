// A long run with every unit at its maximum and the controls moving, then
// silence: the output stays finite and bounded, and the tail dies away to
// (almost) exact zeros without the processing slowing down on the way.
#include "Validate.h"

#include <chrono>
#include <cmath>

namespace filigree::host
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Below +24 dBFS the plug-in's own output guard stays quiet.
constexpr double kBound = 15.8;
// -200 dBFS, and how long the output must stay below it.
constexpr double kDecayed = 1.0e-10;
constexpr double kQuietSeconds = 2.0;
constexpr double kLongestTail = 300.0;
// Subnormal arithmetic costs tens of times a normal one: anything near that is a slowdown.
constexpr double kSlowdownLimit = 4.0;

bool IsMix (const juce::String& name) { return name.endsWith (".mix") || name == "sparkle" || name == "level"; }
} // namespace

void ValidateLongRun (validation_t& v)
{
    auto plugin = v.Load ("long_run", ChannelLayout::stereo, kRate, kBlock);
    if (plugin == nullptr)
        return;
    auto random = v.Random (11);
    const auto parameters = PluginParameters (*plugin);
    const auto* bypass = plugin->Instance().getBypassParameter();
    std::vector<juce::AudioProcessorParameter*> moving;
    for (auto* p : parameters)
    {
        if (p == bypass)
            continue;
        p->setValueNotifyingHost (1.0f);
        if (! IsMix (p->getName (1024)))
            moving.push_back (p);
    }

    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    juce::AudioBuffer<float> audio (2, kBlock);
    using clock = std::chrono::steady_clock;

    // The loud part: noise near full scale, the controls jumping every ~100 ms.
    const auto loudBlocks = (int64_t) std::ceil (v.longSeconds * kRate / kBlock);
    output_check_t loud, lastSecond;
    clock::duration loudTime {};
    for (int64_t b = 0; b < loudBlocks; ++b)
    {
        if (b % 10 == 0)
            moving[random() % moving.size()]->setValue (value (random));
        FillNoise (audio, 2, 0, kBlock, random, 0.5f);
        const auto start = clock::now();
        plugin->Process (audio);
        loudTime += clock::now() - start;
        loud.Add (audio, 2);
        if (b >= loudBlocks - (int64_t) (kRate / kBlock))
            lastSecond.Add (audio, 2);
    }
    v.Expect (loud.Clean() && loud.peak < kBound && lastSecond.Audible(), "long_run.loud",
              fmt::format ("{} s: {}; last second {}", v.longSeconds, loud.Describe(), lastSecond.Describe()));

    // The tail: silence in until the output stayed below -200 dBFS for a while.
    // The phaser and grit add a deliberate noise floor (circuit imperfections,
    // about -110 dBFS) that never decays; they go off for the tail, everything
    // else stays where the loud part left it.
    for (auto* p : parameters)
    {
        const auto name = p->getName (1024);
        if (name == "phaser.mix" || name == "grit")
            p->setValueNotifyingHost (0.0f);
    }
    const int quietBlocks = (int) (kQuietSeconds * kRate / kBlock);
    const auto tailLimit = (int64_t) (kLongestTail * kRate / kBlock);
    output_check_t tail;
    clock::duration tailTime {};
    int quiet = 0;
    int64_t b = 0;
    for (; b < tailLimit && quiet < quietBlocks; ++b)
    {
        audio.clear();
        const auto start = clock::now();
        plugin->Process (audio);
        tailTime += clock::now() - start;
        output_check_t block;
        block.Add (audio, 2);
        tail.nonFinite += block.nonFinite;
        tail.subnormal += block.subnormal;
        tail.samples += block.samples;
        tail.peak = std::max (tail.peak, block.peak);
        quiet = block.peak <= kDecayed ? quiet + 1 : 0;
    }
    const double tailSeconds = (double) b * kBlock / kRate;
    Put ("long_run.tail_seconds", tailSeconds);
    v.Expect (tail.Clean() && tail.peak < kBound && quiet >= quietBlocks, "long_run.tail",
              fmt::format ("{}; {} s of tail, {}", tail.Describe(), tailSeconds,
                           quiet >= quietBlocks ? "decayed" : "still above -200 dBFS"));

    const double loudPerBlock = std::chrono::duration<double> (loudTime).count() / (double) std::max<int64_t> (loudBlocks, 1);
    const double tailPerBlock = std::chrono::duration<double> (tailTime).count() / (double) std::max<int64_t> (b, 1);
    const double ratio = loudPerBlock > 0.0 ? tailPerBlock / loudPerBlock : 0.0;
    Put ("long_run.tail_time_ratio", fmt::format ("{:.3f}", ratio));
    v.Expect (ratio < kSlowdownLimit, "long_run.no_slowdown",
              fmt::format ("a tail block takes {:.1f} us, a loud one {:.1f} us", tailPerBlock * 1e6, loudPerBlock * 1e6));
}
} // namespace filigree::host
