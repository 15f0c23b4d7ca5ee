#pragma once
// One VST3 plug-in loaded from its bundle through JUCE's own VST3 hosting, as
// any host would load it: parameters, programs, bus layout, state and
// block-by-block rendering on the calling (message) thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

#include "TransportPlayHead.h"

namespace filigree::host
{
enum class ChannelLayout
{
    mono,         // 1 in, 1 out
    monoToStereo, // 1 in, 2 out
    stereo,       // 2 in, 2 out
};

bool ParseChannelLayout (const std::string& text, ChannelLayout& layout);
const char* LayoutName (ChannelLayout layout);
int InputChannels (ChannelLayout layout);
int OutputChannels (ChannelLayout layout);

struct plugin_info_t
{
    std::string name, vendor, version, category, format;
    int inputs = 0, outputs = 0;
    int classCount = 0; // audio-effect classes the bundle offers
};

struct parameter_info_t
{
    int index = 0;
    std::string id;   // the host-side id (for VST3 the numeric parameter id)
    std::string name; // the plug-in's title
    std::string label;
    std::string kind; // "continuous", "discrete" or "switch"
    int steps = 0;
    bool automatable = false;
    bool isBypass = false;
    // Plain values as the plug-in's own text shows them; a switch's
    // "On"/"Off" reads as 1/0.
    double min = 0.0, max = 0.0, defaultValue = 0.0, value = 0.0;
    float normalisedDefault = 0.0f, normalised = 0.0f;
    std::string text; // the current value as the plug-in writes it
};

class HostedPlugin
{
public:
    // Loads the first audio class of the bundle, or returns null with `error`.
    static std::unique_ptr<HostedPlugin> Load (const juce::File& bundle, double sampleRate, int blockSize, std::string& error);
    ~HostedPlugin();

    const plugin_info_t& Info() const { return info; }
    juce::AudioPluginInstance& Instance() { return *instance; }

    // Off: queued messages are never delivered (see PumpMessages).
    void SetMessagePumping (bool on) { pumpMessages = on; }

    bool SetLayout (ChannelLayout layout, std::string& error);
    void Prepare (double sampleRate, int maxBlockSize, bool offline);
    void Release();

    std::vector<parameter_info_t> Parameters() const;
    int BypassIndex() const; // -1 when the plug-in names none
    // Finds a parameter by name or host-side id and sets it from a plain value.
    bool SetParameter (const std::string& key, const std::string& plainValue, parameter_info_t& after, std::string& error);

    std::vector<std::string> Programs();
    int CurrentProgram();
    bool SetProgram (int index, std::string& error);

    juce::MemoryBlock GetState();
    void SetState (const juce::MemoryBlock& state);

    int LatencySamples() const;
    double TailSeconds() const;

    // Runs `audio` through the plug-in in place: the block sizes must sum to
    // its length, and it needs max(inputs, outputs) channels with the input
    // in the first ones.
    void Render (juce::AudioBuffer<float>& audio, const std::vector<int>& blockSizes);
    // One block as an audio thread hands it over: under the callback lock,
    // with the transport advanced and no message pumped. Any thread.
    void Process (juce::AudioBuffer<float>& block);

private:
    HostedPlugin() = default;
    void PumpMessages();

    juce::AudioPluginFormatManager formats; // outlives the instance
    std::unique_ptr<juce::AudioPluginInstance> instance;
    TransportPlayHead playHead;
    plugin_info_t info;
    bool pumpMessages = true;
};
} // namespace filigree::host
