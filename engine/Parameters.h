/*
 * A constexpr spec table, from which the parameter layout is built. Float entries use a 0..100
 * range, except for two: "level" spans -100..100, and "chorus.halo" spans 0..8.
 */
#pragma once
// The 23 parameters in the order the host sees them.
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <memory>
#include <string>

namespace filigree
{
// One row per parameter. For switches, only id and defaultValue matter.
struct parameter_spec_t
{
    const char* id;
    bool isSwitch;
    float min, max, defaultValue;
};

// The snapshot scales most values by 0.01, but chorus.halo is read unscaled, so its 0..8 value
// reaches the chain as is.
inline constexpr std::array<parameter_spec_t, 23> kParameterLayout { {
    { "zoomer.mix", false, 0, 100, 0 },
    { "zoomer.speed", false, 0, 100, 50 },
    { "phaser.mix", false, 0, 100, 0 },
    { "phaser.speed", false, 0, 100, 25 },
    { "phaser.width", false, 0, 100, 0 },
    { "phaser.depth", false, 0, 100, 50 },
    { "phaser.overdrive", true, 0, 1, 0 },
    { "voice.mix", false, 0, 100, 0 },
    { "voice.vowel", false, 0, 100, 50 },
    { "voice.tone", false, 0, 100, 50 },
    { "chorus.mix", false, 0, 100, 0 },
    { "chorus.halo", false, 0, 8, 0.25f },
    { "chorus.tone", false, 0, 100, 50 },
    { "chorus.invertedmono", true, 0, 1, 0 },
    { "reverb.mix", false, 0, 100, 0 },
    { "reverb.size", false, 0, 100, 70 },
    { "reverb.shape", false, 0, 100, 70 },
    { "reverb.tone", false, 0, 100, 40 },
    { "sparkle", false, 0, 100, 0 },
    { "reverb.percmode", true, 0, 1, 0 },
    { "level", false, -100, 100, 0 },
    { "grit", false, 0, 100, 50 },
    { "bypass", true, 0, 1, 0 },
} };

std::unique_ptr<juce::AudioParameterFloat> MakeFloatParameter (const std::string& id, float min, float max, float defaultValue);
std::unique_ptr<juce::AudioParameterBool> MakeBoolParameter (const juce::ParameterID& id, const std::string& name, const bool& defaultValue);
juce::AudioProcessorValueTreeState::ParameterLayout MakeParameterLayout();
} // namespace filigree
