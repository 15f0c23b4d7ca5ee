// The one place where the processor calls into its DSP units. Each slot below
// is where its unit plugs in: include the unit's header here, replace the
// slot's body with the call named in its comment, and make the unit's deleter
// `delete unit`. Until then a slot leaves the frame as it is and holds no unit.
#include "engine/FiligreeAudioProcessor.h"

namespace filigree
{
// With the unit absent nothing can create one, so these only ever see null.
void UnitDeleter::operator() (FormantBank* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }
void UnitDeleter::operator() (ZoomerFlanger* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }
void UnitDeleter::operator() (OptoPhaser* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }
void UnitDeleter::operator() (ReverbEngine* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }
void UnitDeleter::operator() (stillwater::Ensemble* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }
} // namespace filigree

// Nine ensemble units in model order, built for the rate, with their pre-roll.
void FiligreeAudioProcessor::RebuildEnsembleModels (uint64_t rate)
{
    juce::ignoreUnused (rate);
}

// formantBank = FormantBank::Create (rate), the old bank freed after the new one is in place.
void FiligreeAudioProcessor::RebuildFormantBank (uint64_t rate)
{
    juce::ignoreUnused (rate);
}

// A new ReverbEngine (rate) replaces reverbEngine; the old one is freed after.
void FiligreeAudioProcessor::ResetReverbUnit (uint64_t rate)
{
    juce::ignoreUnused (rate);
}

// New ZoomerFlanger (rate), then new OptoPhaser (rate, highQuality).
void FiligreeAudioProcessor::BuildModulationUnits (uint64_t rate, bool highQuality)
{
    juce::ignoreUnused (rate, highQuality);
}

// formantBank->Process (frame, smoothed)
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::VoiceStep (frame_t frame) noexcept { return frame; }

// zoomerFlanger->Tick (frame, smoothed)
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::ZoomerStep (frame_t frame) noexcept { return frame; }

// The chorus stage over `ensembles`, `gritTable` and one NextNoise() draw, reading smoothed.chorus_*.
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::ChorusStep (frame_t frame) noexcept { return frame; }

// optoPhaser->Tick (frame, smoothed, lastFrameOfBlock); draws one NextNoise() inside.
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::PhaserStep (frame_t frame, bool lastFrameOfBlock) noexcept
{
    juce::ignoreUnused (lastFrameOfBlock);
    return frame;
}

// optoPhaser->UpdateCoefficients ("phaser.speed", "phaser.width", "grit", "phaser.mix", "phaser.depth"
// each x 0.01, "phaser.overdrive" x 0.01 > 1e-5), read through raw[].
void FiligreeAudioProcessor::RefreshPhaserCoefficients() noexcept {}

// optoPhaser->JumpControls()
void FiligreeAudioProcessor::JumpPhaserControls() noexcept {}

// Copies optoPhaser->display; false without a phaser.
bool FiligreeAudioProcessor::ReadPhaserDisplay (std::array<float, 6>& out) const noexcept
{
    juce::ignoreUnused (out);
    return false;
}

// { reverbEngine->rate, reverbEngine->reverbTail, reverbEngine->shimmerTail }
filigree::reverb_tails_t FiligreeAudioProcessor::ReverbTails() const noexcept { return {}; }

// The reverb stage: ReverbEngine::ProcessFrame per frame, smoothing the reverb fields of `smoothed`.
void FiligreeAudioProcessor::ProcessReverb (juce::dsp::AudioBlock<float>& block, int numChannels, size_t numSamples,
                                            const smooth_params_t& targets, uint64_t rate) noexcept
{
    juce::ignoreUnused (block, numChannels, numSamples, targets, rate);
}

// In this order, each skipped when absent: reverbEngine->Clear(), Clear() on every
// unit of ensembles, formantBank->Clear(), zoomerFlanger->Clear(), optoPhaser->Clear().
void FiligreeAudioProcessor::ClearUnits() noexcept {}
