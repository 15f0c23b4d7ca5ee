#include "engine/FiligreeAudioProcessor.h"

// Silences every unit at once without a rebuild; rates and coefficients stay.
void FiligreeAudioProcessor::ResetDspState()
{
    ClearUnits();
    blockBuffer.Reset (getLatencySamples());
    oversampling.reset();
}
