// Ensemble chorus slots. Until the ensemble is plugged in they hold no unit.
#include "engine/FiligreeAudioProcessor.h"

void filigree::UnitDeleter::operator() (stillwater::Ensemble* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }

// Nine ensemble units in model order, built for the rate, with their pre-roll.
void FiligreeAudioProcessor::RebuildEnsembleModels (uint64_t rate) { juce::ignoreUnused (rate); }

// The chorus stage over `ensembles`, `gritTable` and one NextNoise() draw, reading smoothed.chorus_*.
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::ChorusStep (frame_t frame) noexcept { return frame; }

void FiligreeAudioProcessor::ClearEnsembleUnits() noexcept {}
