// Reverb slots. Until the reverb engine is plugged in they hold no unit.
#include "engine/FiligreeAudioProcessor.h"

void filigree::UnitDeleter::operator() (ReverbEngine* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }

// A new ReverbEngine (rate) replaces reverbEngine; the old one is freed after.
void FiligreeAudioProcessor::ResetReverbUnit (uint64_t rate) { juce::ignoreUnused (rate); }

// { reverbEngine->rate, reverbEngine->reverbTail, reverbEngine->shimmerTail }
filigree::reverb_tails_t FiligreeAudioProcessor::ReverbTails() const noexcept { return {}; }

// The reverb stage: ReverbEngine::ProcessFrame per frame, smoothing the reverb fields of `smoothed`.
void FiligreeAudioProcessor::ProcessReverb (juce::dsp::AudioBlock<float>& block, int numChannels, size_t numSamples,
                                            const smooth_params_t& targets, uint64_t rate) noexcept
{
    juce::ignoreUnused (block, numChannels, numSamples, targets, rate);
}

// reverbEngine->Clear()
void FiligreeAudioProcessor::ClearReverbUnit() noexcept {}
