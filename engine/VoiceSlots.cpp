// Voice unit slots: the formant bank.
#include "engine/FiligreeAudioProcessor.h"
#include "engine/dsp/FormantBank.h"

void filigree::UnitDeleter::operator() (FormantBank* unit) const noexcept { delete unit; }

// The old bank is freed only after the new one is in place.
void FiligreeAudioProcessor::RebuildFormantBank (uint64_t rate)
{
    formantBank.reset (FormantBank::Create (rate).release());
}

void FiligreeAudioProcessor::ClearVoiceUnit() noexcept
{
    if (formantBank != nullptr)
        formantBank->Clear();
}
