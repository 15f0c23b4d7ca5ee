/*
 * Each step reports what it saw as key=value lines through Put, and failures through PutError,
 * returning false on failure. RenderAndReport is the main path. It builds the input from a
 * generated signal or from a file fitted to the layout's input channels, and cuts it by the block
 * plan. It renders the input in place through the plug-in, measures input and output, optionally
 * writes the output, and only then judges it. The state helpers and ApplyProgramAndParameters act
 * on the plug-in before a render.
 */
#include "Commands.h"

#include "AudioStats.h"
#include "Report.h"
#include "Signals.h"
#include "WavIo.h"

#include <cmath>

namespace filigree::host
{
namespace
{
// The input as the layout's input channels: a mono file feeds both channels
// of a stereo input, a stereo file is averaged into a mono one.
juce::AudioBuffer<float> FitChannels (const juce::AudioBuffer<float>& source, int channels)
{
    juce::AudioBuffer<float> fitted (channels, source.getNumSamples());
    const int have = source.getNumChannels();
    for (int ch = 0; ch < channels; ++ch)
    {
        // With equal counts each channel is copied, and a mono source is duplicated into every
        // channel. Any other count is averaged: stereo into mono gives 0.5·L + 0.5·R, and a source
        // with no channels gives silence.
        if (have == channels)
            fitted.copyFrom (ch, 0, source, ch, 0, source.getNumSamples());
        else if (have == 1)
            fitted.copyFrom (ch, 0, source, 0, 0, source.getNumSamples());
        else
        {
            fitted.clear (ch, 0, source.getNumSamples());
            for (int from = 0; from < have; ++from)
                fitted.addFrom (ch, 0, source, from, 0, source.getNumSamples(), 1.0f / (float) have);
        }
    }
    return fitted;
}

void PrintStats (const std::string& prefix, const audio_stats_t& stats)
{
    Put (prefix + ".channels", (int) stats.channels.size());
    Put (prefix + ".peak", stats.peak);
    Put (prefix + ".rms", stats.rms);
    Put (prefix + ".silent", stats.silent);
    Put (prefix + ".first_nonzero", stats.firstNonZero);
    Put (prefix + ".nonfinite", stats.nonFinite);
    for (size_t ch = 0; ch < stats.channels.size(); ++ch)
    {
        // Per-channel keys extend the prefix, as in "out.ch1.peak" for the second output channel.
        const auto key = prefix + ".ch" + std::to_string (ch);
        Put (key + ".peak", stats.channels[ch].peak);
        Put (key + ".rms", stats.channels[ch].rms);
        Put (key + ".first_nonzero", stats.channels[ch].firstNonZero);
    }
}
} // namespace

void PrintPluginInfo (const plugin_info_t& info)
{
    Put ("plugin.name", info.name);
    Put ("plugin.vendor", info.vendor);
    Put ("plugin.version", info.version);
    Put ("plugin.category", info.category);
    Put ("plugin.format", info.format);
    Put ("plugin.inputs", info.inputs);
    Put ("plugin.outputs", info.outputs);
    Put ("plugin.classes", info.classCount);
}

void PrintListing (HostedPlugin& plugin, bool everything)
{
    Put ("plugin.latency", plugin.LatencySamples());
    Put ("plugin.tail", plugin.TailSeconds());

    const auto parameters = plugin.Parameters();
    Put ("param.count", (int) parameters.size());
    const int bypass = plugin.BypassIndex();
    Put ("bypass.index", bypass);
    // The index is checked against the parameter list before indexing, since BypassIndex is -1
    // when the plug-in has no bypass parameter.
    if (bypass >= 0 && bypass < (int) parameters.size())
    {
        Put ("bypass.id", parameters[(size_t) bypass].id);
        Put ("bypass.name", parameters[(size_t) bypass].name);
    }

    const auto programs = plugin.Programs();
    Put ("program.count", (int) programs.size());
    Put ("program.current", plugin.CurrentProgram());
    if (! everything)
        return;

    for (const auto& p : parameters)
    {
        // Keys use the parameter's own index, as in "param.3.value".
        const auto key = "param." + std::to_string (p.index);
        Put (key + ".id", p.id);
        Put (key + ".name", p.name);
        Put (key + ".label", p.label);
        Put (key + ".kind", p.kind);
        Put (key + ".steps", p.steps);
        Put (key + ".automatable", p.automatable);
        Put (key + ".bypass", p.isBypass);
        Put (key + ".min", p.min);
        Put (key + ".max", p.max);
        Put (key + ".default", p.defaultValue);
        Put (key + ".value", p.value);
        Put (key + ".default_normalised", p.normalisedDefault);
        Put (key + ".normalised", p.normalised);
        Put (key + ".text", p.text);
    }
    for (size_t i = 0; i < programs.size(); ++i)
        Put ("program." + std::to_string (i) + ".name", programs[i]);
}

bool LoadStateFile (HostedPlugin& plugin, const juce::File& file)
{
    juce::MemoryBlock state;
    // existsAsFile is false both for a directory and for a missing path, and both report the same
    // error.
    if (! file.existsAsFile() || ! file.loadFileAsData (state))
    {
        PutError ("cannot read state file " + file.getFullPathName().toStdString());
        return false;
    }
    // SetState returns nothing, so success here means only that the file was read and handed over.
    plugin.SetState (state);
    Put ("state.loaded", file.getFullPathName().toStdString());
    Put ("state.loaded_bytes", (int64_t) state.getSize());
    return true;
}

bool SaveStateFile (HostedPlugin& plugin, const juce::File& file)
{
    const auto state = plugin.GetState();
    // The parent directory is created first so a new output path works. If that fails,
    // replaceWithData fails too and the error is reported.
    file.getParentDirectory().createDirectory();
    // An empty state counts as a failure, and nothing is written.
    if (state.isEmpty() || ! file.replaceWithData (state.getData(), state.getSize()))
    {
        PutError ("cannot save the state to " + file.getFullPathName().toStdString());
        return false;
    }
    Put ("state.saved", file.getFullPathName().toStdString());
    Put ("state.saved_bytes", (int64_t) state.getSize());
    return true;
}

bool CheckStateRoundTrip (HostedPlugin& plugin)
{
    const auto first = plugin.GetState();
    plugin.SetState (first);
    const auto second = plugin.GetState();
    // Two empty chunks compare equal, so emptiness is tested separately and fails the check.
    const bool identical = ! first.isEmpty() && first == second;
    Put ("state.bytes", (int64_t) first.getSize());
    Put ("state.roundtrip", identical ? "identical" : "differs");
    if (! identical)
    {
        PutError (first.isEmpty() ? "the plug-in returned an empty state"
                                  : fmt::format ("state changed by a round trip ({} bytes, then {})", first.getSize(), second.getSize()));
        return false;
    }
    return true;
}

bool ApplyProgramAndParameters (HostedPlugin& plugin, const options_t& options)
{
    std::string error;
    // A negative program number means none was asked for. The program is set before the
    // parameters, so the given parameter values apply on top of it.
    if (options.program >= 0)
    {
        if (! plugin.SetProgram (options.program, error))
        {
            PutError (error);
            return false;
        }
        Put ("program.set", options.program);
    }
    // Parameters are applied in the options' order, and the first failure stops the rest. Each
    // success reports the plain value the plug-in holds after setting.
    for (const auto& [key, value] : options.parameters)
    {
        parameter_info_t after;
        if (! plugin.SetParameter (key, value, after, error))
        {
            PutError (error);
            return false;
        }
        Put ("set." + after.name, after.value);
    }
    return true;
}

bool RenderAndReport (HostedPlugin& plugin, const options_t& options, const juce::AudioBuffer<float>& fileInput, double sampleRate)
{
    const int inChannels = InputChannels (options.layout);
    const int outChannels = OutputChannels (options.layout);
    // A generated signal, when given, takes precedence over the file input.
    const auto input = options.signal.has_value() ? MakeSignal (*options.signal, sampleRate, inChannels)
                                                  : FitChannels (fileInput, inChannels);
    const int frames = input.getNumSamples();
    const auto blockSizes = MakeBlockSizes (options.blocks, frames);

    // Processed in place: the input fills the first channels, the rest start silent.
    juce::AudioBuffer<float> audio (std::max (inChannels, outChannels), frames);
    audio.clear();
    // For mono-stereo the buffer has two channels: the mono input goes into channel 0, and channel
    // 1 starts at zero for the plug-in to fill.
    for (int ch = 0; ch < inChannels; ++ch)
        audio.copyFrom (ch, 0, input, ch, 0, frames);

    plugin.Render (audio, blockSizes);

    // A random plan always contains at least one zero-size block, which is counted here.
    const int zeroBlocks = (int) std::count (blockSizes.begin(), blockSizes.end(), 0);
    Put ("render.source", options.signal.has_value() ? std::string (SignalName (options.signal->kind)) : options.inputFile);
    Put ("render.rate", sampleRate);
    Put ("render.layout", LayoutName (options.layout));
    Put ("render.block_plan", DescribeBlockPlan (options.blocks));
    Put ("render.blocks", (int64_t) blockSizes.size());
    Put ("render.zero_blocks", zeroBlocks);
    Put ("render.frames", frames);
    Put ("render.latency", plugin.LatencySamples());

    const auto inStats = MeasureAudio (input, inChannels);
    // The output is measured from the processed buffer, whose first outChannels channels hold what
    // the plug-in wrote.
    const auto outStats = MeasureAudio (audio, outChannels);
    PrintStats ("in", inStats);
    PrintStats ("out", outStats);
    // Against the input delayed by the reported latency: 0 for a pass-through.
    Put ("diff.peak", PeakDifference (audio, outChannels, input, inChannels, plugin.LatencySamples()));

    // The file is written before the checks below, so even a failing render leaves its audio for
    // inspection.
    if (! options.outputFile.empty())
    {
        std::string error;
        if (! WriteWavFile (juce::File (options.outputFile), audio, outChannels, sampleRate, error))
        {
            PutError (error);
            return false;
        }
        Put ("render.output", juce::File (options.outputFile).getFullPathName().toStdString());
    }

    // Non-finite output fails first. A silent output fails only when the input was not silent and
    // allowSilence is off.
    if (outStats.nonFinite > 0)
    {
        PutError (fmt::format ("the output holds {} non-finite samples", outStats.nonFinite));
        return false;
    }
    if (outStats.silent && ! inStats.silent && ! options.allowSilence)
    {
        PutError ("the output is silent for a non-silent input (a pending plug-in error mutes it)");
        return false;
    }
    return true;
}
} // namespace filigree::host
