#pragma once
// The host's steps on a loaded plug-in, each printing what it saw and
// returning false (after printing "error=...") when something failed.
#include <string>

#include "HostedPlugin.h"
#include "Options.h"

namespace filigree::host
{
void PrintPluginInfo (const plugin_info_t& info);
// Latency, tail, parameter and program counts and the bypass parameter;
// with `everything` also one group of lines per parameter and program.
void PrintListing (HostedPlugin& plugin, bool everything);

bool LoadStateFile (HostedPlugin& plugin, const juce::File& file);
bool SaveStateFile (HostedPlugin& plugin, const juce::File& file);
// get, set, get: the two chunks must be byte-identical and not empty.
bool CheckStateRoundTrip (HostedPlugin& plugin);

bool ApplyProgramAndParameters (HostedPlugin& plugin, const options_t& options);

// Renders the input (already at `sampleRate`, any channel count) or the
// options' signal through the prepared plug-in and reports the output.
bool RenderAndReport (HostedPlugin& plugin, const options_t& options, const juce::AudioBuffer<float>& fileInput, double sampleRate);
} // namespace filigree::host
