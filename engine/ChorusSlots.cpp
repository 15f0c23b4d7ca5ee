// Ensemble chorus slots: the nine ensemble units and the chorus stage over them.
#include "engine/FiligreeAudioProcessor.h"
#include "engine/dsp/EnsembleBank.h"

// Nine units in model order, pre-rolled inline on the calling thread. They are
// built aside first, so a failed rebuild leaves the old nine in place.
void FiligreeAudioProcessor::RebuildEnsembleModels (uint64_t rate)
{
    stillwater::RebuildEnsembleModels (ensembles, rate);
}

FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::ChorusStep (frame_t frame) noexcept
{
    if (ensembles.size() != stillwater::kEnsembleModelCount)
        return frame;
    stillwater::ensemble_controls_t c;
    c.mix = smoothed.chorus_mix;
    c.halo = smoothed.chorus_halo;
    c.tone = smoothed.chorus_tone;
    c.invertedMono = smoothed.chorus_invertedmono;
    c.grit = smoothed.grit;
    // What the controls give is derived again only when one of them moved.
    if (! stillwater::SameEnsembleControls (chorusFrame, c))
        chorusFrame = stillwater::DeriveEnsembleFrame (c);
    stillwater::ProcessEnsembleChorus (ensembles, gritTable.get(), chorusFrame, NextNoise(), frame.left, frame.right);
    return frame;
}

void FiligreeAudioProcessor::ClearEnsembleUnits() noexcept
{
    stillwater::ClearEnsembles (ensembles);
}
