#pragma once
// Optically controlled phaser: per channel four broad band-pass stages swept
// together by a slow oscillator, the first and last stage tapped, both taps fed
// back through a soft clipper, slewed, DC-blocked and added to the dry signal.
// Overdrive saturates the input, lets the sweep rise fast and fall slowly like
// a light-dependent resistor and adds a 50 Hz ripple to the sweep.
#include "engine/dsp/PhaserMapping.h"
#include "engine/dsp/SweptBandpass.h"

#include <array>
#include <xmmintrin.h>
#include <cstddef>
#include <cstdint>

// One-pole glides toward targets, the distance halving every time constant;
// N of them side by side (lane c of each field is control c), so that one
// step runs them all in a few vector operations.
template <size_t N>
struct SmoothedControls
{
    alignas (16) float target[N] {};
    alignas (16) float current[N] {};
    alignas (16) float coef[N] {};

    void Step() noexcept
    {
        for (size_t c = 0; c < N; ++c)
            current[c] = target[c] + (current[c] - target[c]) * coef[c];
    }
};

class OptoPhaser
{
public:
    struct one_pole_t
    {
        float coef = 0.0f;
        float state[2] {};
    };

    struct dc_blocker_t
    {
        double coef = 0.0;
        double state[2] {};
    };

    struct slew_t
    {
        float lift = 0.0f;
        float blend = 0.0f;
        float step = 0.0f;
        float state[2] {};
    };

    enum Control
    {
        kShapeBlend, kSweepDepth, kSpread, kFeedbackA, kFeedbackB, kDrive, kGainA, kGainB, kNumControls
    };

    // Builds every rate-dependent table; allocation-free afterwards.
    OptoPhaser (uint64_t rate, bool highQuality);

    // Once per block, before the per-sample loop (see PhaserMapping.cpp). Returns
    // at once when no input moved by 1e-5 or more and the switch is unchanged.
    void UpdateCoefficients (float speed, float width, float grit, float mix, float depth, bool overdrive) noexcept;
    // On re-initialisation: every control stands at its target.
    void JumpControls() noexcept;

    // One frame in place. mix is the chain's smoothed phaser mix, noise one draw
    // u in [0, 1) of the processor's noise generator (exactly one per call).
    // The frame's (left, right) are in lanes 0 and 1; the result's lanes 2 and
    // 3 are unspecified.
    __m128 Tick (__m128 frame, float mix, float noise, bool lastFrameOfBlock) noexcept;

    // One frame in place.
    void Tick (float& left, float& right, float mix, float noise, bool lastFrameOfBlock) noexcept
    {
        const __m128 y = Tick (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)), mix, noise, lastFrameOfBlock);
        left = _mm_cvtss_f32 (y);
        right = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // The chain's frame form: any frame with left/right and any record with phaser_mix.
    template <typename Frame, typename Params>
    Frame Tick (Frame frame, const Params& smoothed, float noise, bool lastFrameOfBlock) noexcept
    {
        Tick (frame.left, frame.right, smoothed.phaser_mix, noise, lastFrameOfBlock);
        return frame;
    }

    // Zeroes the audio history, sweep positions and display values; keeps the
    // oscillators, the controls, the coefficient tables and the cached inputs.
    void Clear() noexcept;

    // position[0], position[1], then feedbackA, feedbackB, gainA, gainB as they
    // stood on the last processed frame of a block. The processor copies these
    // into its atomics after every block.
    std::array<float, 6> DisplayValues() const noexcept;

    uint64_t rate;
    bool highQuality;
    one_pole_t tapA;
    one_pole_t tapB;
    one_pole_t inputFilter;
    dc_blocker_t dcA;
    dc_blocker_t dcB;
    // The four band-pass stages' history, both channels: stageX[k] holds stage k's
    // (x1 left, x1 right, x2 left, x2 right), stageY[k] the same for y1, y2.
    alignas (16) float stageX[4][4] {};
    alignas (16) float stageY[4][4] {};
    // Per channel the position the stages' coefficients were last set to; -1
    // makes the first frame compute them.
    float stagePosition[2] { -1.0f, -1.0f };
    slew_t slewA;
    slew_t slewB;
    float feedbackTapA[2] {};
    float feedbackTapB[2] {};
    double rippleDepth = 0.001;
    double rippleIncrement = 0.0;
    double ripplePhase = 0.0;
    float positionRelease = 0.0f;
    float position[2] {};
    float display[4] {};
    float lfoPhase = 0.0f;
    float lfoIncrement = 0.0f;
    SmoothedControls<kNumControls> controls;
    bool overdrive = false;
    float cachedInputs[5] {}; // speed, width, grit, mix, depth
    bool cachedOverdrive = false;

    // The four stages' sets side by side per coefficient: [coefficient][set][stage],
    // coefficients in the order b1, b2, na1, na2, a0, b0; the same for both channels.
    alignas (16) float stageSets[6][SweptBandpass<1>::kSets][4] {};
    // stageSets[j][i + 1] - stageSets[j][i] (zero for the last set).
    alignas (16) float stageSteps[6][SweptBandpass<1>::kSets][4] {};
    // b1, b2 (group 0) and na1, na2 (group 1) again, stage by stage in pairs:
    // [group][set][2 * stage + which]; and the steps to the next set alike.
    alignas (16) float historySets[2][SweptBandpass<1>::kSets][8] {};
    alignas (16) float historySteps[2][SweptBandpass<1>::kSets][8] {};

private:
    // The current history coefficients of each stage in the lane order of its
    // history: [stage][0] = (b1 left, b1 right, b2 left, b2 right), [stage][1]
    // the same for na1, na2; one product then serves two taps of both channels.
    alignas (16) float historyCoefs[4][2][4] {};
    // The other current coefficients as (left, right) pairs: [coefficient][2 * stage + channel],
    // coefficients in the order a0, b0, inva0.
    alignas (16) float pairCoefs[3][8] {};
    // Per tap (A, B) what its slew and smoother use, set at construction.
    alignas (16) float loopConstants[2][4][4] {};

    // SetPosition of the four stages of both channels at once, bit for bit.
    void SetStagePositions() noexcept;
    // Its frames where a channel moved: clamped holds both clamped positions.
    void MoveStages (int movedMask, __m128 clamped) noexcept;
    // Its rarer frames (a channel that stays or lands exactly on a set), out of line.
    void SetStageCoefsInGeneral (const bool moved[2], const bool exact[2], const int k[2], const float r[2]) noexcept;
    // One pass through the stages and taps; with look-ahead (high quality) a
    // first pass from the same history whose only result is the feedback taps
    // the second pass starts from.
    template <bool kLookAhead>
    __attribute__ ((always_inline)) inline void RunLoop (__m128 input) noexcept;
    void ClearHistory() noexcept;
};
