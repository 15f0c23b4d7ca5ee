#pragma once
// A processor in a fresh temporary home, with a chosen layout, a play head the
// test controls and helpers to set parameters and settings and run audio.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/FiligreeAudioProcessor.h"
#include "engine/OutputStage.h"
#include "framework/GlobalSettings.h"
#include "support/TempHome.h"

namespace filigree::test
{
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! delivers)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }
    bool playing = false;
    bool delivers = true;
};

// Writes one key of the settings file as the Settings page would.
inline void WriteSetting (const char* key, int value)
{
    stillwater::SettingsAccess access;
    stillwater::GlobalSettings::FileOptions (access, nullptr);
    stillwater::GlobalSettings::SetAndSave (access, key, value);
}

using channels_t = std::vector<std::vector<float>>;

struct ProcessorRig
{
    TempHome home;
    std::unique_ptr<FiligreeAudioProcessor> p;
    TestPlayHead head;

    explicit ProcessorRig (int quality = 0, int ins = 2, int outs = 2)
    {
        WriteSetting ("quality", quality);
        p = std::make_unique<FiligreeAudioProcessor>();
        SetLayout (ins, outs);
        p->setPlayHead (&head);
    }
    ~ProcessorRig() { p.reset(); }

    void SetLayout (int ins, int outs)
    {
        const auto set = [] (int n) {
            return n == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (n);
        };
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set (ins));
        layout.outputBuses.add (set (outs));
        p->setBusesLayout (layout);
    }

    // As a host activates: rate and block size first, then the preparation.
    void Prepare (double rate, int block)
    {
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
    }

    void Set (const char* id, float value)
    {
        auto* param = p->valueTreeState.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // Runs `input` (one vector per input channel) through blocks of the given
    // sizes, cycling through them; returns one vector per output channel.
    channels_t Run (const channels_t& input, const std::vector<int>& sizes)
    {
        const int outs = p->getTotalNumOutputChannels();
        const int width = juce::jmax (outs, (int) input.size());
        const int total = (int) input[0].size();
        channels_t output ((size_t) outs, std::vector<float> ((size_t) total));
        juce::MidiBuffer midi;
        int pos = 0;
        for (size_t b = 0; pos < total; ++b)
        {
            const int n = juce::jmin (sizes[b % sizes.size()], total - pos);
            juce::AudioBuffer<float> buffer (width, n);
            buffer.clear();
            for (size_t c = 0; c < input.size(); ++c)
                buffer.copyFrom ((int) c, 0, input[c].data() + pos, n);
            p->processBlock (buffer, midi);
            for (int c = 0; c < outs; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, output[(size_t) c].begin() + pos);
            pos += n;
        }
        return output;
    }
};

inline std::vector<float> Sine (int length, double cyclesPerSample, float amplitude)
{
    std::vector<float> v ((size_t) length);
    for (int i = 0; i < length; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * cyclesPerSample * i);
    return v;
}

inline bool NotSilent (const std::vector<float>& v)
{
    for (float x : v)
        if (std::abs (x) > 1e-4f)
            return true;
    return false;
}
} // namespace filigree::test
