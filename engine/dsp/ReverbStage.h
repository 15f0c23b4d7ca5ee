#pragma once
// The reverb stage over one block: smooths the reverb controls, turns them into
// the engine's control values (mix law, size law) and adds the wet frame to the
// dry signal scaled by the mix law's dry gain. The processor's stage is a thin
// call of RunReverbStage with its smoothed and target reverb values.
#include <cstdint>

#include "engine/dsp/ReverbEngine.h"

// The reverb part of the chain's parameter record (all 0 .. 1).
struct reverb_controls_t
{
    float mix = 0.0f;
    float size = 0.0f;
    float shape = 0.0f;
    float tone = 0.0f;
    float sparkle = 0.0f;
    bool percMode = false;
};

// Send, dry gain and duck depth for a smoothed mix value.
struct reverb_mix_law_t
{
    float send;
    float dry;
    float duckAmount;
};

reverb_mix_law_t ReverbMixLaw (float m) noexcept;

// 1 at size 0, 0.75 at size 0.5, 0 at size 1.
float ReverbSizeTerm (float s) noexcept;

// Runs the stage in place. right == nullptr is a mono block: each frame is read
// as two equal channels and their output mean is written back to left.
// rate only picks the smoothing coefficient (the engine was built for it).
void RunReverbStage (ReverbEngine& engine, float* left, float* right, int numSamples, reverb_controls_t& smoothed,
                     const reverb_controls_t& targets, uint64_t rate) noexcept;
