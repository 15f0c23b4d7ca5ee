#include "engine/FiligreeAudioProcessor.h"
#include "engine/Oversampler.h"

// Host activation (or a change of rate or block size): the settings file is
// read here, off the audio thread, then the processor is readied.
void FiligreeAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    settingsWatch.Publish();
    Prepare (sampleRate, samplesPerBlock);
    // A new stream: its first samples take the bypass as it then is, with no
    // fade. The transport-start re-preparation keeps the stream, and its fade.
    lastBypassPlayed = false;
}

// Everything after the settings read; the transport-start re-preparation on
// the audio thread runs only this, with the settings already published.
void FiligreeAudioProcessor::Prepare (double sampleRate, int samplesPerBlock)
{
    const int32_t setting = settings.quality.load (std::memory_order_relaxed);
    qualitySetting.store (setting, std::memory_order_relaxed);
    const int32_t q = (isNonRealtime() && settings.render_hq.load (std::memory_order_relaxed)) ? 1 : setting;
    // Truncation toward zero; a negative or NaN rate counts as 0.
    const uint64_t R = sampleRate >= 1.0 ? (uint64_t) sampleRate : 0;
    const uint64_t B = (uint64_t) juce::jmax (0, samplesPerBlock);

    if (R == 0)
    {
        // No rate to build anything for: back to the record of a processor
        // never prepared, whose chain runs on no samples. The units stay.
        setLatencySamples (0);
        hostRate = 0;
        blockSize = 0;
        internalRate = 0;
        processingMode = 99;
        blockBuffer.Reset (0);
        preparedSinceBlock = true;
        return;
    }

    if (q != processingMode.load() || R != hostRate.load() || B != blockSize.load())
    {
        const int stages = filigree::ConfigureOversampler (oversampling, q, R, (size_t) juce::jmax<uint64_t> (B, 1));
        const int latency = filigree::RoundedLatency (oversampling);
        setLatencySamples (latency);
        hostRate = R;
        blockSize = B;
        internalRate = R << stages;
        processingMode = q;
        blockBuffer.Reset (latency);
    }
    preparedSinceBlock = true;

    const uint64_t internal = internalRate.load();
    const uint64_t reverbAt = setting == 1 ? internal : R;
    if (unitRate == internal && reverbRate == reverbAt)
        return;
    RebuildEnsembleModels (internal);
    RebuildFormantBank (internal);
    ResetReverbUnit (reverbAt);
    BuildModulationUnits (internal, setting == 1);
    unitRate = internal;
    reverbRate = reverbAt;
}
