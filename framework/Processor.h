#pragma once
// The base of every product processor: the JUCE answers that are the same for
// all products, the per-instance services, and the process-wide state shared
// by the instances of one host process.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <string>
#include <utility>

#include "editor/UiScale.h"
#include "framework/Assets.h"
#include "framework/BlockBuffer.h"
#include "framework/ErrorLineWriter.h"
#include "framework/Errors.h"
#include "framework/GlobalSettings.h"
#include "framework/Log.h"
#include "framework/PresetBank.h"
#include "framework/RemoteStatus.h"

namespace stillwater
{
class Processor : public juce::AudioProcessor
{
public:
    explicit Processor (AssetsLoadedCallback onImagesLoaded);
    Processor();
    ~Processor() override;

    const juce::String getName() const override;
    bool supportsDoublePrecisionProcessing() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    virtual juce::AudioProcessorValueTreeState& GetValueTreeState() = 0;
    virtual std::pair<float, float> GetLevels() { return { 0.0f, 0.0f }; }
    virtual void OnScreenClicked (const std::string&) {}
    virtual void ResetDspState() {}

    void CheckOutputLevel (const juce::dsp::AudioBlock<float>& block);
    std::string GetInfoText() const;
    bool IsBypassed();
    // The bypass tile: flips the bypass parameter, without a change gesture.
    void ToggleBypass()
    {
        if (auto* p = getBypassParameter())
            p->setValueNotifyingHost (p->getValue() > 1e-5f ? 0.0f : 1.0f);
    }
    RemoteStatus GetRemoteStatus();

    BlockBuffer blockBuffer;
    Errors errors;
    // Writes the lines of codes the audio thread sets; stopped (its last lines
    // written) while the log file is still installed.
    ErrorLineWriter errorLines { errors };
    // Null when there is no data folder: the log would otherwise be "/filigree.log".
    std::unique_ptr<LogFile> logger;
    UiScaleState uiScale;
    PresetBank presets;
    juce::dsp::Oversampling<float> oversampling;
    bool firstInstance = false;
    bool reinitSmoothers = true;
    GlobalSettings settings;
    bool preparedSinceBlock = false;
    bool wasPlaying = false;
    std::atomic<uint64_t> hostRate { 0 };
    std::atomic<uint64_t> blockSize { 0 };
    std::atomic<uint64_t> internalRate { 0 };
    std::atomic<int32_t> processingMode { 99 };
    RemoteStatus remoteStatus;

    JUCE_DECLARE_NON_COPYABLE (Processor)
};
} // namespace stillwater
