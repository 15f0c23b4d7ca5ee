// The processor calls its DSP units only through the slots in engine/*Slots.cpp,
// one file per unit. What spans units lives here.
#include "engine/FiligreeAudioProcessor.h"

void FiligreeAudioProcessor::BuildModulationUnits (uint64_t rate, bool highQuality)
{
    BuildZoomer (rate);
    BuildPhaser (rate, highQuality);
}

// Clears in this order; each unit's own clear is skipped when it is absent.
void FiligreeAudioProcessor::ClearUnits() noexcept
{
    ClearReverbUnit();
    ClearEnsembleUnits();
    ClearVoiceUnit();
    ClearZoomerUnit();
    ClearPhaserUnit();
}
