#include "engine/FiligreeAudioProcessor.h"
#include "engine/OutputStage.h"

#include <cmath>
#include <limits>

namespace
{
bool SupportedLayout (int in, int out) noexcept
{
    return (in == 1 && out == 1) || (in == 1 && out == 2) || (in == 2 && out == 2);
}

// NaN and inf never reach the units (or the dry path).
void ZeroNonFinite (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* d = buffer.getWritePointer (c);
        // Branch-free so that it vectorises: NaN fails the comparison too.
        for (int i = 0, n = buffer.getNumSamples(); i < n; ++i)
            d[i] = std::fabs (d[i]) <= std::numeric_limits<float>::max() ? d[i] : 0.0f;
    }
}
} // namespace

void FiligreeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            const bool playing = position->getIsPlaying();
            if (playing && ! wasPlaying && ! preparedSinceBlock)
            {
                // Settings were published on the message thread; no file is read here.
                inlinePreRoll = true;
                Prepare (getSampleRate(), getBlockSize());
                inlinePreRoll = false;
                ResetDspState();
                reinitSmoothers = true;
            }
            wasPlaying = playing;
        }
    }
    preparedSinceBlock = false;

    // The oversampler's buffers hold the prepared block size: longer blocks go in pieces.
    const int n = buffer.getNumSamples();
    const bool prepared = processingMode.load() != 99;
    const int piece = (int) juce::jmax<uint64_t> (blockSize.load(), 1);
    if (! prepared || n <= piece || buffer.getNumChannels() < 1)
    {
        ProcessPiece (buffer);
        return;
    }
    for (int start = 0; start < n; start += piece)
    {
        // Refers to the host's channels; no allocation below 32 channels.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       juce::jmin (piece, n - start));
        ProcessPiece (part);
    }
}

smooth_params_t FiligreeAudioProcessor::TakeSnapshot() const noexcept
{
    const auto v = [this] (RawIndex k) { return raw[(size_t) k]->load (std::memory_order_relaxed); };
    smooth_params_t s {};
    s.zoomer_mix = v (kZoomerMix) * 0.01f;
    s.zoomer_speed = v (kZoomerSpeed) * 0.01f;
    s.phaser_mix = v (kPhaserMix) * 0.01f;
    s.voice_mix = v (kVoiceMix) * 0.01f;
    s.voice_vowel = v (kVoiceVowel) * 0.01f;
    s.voice_tone = v (kVoiceTone) * 0.01f;
    s.chorus_mix = v (kChorusMix) * 0.01f;
    s.chorus_halo = v (kChorusHalo);
    s.chorus_tone = v (kChorusTone) * 0.01f;
    s.chorus_invertedmono = v (kChorusInvertedMono) > 1e-5f ? 1.0f : 0.0f;
    s.reverb_mix = v (kReverbMix) * 0.01f;
    s.reverb_size = v (kReverbSize) * 0.01f;
    s.reverb_shape = v (kReverbShape) * 0.01f;
    s.reverb_tone = v (kReverbTone) * 0.01f;
    s.sparkle = v (kSparkle) * 0.01f;
    s.reverb_percmode = v (kReverbPercMode) > 1e-5f;
    s.grit = v (kGrit) * 0.01f;
    return s;
}

void FiligreeAudioProcessor::Reinitialise (const smooth_params_t& snapshot) noexcept
{
    reinitSmoothers = false;
    RefreshPhaserCoefficients();
    JumpPhaserControls();
    smoothed = snapshot;
}

void FiligreeAudioProcessor::RunDryPath (const juce::dsp::AudioBlock<float>& block, int c, int n, int keep) noexcept
{
    auto& dry = blockBuffer.dry;
    for (int k = 0; k < c; ++k)
        dry.copyFrom (k, 0, block.getChannelPointer ((size_t) k), n);
    blockBuffer.Process (dry, c, n, keep);
}

void FiligreeAudioProcessor::CrossfadeWithDry (juce::dsp::AudioBlock<float>& block, int c, int n, bool toDry) noexcept
{
    auto& dry = blockBuffer.dry;
    for (int k = 0; k < c; ++k)
    {
        float* wet = block.getChannelPointer ((size_t) k);
        float* d = dry.getWritePointer (k);
        for (int i = 0; i < n; ++i)
        {
            const float s = filigree::FadeCurve (i, n);
            d[i] *= toDry ? s : 1.0f - s;
            wet[i] *= toDry ? 1.0f - s : s;
        }
        juce::FloatVectorOperations::add (wet, d, n);
    }
}

void FiligreeAudioProcessor::ProcessPiece (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int c = buffer.getNumChannels();
    const int32_t quality = qualitySetting.load (std::memory_order_relaxed);

    const smooth_params_t snapshot = TakeSnapshot();
    if (reinitSmoothers)
        Reinitialise (snapshot);

    const auto H = (uint64_t) juce::jmax (0.0, getSampleRate());
    const uint64_t R = H * (uint64_t) oversampling.getOversamplingFactor();

    const int in = getTotalNumInputChannels();
    const int out = getTotalNumOutputChannels();
    if (! SupportedLayout (in, out))
        errors.SetOnAudioThread (1);
    if (errors.Get() != 0)
    {
        buffer.clear();
        return;
    }

    ZeroNonFinite (buffer);
    if (in == 1 && out == 2 && n > 0)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
    juce::dsp::AudioBlock<float> block (buffer);

    const auto* bypassParameter = getBypassParameter();
    const bool requested = bypassParameter != nullptr && bypassParameter->getValue() > 1e-5f;
    const bool firstSamples = ! lastBypassPlayed && n > 0;
    const bool prev = lastBypassPlayed ? lastBypass : requested;
    // An empty block has nothing to fade: a change waits for the next samples
    // rather than becoming a hard switch.
    const bool now = n > 0 ? requested : prev;
    lastBypass = now;
    lastBypassPlayed = lastBypassPlayed || n > 0;

    // The latency the host was told, so the dry path lines up with what it expects.
    const int L = getLatencySamples();
    const bool dryFits = c <= 2 && n <= stillwater::BlockBuffer::kMaxBlock;
    // Unprepared (never, or at a rate of 0): the oversampler is left alone and
    // no unit, the reverb included, sees a sample.
    const bool prepared = processingMode.load() != 99;

    if (now && prev)
    {
        if (n > 0 && dryFits && prepared)
        {
            // The oversampler keeps filtering the input into scratch space, so
            // that switching bypass off fades into a settled chain, not into
            // filters starting from silence.
            oversampling.processSamplesUp (block);
            juce::dsp::AudioBlock<float> scratch (blockBuffer.dry);
            auto discarded = scratch.getSubsetChannelBlock (0, (size_t) c).getSubBlock (0, (size_t) n);
            oversampling.processSamplesDown (discarded);
        }
        if (n > 0)
            blockBuffer.Process (buffer, c, n, L);
        // As a switch-on would: the units start from silence when bypass goes off.
        if (firstSamples)
            ClearUnits();
    }
    else
    {
        const bool changed = now != prev;
        const float mixTail = smoothed.reverb_mix;

        // The dry path runs on every block, so a bypass change fades against
        // the input just before it rather than samples held from long ago.
        if (dryFits && n > 0)
            RunDryPath (block, c, n, L);
        if (changed && ! now && mixTail > 1e-5f && dryFits)
            for (int k = 0; k < c; ++k)
            {
                float* d = block.getChannelPointer ((size_t) k);
                for (int i = 0; i < n; ++i)
                    d[i] *= filigree::FadeCurve (i, n);
            }

        auto internal = prepared ? oversampling.processSamplesUp (block) : juce::dsp::AudioBlock<float> {};
        ProcessMain (internal, out, internal.getNumSamples(), snapshot, R);

        const auto tails = ReverbTails();
        const bool reverbRuns = prepared
                                && (tails.reverbTail < 2 * tails.rate || tails.shimmerTail < 2 * tails.rate
                                    || snapshot.reverb_mix > 1e-5f || smoothed.reverb_mix > 1e-5f);
        if (quality == 1)
        {
            if (reverbRuns)
                ProcessReverb (internal, out, internal.getNumSamples(), snapshot, R);
            if (prepared)
                oversampling.processSamplesDown (block);
        }
        else
        {
            if (prepared)
                oversampling.processSamplesDown (block);
            if (reverbRuns)
                ProcessReverb (block, out, (size_t) n, snapshot, H);
        }

        const float target = filigree::LevelTargetGain (raw[kLevel]->load (std::memory_order_relaxed));
        filigree::ApplyLevelRamp (buffer, outputGain, target);
        outputGain = target;

        std::array<float, 6> display {};
        if (ReadPhaserDisplay (display))
            for (size_t k = 0; k < display.size(); ++k)
                phaserDisplay[k].store (display[k], std::memory_order_relaxed);

        if (changed && dryFits && n > 0)
            CrossfadeWithDry (block, c, n, now);

        // Switching on: every unit starts from silence when bypass goes off
        // again. The dry path and the oversampler keep running through the
        // bypass: resetting them would drop samples or restart the filters.
        if (now && ! prev)
            ClearUnits();
    }

    CheckOutputLevel (block);
    if (errors.Get() != 0)
        buffer.clear();
}
