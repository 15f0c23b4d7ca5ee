// What the plug-in tells a host before any audio: name, latency, tail,
// parameters and programs.
#include "Validate.h"

#include <cmath>

namespace filigree::host
{
namespace
{
// The expected count excludes the program-change parameter that PluginParameters filters out.
constexpr int kParameterCount = 23;
}

void ValidateInfo (validation_t& v)
{
    auto plugin = v.Load ("info", ChannelLayout::stereo, 44100.0, 512);
    if (plugin == nullptr)
        return;
    const auto& info = plugin->Info();
    v.Expect (! info.name.empty(), "info.name", "the plug-in has no name");
    v.Expect (info.inputs >= 1 && info.outputs >= 1, "info.channels",
              fmt::format ("{} inputs, {} outputs", info.inputs, info.outputs));

    const int latency = plugin->LatencySamples();
    // The bound is 48000 samples, about 1.09 s at the 44.1 kHz this instance runs at.
    v.Expect (latency >= 0 && latency < 48000, "info.latency", fmt::format ("{} samples", latency));
    const double tail = plugin->TailSeconds();
    v.Expect (tail >= 0.0, "info.tail", fmt::format ("{} s", tail)); // infinite is a valid answer, NaN is not

    const auto parameters = PluginParameters (*plugin);
    v.Expect ((int) parameters.size() == kParameterCount, "info.parameters",
              fmt::format ("{} parameters besides the program change, expected {}", parameters.size(), kParameterCount));
    int unnamed = 0;
    // Names are read up to 1024 characters and trimmed, so a name made only of whitespace counts
    // as unnamed.
    for (auto* p : parameters)
        unnamed += p->getName (1024).trim().isEmpty() ? 1 : 0;
    v.Expect (unnamed == 0, "info.parameter_names", fmt::format ("{} parameters without a name", unnamed));

    const auto programs = plugin->Programs();
    int empty = 0;
    for (const auto& name : programs)
        empty += juce::String (name).trim().isEmpty() ? 1 : 0;
    // A plug-in with no programs fails here, the same as one with a program that has no name.
    v.Expect (! programs.empty() && empty == 0, "info.programs",
              fmt::format ("{} programs, {} without a name", programs.size(), empty));
}
} // namespace filigree::host
