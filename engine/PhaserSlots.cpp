// Phaser slots: the optically controlled phaser.
#include "engine/FiligreeAudioProcessor.h"
#include "engine/dsp/OptoPhaser.h"

// Defined here, where OptoPhaser is a complete type, so the delete runs its destructor.
void filigree::UnitDeleter::operator() (OptoPhaser* unit) const noexcept { delete unit; }

void FiligreeAudioProcessor::BuildPhaser (uint64_t rate, bool highQuality)
{
    // Built before the old unit goes, so a failed build leaves a working phaser.
    optoPhaser.reset (new OptoPhaser (rate, highQuality));
}

void FiligreeAudioProcessor::RefreshPhaserCoefficients() noexcept
{
    if (optoPhaser == nullptr)
        return;
    // Raw values are on their parameter ranges, so 0..100 becomes 0..1. The overdrive switch is 0
    // or 1, so it becomes 0 or 0.01, and 0.01 > 1e-5 turns it on.
    const auto v = [this] (RawIndex k) { return raw[(size_t) k]->load (std::memory_order_relaxed) * 0.01f; };
    optoPhaser->UpdateCoefficients (v (kPhaserSpeed), v (kPhaserWidth), v (kGrit), v (kPhaserMix), v (kPhaserDepth),
                                    v (kPhaserOverdrive) > 1e-5f);
}

void FiligreeAudioProcessor::JumpPhaserControls() noexcept
{
    if (optoPhaser != nullptr)
        optoPhaser->JumpControls();
}

// Leaves out untouched and returns false when there is no unit, so the caller skips publishing
// display values.
bool FiligreeAudioProcessor::ReadPhaserDisplay (std::array<float, 6>& out) const noexcept
{
    if (optoPhaser == nullptr)
        return false;
    out = optoPhaser->DisplayValues();
    return true;
}

void FiligreeAudioProcessor::ClearPhaserUnit() noexcept
{
    if (optoPhaser != nullptr)
        optoPhaser->Clear();
}
