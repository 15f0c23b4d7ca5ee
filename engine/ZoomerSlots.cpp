// Zoomer unit slots. Until the flanger is plugged in they hold no unit.
#include "engine/FiligreeAudioProcessor.h"

void filigree::UnitDeleter::operator() (ZoomerFlanger* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }

// zoomerFlanger = new ZoomerFlanger (rate)
void FiligreeAudioProcessor::BuildZoomer (uint64_t rate) { juce::ignoreUnused (rate); }

// zoomerFlanger->Tick (frame, smoothed)
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::ZoomerStep (frame_t frame) noexcept { return frame; }

void FiligreeAudioProcessor::ClearZoomerUnit() noexcept {}
