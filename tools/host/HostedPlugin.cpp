/*
 * Wraps one VST3 instance hosted through JUCE. Load scans the bundle, instantiates its first class
 * and records its description. SetLayout and Prepare come before Render, which slices the caller's
 * buffer into blocks and processes each under the callback lock while the member play head
 * advances. Parameters are described with plain values recovered from the plug-in's own text, and
 * they are set by matching a name or ID. Release and the destructor call releaseResources; the
 * destructor also detaches the play head and frees the instance.
 */
#include "HostedPlugin.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace filigree::host
{
namespace
{
juce::AudioChannelSet ChannelSet (int channels)
{
    // Any count other than 1 gets a stereo set.
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

// Reads the number the plug-in's own text starts with.
bool LeadingNumber (const juce::String& text, double& number)
{
    // Trimming lets an all-space text count as empty. strtod then reads the leading number, so
    // "-6.0 dB" gives -6.0 and "Off" gives false.
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    number = std::strtod (utf8.c_str(), &end);
    return end != utf8.c_str();
}

double PlainValue (const juce::AudioProcessorParameter& p, float normalised)
{
    double number = 0.0;
    // The plug-in's text for the value is preferred, since it carries the plain units.
    if (LeadingNumber (p.getText (normalised, 1024), number))
        return number;
    const int steps = p.getNumSteps();
    // Without a number, a discrete parameter falls back to its step index: with 4 steps, 0.67
    // gives round(0.67 × 3) = 2. Anything else reports the normalised value itself.
    if (p.isDiscrete() && steps > 1)
        return std::round ((double) normalised * (steps - 1));
    return normalised;
}

// A plain value the user typed: a whole finite number, or a switch word.
bool AcceptablePlainValue (const std::string& text, bool isSwitch)
{
    // Switch words match after trimming and lowercasing, so " On" is accepted.
    if (isSwitch)
    {
        const auto lower = juce::String (text).trim().toLowerCase();
        for (auto* word : { "on", "off", "true", "false", "yes", "no" })
            if (lower == word)
                return true;
    }
    if (text.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    // The whole text must parse. "3dB" is refused and "1e3" accepted, while "inf" and "nan" parse
    // but fail the finiteness test.
    return end == text.c_str() + text.size() && std::isfinite (value);
}

parameter_info_t Describe (const juce::AudioProcessorParameter& p, const juce::AudioProcessorParameter* bypass)
{
    parameter_info_t info;
    info.index = p.getParameterIndex();
    // Parameters that expose an ID report it; others fall back to their index as text.
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&p))
        info.id = hosted->getParameterID().toStdString();
    else
        info.id = std::to_string (info.index);
    info.name = p.getName (1024).toStdString();
    info.label = p.getLabel().toStdString();
    info.steps = p.getNumSteps();
    // A discrete parameter with exactly 2 steps counts as a switch, which enables the on/off words
    // in SetParameter.
    info.kind = ! p.isDiscrete() ? "continuous" : (info.steps == 2 ? "switch" : "discrete");
    info.automatable = p.isAutomatable();
    // The bypass is recognised by pointer identity with the processor's bypass parameter.
    info.isBypass = &p == bypass;
    info.normalisedDefault = p.getDefaultValue();
    info.normalised = p.getValue();
    info.min = PlainValue (p, 0.0f);
    info.max = PlainValue (p, 1.0f);
    info.defaultValue = PlainValue (p, info.normalisedDefault);
    info.value = PlainValue (p, info.normalised);
    info.text = p.getText (info.normalised, 1024).toStdString();
    return info;
}
} // namespace

bool ParseChannelLayout (const std::string& text, ChannelLayout& layout)
{
    // Names are matched against LayoutName, so the accepted text always equals what is printed.
    for (auto l : { ChannelLayout::mono, ChannelLayout::monoToStereo, ChannelLayout::stereo })
    {
        if (text == LayoutName (l))
        {
            layout = l;
            return true;
        }
    }
    return false;
}

const char* LayoutName (ChannelLayout layout)
{
    switch (layout)
    {
        case ChannelLayout::mono: return "mono";
        case ChannelLayout::monoToStereo: return "mono-stereo";
        case ChannelLayout::stereo: return "stereo";
    }
    // Reached only for a value outside the three enumerators.
    return "stereo";
}

// Only stereo has two inputs and only mono has one output, so mono-stereo is 1 in, 2 out.
int InputChannels (ChannelLayout layout) { return layout == ChannelLayout::stereo ? 2 : 1; }
int OutputChannels (ChannelLayout layout) { return layout == ChannelLayout::mono ? 1 : 2; }

std::unique_ptr<HostedPlugin> HostedPlugin::Load (const juce::File& bundle, double sampleRate, int blockSize, std::string& error)
{
    if (! bundle.exists())
    {
        error = "bundle not found: " + bundle.getFullPathName().toStdString();
        return nullptr;
    }
    std::unique_ptr<HostedPlugin> plugin (new HostedPlugin());
    // The format manager owns the format object. Only VST3 is added, so index 0 is that format.
    plugin->formats.addFormat (new juce::VST3PluginFormat());
    auto* format = plugin->formats.getFormat (0);

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName().toStdString();
        return nullptr;
    }

    juce::String message;
    // Only the first class found is instantiated; classCount reports how many the bundle holds.
    plugin->instance = plugin->formats.createPluginInstance (*types[0], sampleRate, blockSize, message);
    if (plugin->instance == nullptr)
    {
        error = "cannot create the plug-in: " + message.toStdString();
        return nullptr;
    }

    const auto& d = *types[0];
    plugin->info.name = d.name.toStdString();
    plugin->info.vendor = d.manufacturerName.toStdString();
    plugin->info.version = d.version.toStdString();
    plugin->info.category = d.category.toStdString();
    plugin->info.format = d.pluginFormatName.toStdString();
    plugin->info.inputs = d.numInputChannels;
    plugin->info.outputs = d.numOutputChannels;
    plugin->info.classCount = types.size();
    // The instance reads transport from the member play head, which the destructor detaches before
    // the instance is destroyed.
    plugin->instance->setPlayHead (&plugin->playHead);
    return plugin;
}

// Lets changes the plug-in announced asynchronously (parameter values and
// the like) reach the host side before it reports them.
void HostedPlugin::PumpMessages()
{
    // Pending messages are handled for up to 10 ms; with pumpMessages off, nothing is dispatched.
    if (pumpMessages)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr)
    {
        instance->releaseResources();
        instance->setPlayHead (nullptr);
        instance.reset();
    }
}

bool HostedPlugin::SetLayout (ChannelLayout layout, std::string& error)
{
    // Only the main buses (index 0) are changed, and any others keep their current layout. The
    // whole layout is offered at once, so the plug-in can refuse it as a unit.
    auto buses = instance->getBusesLayout();
    if (buses.inputBuses.isEmpty() || buses.outputBuses.isEmpty())
    {
        error = "the plug-in has no main input or output bus";
        return false;
    }
    buses.inputBuses.getReference (0) = ChannelSet (InputChannels (layout));
    buses.outputBuses.getReference (0) = ChannelSet (OutputChannels (layout));
    if (! instance->setBusesLayout (buses))
    {
        error = std::string ("the plug-in refuses the layout ") + LayoutName (layout);
        return false;
    }
    return true;
}

void HostedPlugin::Prepare (double sampleRate, int maxBlockSize, bool offline)
{
    // The offline flag is set before prepareToPlay, so the plug-in knows its mode while preparing.
    // The play head starts at the same rate.
    instance->setNonRealtime (offline);
    instance->prepareToPlay (sampleRate, maxBlockSize);
    playHead.Start (sampleRate);
    PumpMessages();
}

void HostedPlugin::Release()
{
    playHead.Stop();
    instance->releaseResources();
}

std::vector<parameter_info_t> HostedPlugin::Parameters() const
{
    std::vector<parameter_info_t> list;
    const auto* bypass = instance->getBypassParameter();
    for (auto* p : instance->getParameters())
        list.push_back (Describe (*p, bypass));
    return list;
}

int HostedPlugin::BypassIndex() const
{
    const auto* bypass = instance->getBypassParameter();
    return bypass != nullptr ? bypass->getParameterIndex() : -1;
}

bool HostedPlugin::SetParameter (const std::string& key, const std::string& plainValue, parameter_info_t& after, std::string& error)
{
    const auto* bypass = instance->getBypassParameter();
    for (auto* p : instance->getParameters())
    {
        auto found = Describe (*p, bypass);
        // The first parameter whose name or ID equals key exactly is used, with no case folding.
        if (found.name != key && found.id != key)
            continue;
        if (! AcceptablePlainValue (plainValue, found.kind == "switch"))
        {
            error = "not a value for " + key + ": " + plainValue;
            return false;
        }
        // The plug-in itself converts the text, so its own units and words apply.
        const float normalised = p->getValueForText (plainValue);
        // The test is written negated so that NaN, which fails both comparisons, is refused too.
        if (! (normalised >= 0.0f && normalised <= 1.0f))
        {
            error = "the plug-in maps " + plainValue + " outside 0..1 for " + key;
            return false;
        }
        p->setValueNotifyingHost (normalised);
        // Describing the parameter again after the change reports what the plug-in actually holds,
        // such as a value snapped to a step.
        after = Describe (*p, bypass);
        return true;
    }
    error = "no parameter named " + key;
    return false;
}

std::vector<std::string> HostedPlugin::Programs()
{
    std::vector<std::string> names;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        names.push_back (instance->getProgramName (i).toStdString());
    return names;
}

int HostedPlugin::CurrentProgram() { return instance->getCurrentProgram(); }

bool HostedPlugin::SetProgram (int index, std::string& error)
{
    const int count = instance->getNumPrograms();
    // Negative or too-large indexes are refused and the count is reported. A plug-in with no
    // programs refuses every index.
    if (index < 0 || index >= count)
    {
        error = "program " + std::to_string (index) + " out of range (the plug-in has " + std::to_string (count) + ")";
        return false;
    }
    instance->setCurrentProgram (index);
    return true;
}

juce::MemoryBlock HostedPlugin::GetState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

void HostedPlugin::SetState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), (int) state.getSize());
}

// The wrapper learns a new latency only when the plug-in's notice has come
// through two message threads, which under load can take longer than any
// pump: the processor itself is asked, as the wrapper does at activation.
int HostedPlugin::LatencySamples() const
{
    struct Vst3Component : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    if (visitor.component != nullptr)
    {
        const Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor (visitor.component);
        if (processor != nullptr)
            return (int) juce::jmin<Steinberg::uint32> (processor->getLatencySamples(), INT_MAX);
    }
    // Used when the instance is not a VST3 client or offers no IAudioProcessor.
    return instance->getLatencySamples();
}

double HostedPlugin::TailSeconds() const { return instance->getTailLengthSeconds(); }

void HostedPlugin::Render (juce::AudioBuffer<float>& audio, const std::vector<int>& blockSizes)
{
    const int channels = audio.getNumChannels();
    int position = 0;
    for (const int size : blockSizes)
    {
        jassert (position + size <= audio.getNumSamples());
        // The block refers to the caller's channels at the current offset without copying, so
        // processing writes straight into audio. Zero-size blocks are still passed to the plug-in.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), channels, position, size);
        Process (block);
        position += size;
    }
    // Messages are pumped once after the whole render, not between blocks.
    PumpMessages();
}

void HostedPlugin::Process (juce::AudioBuffer<float>& block)
{
    // Each block gets a fresh, empty MIDI buffer.
    juce::MidiBuffer midi;
    {
        const juce::ScopedLock lock (instance->getCallbackLock());
        instance->processBlock (block, midi);
    }
    // The play head advances by the block's length only after the plug-in has processed it.
    playHead.Advance (block.getNumSamples());
}
} // namespace filigree::host
