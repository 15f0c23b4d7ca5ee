// Two voices stepped together must move exactly as each stepped alone
// (EnsModulator::Step, then EnsDelayLine::MoveRead): the long-run drift
// guarantees rest on the scalar path.
#include "engine/dsp/EnsVoicePair.h"
#include "engine/dsp/Ensemble.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace stillwater;

namespace
{
// Compares bits rather than using ==, so a NaN matches a NaN with the same bits, and 0.0 differs
// from -0.0.
bool Same (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Covers every field a step touches: both phases, readPos, the two indices and frac. A pair path
// that reaches the same position but leaves a derived field different still fails.
void ExpectSameVoice (const EnsModulator& m, const EnsDelayLine& l, const EnsModulator& rm, const EnsDelayLine& rl,
                      const std::string& label)
{
    EXPECT_TRUE (Same (m.sinePhase, rm.sinePhase)) << label << ": sine phase " << m.sinePhase << " vs " << rm.sinePhase;
    EXPECT_TRUE (Same (m.triPhase, rm.triPhase)) << label << ": triangle phase " << m.triPhase << " vs " << rm.triPhase;
    EXPECT_TRUE (Same (l.readPos, rl.readPos)) << label << ": position " << l.readPos << " vs " << rl.readPos;
    EXPECT_EQ (l.readIdx, rl.readIdx) << label;
    EXPECT_EQ (l.nextIdx, rl.nextIdx) << label;
    // frac is compared by bytes, so a NaN fraction matches only the same NaN.
    EXPECT_EQ (std::memcmp (&l.frac, &rl.frac, sizeof l.frac), 0) << label << ": fraction " << l.frac << " vs " << rl.frac;
}

// Steps voices a and b of a fresh unit both ways, after an optional disturbance.
void CompareVoices (EnsembleModel model, uint64_t rate, uint32_t a, uint32_t b, int steps,
                    const std::function<void (Ensemble&)>& disturb, const std::string& label)
{
    // Both units start identical and get the same disturbance, so any later difference comes only
    // from the stepping path.
    Ensemble paired (model, rate), single (model, rate);
    if (disturb)
    {
        disturb (paired);
        disturb (single);
    }
    for (int n = 0; n < steps; ++n)
    {
        // The scalar side keeps this order for each voice: the modulator steps, then that speed
        // moves its own read head.
        StepVoicePair (paired.modulators[a], paired.modulators[b], paired.delayLines[a], paired.delayLines[b]);
        for (uint32_t v : { a, b })
            single.delayLines[v].MoveRead (single.modulators[v].Step());
    }
    for (uint32_t v : { a, b })
        ExpectSameVoice (paired.modulators[v], paired.delayLines[v], single.modulators[v], single.delayLines[v],
                         label + " voice " + std::to_string (v));
}
} // namespace

TEST (EnsVoicePair, EveryModelsVoicesMoveAsAlone)
{
    // Half a second at two rates covers sine and triangle wraps, the clipped
    // triangles and the voices without a sine.
    for (uint64_t rate : { 44100u, 192000u })
        for (EnsembleModel model = 0; model < kEnsembleModelCount; ++model)
        {
            const Ensemble probe (model, rate);
            // Every adjacent pair of voices is tried, so a three-voice model is checked as (0,1)
            // and (1,2), each for half a second of steps.
            const auto voices = (uint32_t) probe.modulators.size();
            for (uint32_t a = 0; a + 1 < voices; ++a)
                CompareVoices (model, rate, a, a + 1, (int) rate / 2, nullptr,
                               "model " + std::to_string (model) + " at " + std::to_string (rate));
        }
}

TEST (EnsVoicePair, OutOfRangeStateMovesAsAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct case_t
    {
        const char* name;
        std::function<void (Ensemble&)> disturb;
    };
    // Each case puts one field outside what the constructor makes: a NaN, infinite or far-off read
    // position, a speed larger than the line, a sine phase past the table or NaN, or a clip turned
    // on after construction. The pair path must handle each exactly as the scalar path does.
    const case_t cases[] = {
        { "position NaN", [nan] (Ensemble& u) { u.delayLines[0].readPos = nan; } },
        { "position infinite", [inf] (Ensemble& u) { u.delayLines[1].readPos = -inf; } },
        { "position far negative", [] (Ensemble& u) { u.delayLines[0].readPos = -12345.75; } },
        { "position far beyond", [] (Ensemble& u) { u.delayLines[1].readPos = 1e9 + 0.25; } },
        { "speed above the size", [] (Ensemble& u) { u.modulators[0].triDepth = 5000.0; } },
        { "sine phase out of the table's range", [] (Ensemble& u) { u.modulators[1].sinePhase = 1e12; } },
        { "sine phase NaN", [nan] (Ensemble& u) { u.modulators[0].sinePhase = nan; } },
        { "one lane clipped", [] (Ensemble& u) {
              u.modulators[0].clip = true;
              u.modulators[0].clipLimit = 0.001;
              u.modulators[0].triPhase = 0.49; // crosses both limits within the run
          } },
    };
    // Model 2 at 48 kHz has four voices. Only voices 0 and 1, the ones the disturbances touch, are
    // compared.
    for (const auto& c : cases)
        CompareVoices (2, 48000, 0, 1, 2000, c.disturb, c.name);
}
