#include "engine/FiligreeAudioProcessor.h"
#include "engine/FrameIO.h"
#include "engine/Noise.h"
#include "engine/dsp/FormantBank.h"
#include "engine/dsp/OptoPhaser.h"
#include "engine/dsp/ZoomerFlanger.h"

float FiligreeAudioProcessor::NextNoise() noexcept { return filigree::NextNoiseFrom (noiseState); }

// The per-sample steps of the units live here, beside the loop that runs
// them, so that they inline into it.
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::VoiceStep (frame_t frame) noexcept
{
    return formantBank != nullptr ? formantBank->Process (frame, smoothed) : frame;
}

FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::ZoomerStep (frame_t frame) noexcept
{
    return zoomerFlanger != nullptr ? zoomerFlanger->Tick (frame, smoothed) : frame;
}

// Draws one noise value per call, after the chorus's draw of the same frame.
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::PhaserStep (frame_t frame, bool lastFrameOfBlock) noexcept
{
    if (optoPhaser == nullptr)
        return frame;
    return optoPhaser->Tick (frame, smoothed, filigree::NextNoiseFrom (noiseState), lastFrameOfBlock);
}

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
        // A unit whose gate is closed is not called: its state stays frozen.
        // The units only read the smoothed record, so in a settled block the
        // gates stand for all of it.
        bool voice = smoothed.voice_mix > kGateThreshold;
        bool zoomer = smoothed.zoomer_mix > kGateThreshold;
        bool chorus = smoothed.chorus_mix > kGateThreshold;
        bool phaser = smoothed.phaser_mix > kGateThreshold;
        for (size_t i = 0; i < numSamples; ++i)
        {
            if (! settled)
            {
                if ((i & 3) == 0)
                    filigree::SmoothTowards (smoothed, targets);
                voice = smoothed.voice_mix > kGateThreshold;
                zoomer = smoothed.zoomer_mix > kGateThreshold;
                chorus = smoothed.chorus_mix > kGateThreshold;
                phaser = smoothed.phaser_mix > kGateThreshold;
            }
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
