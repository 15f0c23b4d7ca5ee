// Voice unit slots. Until the formant bank is plugged in they hold no unit.
#include "engine/FiligreeAudioProcessor.h"

void filigree::UnitDeleter::operator() (FormantBank* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }

// formantBank = FormantBank::Create (rate), the old bank freed after the new one is in place.
void FiligreeAudioProcessor::RebuildFormantBank (uint64_t rate) { juce::ignoreUnused (rate); }

// formantBank->Process (frame, smoothed)
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::VoiceStep (frame_t frame) noexcept { return frame; }

void FiligreeAudioProcessor::ClearVoiceUnit() noexcept {}
