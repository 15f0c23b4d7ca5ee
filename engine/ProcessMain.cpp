#include "engine/FiligreeAudioProcessor.h"
#include "engine/FrameIO.h"
#include "engine/Noise.h"
#include "engine/dsp/FormantBank.h"
#include "engine/dsp/OptoPhaser.h"
#include "engine/dsp/ZoomerFlanger.h"

#include <type_traits>

float FiligreeAudioProcessor::NextNoise() noexcept { return filigree::NextNoiseFrom (noiseState); }

// The per-sample steps of the units live here, beside the loop that runs
// them, so that they inline into it. The loop calls a step only while its
// unit exists.
__m128 FiligreeAudioProcessor::VoiceStep (__m128 frame) noexcept
{
    return formantBank->Process (frame, smoothed.voice_mix, smoothed.voice_vowel, smoothed.voice_tone, smoothed.grit);
}

__m128 FiligreeAudioProcessor::ZoomerStep (__m128 frame) noexcept
{
    return zoomerFlanger->Tick (frame, smoothed.zoomer_mix, smoothed.zoomer_speed, smoothed.grit);
}

// Draws one noise value per call, after the chorus's draw of the same frame.
__m128 FiligreeAudioProcessor::PhaserStep (__m128 frame, bool lastFrameOfBlock) noexcept
{
    return optoPhaser->Tick (frame, smoothed.phaser_mix, filigree::NextNoiseFrom (noiseState), lastFrameOfBlock);
}

namespace
{
enum Gate : unsigned
{
    kVoice = 1,
    kZoomer = 2,
    kChorus = 4,
    kPhaser = 8
};
} // namespace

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
    // A unit whose gate is closed is not called: its state stays frozen. A
    // missing unit passes the frame as a closed gate does.
    const unsigned present = (formantBank != nullptr ? kVoice : 0u) | (zoomerFlanger != nullptr ? kZoomer : 0u)
                             | kChorus | (optoPhaser != nullptr ? kPhaser : 0u);
    const auto gates = [&]() noexcept {
        return ((smoothed.voice_mix > kGateThreshold ? kVoice : 0u) | (smoothed.zoomer_mix > kGateThreshold ? kZoomer : 0u)
                | (smoothed.chorus_mix > kGateThreshold ? kChorus : 0u)
                | (smoothed.phaser_mix > kGateThreshold ? kPhaser : 0u));
    };
    if (settled && gates() == 0)
        return;

    const auto step = [this] (unsigned open, __m128 frame, bool last) noexcept {
        if (open & kVoice)
            frame = VoiceStep (frame);
        if (open & kZoomer)
            frame = ZoomerStep (frame);
        if (open & kChorus)
            frame = filigree::LanesFromFrame (ChorusStep (filigree::FrameFromLanes (frame)));
        if (open & kPhaser)
            frame = PhaserStep (frame, last);
        return frame;
    };

    // The units only read the smoothed record, so in a settled block the
    // gates stand for all of it: one loop per set of open gates.
    const auto runSettled = [&] (auto io, auto openGates) noexcept {
        constexpr unsigned open = decltype (openGates)::value;
        for (size_t i = 0; i < numSamples; ++i)
            io.Write (i, step (open, io.Read (i), i + 1 == numSamples));
    };
    const auto run = [&] (auto io) noexcept {
        if (settled)
        {
            switch (gates() & present)
            {
                case 0: return;
#define FILIGREE_GATES_CASE(n) \
    case n: runSettled (io, std::integral_constant<unsigned, n>()); return;
                FILIGREE_GATES_CASE (1) FILIGREE_GATES_CASE (2) FILIGREE_GATES_CASE (3) FILIGREE_GATES_CASE (4)
                FILIGREE_GATES_CASE (5) FILIGREE_GATES_CASE (6) FILIGREE_GATES_CASE (7) FILIGREE_GATES_CASE (8)
                FILIGREE_GATES_CASE (9) FILIGREE_GATES_CASE (10) FILIGREE_GATES_CASE (11) FILIGREE_GATES_CASE (12)
                FILIGREE_GATES_CASE (13) FILIGREE_GATES_CASE (14) FILIGREE_GATES_CASE (15)
#undef FILIGREE_GATES_CASE
                default: return;
            }
        }
        for (size_t i = 0; i < numSamples; ++i)
        {
            if ((i & 3) == 0)
                filigree::SmoothTowards (smoothed, targets);
            const unsigned open = gates() & present;
            if (open == 0)
                continue;
            io.Write (i, step (open, io.Read (i), i + 1 == numSamples));
        }
    };

    // An oversampler that was never prepared hands over a block with no
    // channels: the chain then runs on no samples.
    if (numSamples == 0 || block.getNumChannels() < (numOutputChannels == 2 ? 2u : 1u))
        return;
    if (numOutputChannels == 2)
        run (filigree::StereoLanes { block });
    else
        run (filigree::MonoLanes { block });
}
