#pragma once
// One ensemble chorus unit: one of the nine models, built for one rate.
// Two to four modulated delay voices, a fixed voice routing and output mix,
// a voice filter chain, two tone chains blended by the tone control, and a
// noise floor fed by grit.
#include <cstdint>
#include <vector>

#include "engine/dsp/EnsDelayLine.h"
#include "engine/dsp/EnsFilter.h"
#include "engine/dsp/EnsModulator.h"
#include "engine/dsp/EnsModulatorQuad.h"
#include "engine/dsp/LineQuad.h"
#include "engine/dsp/EnsembleModelNumber.h"

namespace stillwater
{
class Ensemble
{
public:
    // Builds the model for the rate and pre-rolls its modulators by a quarter second.
    Ensemble (EnsembleModel model, uint64_t rate);

    // Builds the model for this unit's rate; nothing when it already has it.
    void SetModel (EnsembleModel newModel);
    // Advances every modulator's phases by trunc(rate / 4) steps, on this thread.
    void PreRoll() noexcept;
    static void PreRollModulator (EnsModulator& m, uint64_t steps) noexcept;

    // One sample step; noise in -1..1. A unit without a model passes its input.
    void Tick (float& left, float& right, float noise) noexcept;
    // Tick on (left, right) in the low lanes of a register (the high lanes are
    // don't-care), with the tone and grit amount given instead of the members.
    __m128 Step (__m128 leftRight, float noise, float toneIn, float gritIn) noexcept;
    // Zeroes the audio history (delay lines and filter states); keeps positions and phases.
    void Clear() noexcept;

    static void DesignLowpass (EnsFilter& s, uint64_t rate, float f, float Q);
    static void DesignHighpass (EnsFilter& s, uint64_t rate, float f, float Q);
    static void DesignPeak (EnsFilter& s, uint64_t rate, float f, float Q, float gainDb);
    static void DesignHighShelf (EnsFilter& s, uint64_t rate, float f, float Q, float gainDb);
    static void DesignLowShelf (EnsFilter& s, uint64_t rate, float f, float Q, float gainDb);

    uint64_t rate = 0;
    uint32_t voiceCount = 0;
    float gritAmount = 0.05f;
    float tone = 0.0f;
    EnsembleModel model = kEnsembleModelNone;
    std::vector<EnsDelayLine> delayLines;
    std::vector<EnsModulator> modulators;
    std::vector<EnsFilter> voiceChain;
    std::vector<EnsFilter> fullToneChain;
    std::vector<EnsFilter> zeroToneChain;
    float noiseLevel = 0.0f;
    float toneGain0 = 1.0f;
    float toneGain50 = 1.0f;
    float toneGain100 = 1.0f;
    // The tone gain for the tone last seen (its bits; NaN until a first step).
    float gainTone = 0.0f;
    float toneGain = 1.0f;
    // The chain sections' coefficients (b0, b1, b2, na1, na2, invA0), each in four
    // lanes: the voice sections, then the full-tone and the zero-tone section.
    alignas (16) float laneCoefs[5][6][4] {};
    // The chains' audio history, one slot per signal: (left, right) one sample back
    // in lanes 0-1, two samples back in lanes 2-3. Slot 0 is the voice chain's input,
    // slot 1 + k the output of voice section k, then the full-tone and zero-tone
    // outputs. A section's input history is the slot before it, so it is kept once
    // (the sections' own x1..y2 fields stay unused here).
    alignas (16) float history[6][4] {};
    // The modulators' and lines' constants in lanes, taken when the model is built:
    // four voices in the order 0, 2, 1, 3 (the pairs that share their waveforms),
    // three in the order 0, 1, 2, 2 (lane 3 repeats voice 2: the same values, the
    // same reads, stored twice), two in lanes 0-1.
    mod_quad_t voiceMods;
    line_quad_t voiceLines;

private:
    template <EnsembleModel M>
    __m128 StepModel (__m128 leftRight, float noise, float toneIn, float gritIn) noexcept;
};
} // namespace stillwater
