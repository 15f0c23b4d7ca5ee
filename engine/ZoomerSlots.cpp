// Zoomer unit slots: the through-zero flanger.
#include "engine/FiligreeAudioProcessor.h"
#include "engine/dsp/ZoomerFlanger.h"

// Frees a flanger through plain delete, here where ZoomerFlanger's full type is included.
void filigree::UnitDeleter::operator() (ZoomerFlanger* unit) const noexcept { delete unit; }

void FiligreeAudioProcessor::BuildZoomer (uint64_t rate)
{
    // The old flanger is freed only after the new one is in place.
    zoomerFlanger.reset (ZoomerFlanger::Create (rate).release());
}

void FiligreeAudioProcessor::ClearZoomerUnit() noexcept
{
    // A flanger never built is skipped.
    if (zoomerFlanger != nullptr)
        zoomerFlanger->Clear();
}
