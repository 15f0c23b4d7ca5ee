// Phaser slots. Until the phaser is plugged in they hold no unit.
#include "engine/FiligreeAudioProcessor.h"

void filigree::UnitDeleter::operator() (OptoPhaser* unit) const noexcept { jassert (unit == nullptr); juce::ignoreUnused (unit); }

// optoPhaser = new OptoPhaser (rate, highQuality)
void FiligreeAudioProcessor::BuildPhaser (uint64_t rate, bool highQuality) { juce::ignoreUnused (rate, highQuality); }

// optoPhaser->Tick (frame, smoothed, lastFrameOfBlock); draws one NextNoise() inside.
FiligreeAudioProcessor::frame_t FiligreeAudioProcessor::PhaserStep (frame_t frame, bool lastFrameOfBlock) noexcept
{
    juce::ignoreUnused (lastFrameOfBlock);
    return frame;
}

// optoPhaser->UpdateCoefficients ("phaser.speed", "phaser.width", "grit", "phaser.mix", "phaser.depth"
// each x 0.01, "phaser.overdrive" x 0.01 > 1e-5), read through raw[].
void FiligreeAudioProcessor::RefreshPhaserCoefficients() noexcept {}

// optoPhaser->JumpControls()
void FiligreeAudioProcessor::JumpPhaserControls() noexcept {}

// Copies optoPhaser->display; false without a phaser.
bool FiligreeAudioProcessor::ReadPhaserDisplay (std::array<float, 6>& out) const noexcept
{
    juce::ignoreUnused (out);
    return false;
}

void FiligreeAudioProcessor::ClearPhaserUnit() noexcept {}
