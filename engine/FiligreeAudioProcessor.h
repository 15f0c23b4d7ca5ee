#pragma once
// The product's processor: its parameters, the DSP units of the chain and
// the host-facing answers that belong to this product.
#include <array>
#include <atomic>

#include "framework/Processor.h"

class FiligreeAudioProcessor : public stillwater::Processor
{
public:
    FiligreeAudioProcessor();
    ~FiligreeAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorValueTreeState& GetValueTreeState() override { return valueTreeState; }
    void ResetDspState() override;

    // Raw value pointers, in the order of the layout except that "grit" comes before "level".
    enum RawIndex
    {
        kZoomerMix, kZoomerSpeed, kPhaserMix, kPhaserSpeed, kPhaserWidth, kPhaserDepth, kPhaserOverdrive,
        kVoiceMix, kVoiceVowel, kVoiceTone, kChorusMix, kChorusHalo, kChorusTone, kChorusInvertedMono,
        kReverbMix, kReverbSize, kReverbShape, kReverbTone, kSparkle, kReverbPercMode, kGrit, kLevel, kBypass,
        kNumRaw
    };

    juce::AudioProcessorValueTreeState valueTreeState;
    std::array<std::atomic<float>*, kNumRaw> raw {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiligreeAudioProcessor)
};
