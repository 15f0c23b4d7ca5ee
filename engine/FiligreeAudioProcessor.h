#pragma once
// The product's processor: its parameters, the DSP units of the chain and
// the host-facing answers that belong to this product.
#include <array>
#include <atomic>
#include <memory>
#include <vector>
#include <xmmintrin.h>

#include "engine/AudioFrame.h"
#include "engine/ChainUnits.h"
#include "engine/SettingsWatch.h"
#include "engine/SmoothParams.h"
#include "editor/product/FiligreeGraphics.h"
#include "engine/dsp/Ensemble.h"
#include "engine/dsp/EnsembleBank.h"
#include "framework/Processor.h"

class FiligreeAudioProcessor : public stillwater::Processor
{
public:
    using frame_t = stillwater::audioframe_any_t<float>;
    // The drawing state of the editor's screens; outlives every editor.
    using Graphics = filigree::ScreenDrawings;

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

    // The Settings page calls this after it wrote the settings file (message
    // thread); other instances see the change through their file watch.
    void PublishSettings() { settingsWatch.Publish(); }

    void ProcessMain (juce::dsp::AudioBlock<float>& block, int numOutputChannels, size_t numSamples,
                      const smooth_params_t& targets, uint64_t rate) noexcept;
    void ProcessReverb (juce::dsp::AudioBlock<float>& block, int numChannels, size_t numSamples,
                        const smooth_params_t& targets, uint64_t rate) noexcept;
    float NextNoise() noexcept;

    // Raw value pointers, in the order of the layout except that "grit" comes before "level".
    enum RawIndex
    {
        kZoomerMix, kZoomerSpeed, kPhaserMix, kPhaserSpeed, kPhaserWidth, kPhaserDepth, kPhaserOverdrive,
        kVoiceMix, kVoiceVowel, kVoiceTone, kChorusMix, kChorusHalo, kChorusTone, kChorusInvertedMono,
        kReverbMix, kReverbSize, kReverbShape, kReverbTone, kSparkle, kReverbPercMode, kGrit, kLevel, kBypass,
        kNumRaw
    };

    Graphics graphics;
    juce::AudioProcessorValueTreeState valueTreeState;
    // Always nine, unit k with model k: a rebuild replaces them only once the new ones exist.
    std::vector<stillwater::Ensemble> ensembles;
    // The chorus stage's values derived from the controls of the last frame it ran.
    stillwater::ensemble_frame_t chorusFrame = stillwater::DeriveEnsembleFrame ({});
    filigree::unit_ptr<FormantBank> formantBank;
    filigree::unit_ptr<ReverbEngine> reverbEngine;
    filigree::unit_ptr<ZoomerFlanger> zoomerFlanger;
    filigree::unit_ptr<OptoPhaser> optoPhaser;
    uint64_t noiseState = 0;
    std::unique_ptr<float[]> gritTable;
    std::array<std::atomic<float>*, kNumRaw> raw {};
    smooth_params_t smoothed {};
    float outputGain = 1.0f;
    std::array<std::atomic<float>, 6> phaserDisplay {};
    bool lastBypass = false;
    // False from a host's preparation until the first samples: no block has
    // played yet, so there is nothing for a bypass already on to fade from.
    bool lastBypassPlayed = false;

    // The "quality" setting as the last preparation read it: where the reverb
    // runs until the next preparation, whatever the settings file says now.
    std::atomic<int32_t> qualitySetting { 0 };
    // Set while the audio thread re-prepares at a transport start: a rebuild
    // then starts no thread (the ensemble pre-roll runs inline).
    bool inlinePreRoll = false;
    // Rates the units were last built for (0: not yet).
    uint64_t unitRate = 0;
    uint64_t reverbRate = 0;

private:
    void Prepare (double sampleRate, int samplesPerBlock);
    void ProcessPiece (juce::AudioBuffer<float>& buffer);
    smooth_params_t TakeSnapshot() const noexcept;
    void Reinitialise (const smooth_params_t& snapshot) noexcept;
    void ClearUnits() noexcept;
    void RunDryPath (const juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples, int keep) noexcept;
    void CrossfadeWithDry (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples, bool toDry) noexcept;

    // Unit slots (engine/UnitSlots.cpp): the one place that calls into the units.
    void RebuildEnsembleModels (uint64_t rate);
    void RebuildFormantBank (uint64_t rate);
    void ResetReverbUnit (uint64_t rate);
    void BuildModulationUnits (uint64_t rate, bool highQuality);
    // Per-unit halves, each in its unit's slot file.
    void BuildZoomer (uint64_t rate);
    void BuildPhaser (uint64_t rate, bool highQuality);
    void ClearReverbUnit() noexcept;
    void ClearEnsembleUnits() noexcept;
    void ClearVoiceUnit() noexcept;
    void ClearZoomerUnit() noexcept;
    void ClearPhaserUnit() noexcept;
    // The chain's frame in lanes 0 and 1 (engine/ProcessMain.cpp); each runs
    // only while its unit exists.
    __m128 VoiceStep (__m128 frame) noexcept;
    __m128 ZoomerStep (__m128 frame) noexcept;
    frame_t ChorusStep (frame_t frame) noexcept;
    __m128 PhaserStep (__m128 frame, bool lastFrameOfBlock) noexcept;
    void RefreshPhaserCoefficients() noexcept;
    void JumpPhaserControls() noexcept;
    bool ReadPhaserDisplay (std::array<float, 6>& out) const noexcept;
    filigree::reverb_tails_t ReverbTails() const noexcept;

    filigree::SettingsWatch settingsWatch { settings };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiligreeAudioProcessor)
};
