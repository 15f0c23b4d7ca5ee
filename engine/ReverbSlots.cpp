// Reverb slots: the processor's only calls into the reverb engine.
#include "engine/FiligreeAudioProcessor.h"

#include <algorithm>
#include <new>

#include "engine/dsp/ReverbEngine.h"
#include "engine/dsp/ReverbStage.h"

void filigree::UnitDeleter::operator() (ReverbEngine* unit) const noexcept { delete unit; }

// A new ReverbEngine (rate) replaces reverbEngine; the old one is freed after.
// When the new one cannot be built the old one stays.
void FiligreeAudioProcessor::ResetReverbUnit (uint64_t rate)
{
    try
    {
        filigree::unit_ptr<ReverbEngine> fresh (new ReverbEngine (rate));
        reverbEngine = std::move (fresh);
    }
    catch (const std::bad_alloc&)
    {
    }
}

filigree::reverb_tails_t FiligreeAudioProcessor::ReverbTails() const noexcept
{
    if (reverbEngine == nullptr)
        return {};
    return { reverbEngine->rate, reverbEngine->reverbTail, reverbEngine->shimmerTail };
}

// The reverb stage: smooths the reverb fields of `smoothed` and runs the engine per frame.
void FiligreeAudioProcessor::ProcessReverb (juce::dsp::AudioBlock<float>& block, int numChannels, size_t numSamples,
                                            const smooth_params_t& targets, uint64_t rate) noexcept
{
    if (reverbEngine == nullptr || numSamples == 0 || block.getNumChannels() == 0)
        return;
    const bool stereo = numChannels == 2 && block.getNumChannels() >= 2;
    reverb_controls_t sm { smoothed.reverb_mix, smoothed.reverb_size, smoothed.reverb_shape,
                           smoothed.reverb_tone, smoothed.sparkle, smoothed.reverb_percmode };
    const reverb_controls_t tg { targets.reverb_mix, targets.reverb_size, targets.reverb_shape,
                                 targets.reverb_tone, targets.sparkle, targets.reverb_percmode };
    RunReverbStage (*reverbEngine, block.getChannelPointer (0), stereo ? block.getChannelPointer (1) : nullptr,
                    (int) std::min<size_t> (numSamples, block.getNumSamples()), sm, tg, rate);
    smoothed.reverb_mix = sm.mix;
    smoothed.reverb_size = sm.size;
    smoothed.reverb_shape = sm.shape;
    smoothed.reverb_tone = sm.tone;
    smoothed.sparkle = sm.sparkle;
    smoothed.reverb_percmode = sm.percMode;
}

void FiligreeAudioProcessor::ClearReverbUnit() noexcept
{
    if (reverbEngine != nullptr)
        reverbEngine->Clear();
}
