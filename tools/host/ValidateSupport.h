#pragma once
// What every validation check shares: the run's seed and failure count, the
// way a check reports, output measurements and parameter helpers.
#include <juce_audio_processors/juce_audio_processors.h>
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HostedPlugin.h"

namespace filigree::host
{
struct validation_t
{
    juce::File bundle;
    uint32_t seed = 1;
    double longSeconds = 600.0; // audio time of the long run's loud part
    bool editor = true;
    int failures = 0;

    // Prints "check.NAME=pass" or "check.NAME=fail" (with an error line) and counts failures.
    bool Expect (bool ok, const std::string& name, const std::string& detail = {});
    // A fresh random engine for one check: the same seed gives the same run.
    std::mt19937 Random (uint32_t check) const { return std::mt19937 (seed * 2654435761u + check); }
    // Loads, lays out and prepares a fresh instance; null (counted as a failure) when that fails.
    std::unique_ptr<HostedPlugin> Load (const std::string& check, ChannelLayout layout, double rate, int maxBlock);
};

// Output facts over any number of blocks.
struct output_check_t
{
    int64_t samples = 0, nonFinite = 0, subnormal = 0;
    double peak = 0.0;

    void Add (const juce::AudioBuffer<float>& audio, int channels, int start, int length);
    void Add (const juce::AudioBuffer<float>& audio, int channels) { Add (audio, channels, 0, audio.getNumSamples()); }
    bool Clean() const { return nonFinite == 0 && subnormal == 0; }
    bool Audible() const;
    std::string Describe() const;
};

// Uniform noise of the given peak in the first `channels` channels.
void FillNoise (juce::AudioBuffer<float>& audio, int channels, int start, int length, std::mt19937& random, float amplitude);

// The 23 parameters of the plug-in as the host sees them: everything but the
// program-change parameter a VST3 wrapper adds for a plug-in with programs.
std::vector<juce::AudioProcessorParameter*> PluginParameters (HostedPlugin& plugin);
bool IsProgramChangeParameter (HostedPlugin& plugin, const juce::AudioProcessorParameter& p);
// Every parameter but the bypass to a random normalised value.
void RandomiseParameters (HostedPlugin& plugin, std::mt19937& random);
// A parameter by its name, or null.
juce::AudioProcessorParameter* FindParameter (HostedPlugin& plugin, const std::string& name);

// Lets queued messages run for about `ms` milliseconds (message thread).
void PumpFor (int ms);
} // namespace filigree::host
