#include "engine/FiligreeAudioProcessor.h"
#include "engine/FrameIO.h"
#include "engine/Noise.h"

float FiligreeAudioProcessor::NextNoise() noexcept { return filigree::NextNoiseFrom (noiseState); }

void FiligreeAudioProcessor::ProcessMain (juce::dsp::AudioBlock<float>& block, int numOutputChannels,
                                          size_t numSamples, const smooth_params_t& targets, uint64_t rate) noexcept
{
    using filigree::kGateThreshold;
    RefreshPhaserCoefficients();
    // The rate is the block's: the coefficients are current for all of it.
    filigree::UpdateSmoothingCoefficients (smoothed, rate);

    // A settled record stays as it is through the block, and so do the gates:
    // with all of them closed no sample would reach a unit.
    const bool settled = filigree::ChainSettled (smoothed, targets);
    if (settled && ! (smoothed.voice_mix > kGateThreshold || smoothed.zoomer_mix > kGateThreshold
                      || smoothed.chorus_mix > kGateThreshold || smoothed.phaser_mix > kGateThreshold))
        return;

    const auto run = [&] (auto read, auto write) {
        for (size_t i = 0; i < numSamples; ++i)
        {
            if ((i & 3) == 0 && ! settled)
                filigree::SmoothTowards (smoothed, targets);
            // A unit whose gate is closed is not called: its state stays frozen.
            const bool voice = smoothed.voice_mix > kGateThreshold;
            const bool zoomer = smoothed.zoomer_mix > kGateThreshold;
            const bool chorus = smoothed.chorus_mix > kGateThreshold;
            const bool phaser = smoothed.phaser_mix > kGateThreshold;
            if (! (voice || zoomer || chorus || phaser))
                continue;
            frame_t frame = read (i);
            if (voice)
                frame = VoiceStep (frame);
            if (zoomer)
                frame = ZoomerStep (frame);
            if (chorus)
                frame = ChorusStep (frame);
            if (phaser)
                frame = PhaserStep (frame, i + 1 == numSamples);
            write (i, frame);
        }
    };

    if (numOutputChannels == 2)
        run (filigree::StereoReader { block }, filigree::StereoWriter { block });
    else
        run (filigree::MonoReader { block }, filigree::MonoWriter { block });
}
