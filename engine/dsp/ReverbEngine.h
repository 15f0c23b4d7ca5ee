#pragma once
// The reverb unit, built for one sample rate: input vibrato and ducking, a swept
// tone band, the sparkle network, two detuned rooms as input stage, then either
// the plate tank or (percussion mode) a third, smaller room; a modulated
// pre-delay for very small sizes and an output ducker. Everything is allocated
// by the constructor; processing and Clear never allocate.
#include <array>
#include <cstdint>
#include <limits>

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/EnsDelayLine.h"
#include "engine/dsp/EnsModulator.h"
#include "engine/dsp/LineQuad.h"
#include "engine/dsp/PlateTank.h"
#include "engine/dsp/QuadDf1.h"
#include "engine/dsp/ReverbFrame.h"
#include "engine/dsp/Shimmer.h"
#include "engine/dsp/StereoSectionLanes.h"

struct EnvFollower
{
    float rate = 0.0f;
    float env = 0.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float inputGain = 1.0f;

    // Half-life coefficient: exp(-ln 2 / (rate * ms * 0.001)), 0 for a vanishing time.
    static float Coef (float rate, float ms) noexcept;

    inline float Step (const reverb_frame_t& in) noexcept
    {
        const float x = std::fabs ((in.left + in.right) * inputGain);
        const float c = x <= env ? releaseCoef : attackCoef;
        env = c * env + (1.0f - c) * x;
        return env;
    }
};

class ReverbEngine
{
public:
    using Shimmer = ReverbShimmer;
    static constexpr int kToneSets = 16;

    explicit ReverbEngine (uint64_t rate);
    ~ReverbEngine() = default;
    ReverbEngine (const ReverbEngine&) = delete;
    ReverbEngine& operator= (const ReverbEngine&) = delete;

    // One frame of wet signal. sendDry carries (send, dry); only send is used here.
    reverb_frame_t ProcessFrame (const reverb_frame_t& in, bool percMode, reverb_frame_t sendDry, float sparkle,
                                 float tone, float sizeTerm, float openness, float duckAmount) noexcept;

    // ProcessFrame in two halves, for a caller whose controls move only now and
    // then: SetControls takes the controls (and rebuilds what follows from them
    // when one moved); ProcessSettledFrame runs a frame with the last controls set.
    void SetControls (bool percMode, float sparkle, float tone, float sizeTerm, float openness, float duckAmount) noexcept;
    reverb_frame_t ProcessSettledFrame (const reverb_frame_t& in, float send) noexcept;

    // The two rooms between fixed filters; runs in both modes.
    reverb_frame_t ProcessInputStage (const reverb_frame_t& x) noexcept;

    // Zeroes the audio history; design, positions, LFOs (but the tank's), duckers,
    // counters and caches stay.
    void Clear() noexcept;

    // Whether the stage still has a tail to drain: either output was loud within
    // the last two seconds of the engine's rate.
    bool HasTail() const noexcept { return reverbTail < 2 * rate || shimmerTail < 2 * rate; }

    static void DesignHighpass (MonoBiquad& filter, uint64_t rate, float f);

    // Tone position from the tone control and the size term: 0 at tone 0, 1 at tone 1.
    static float TonePosition (float tone, float T) noexcept;

    uint64_t rate;
    Shimmer shimmer;
    StereoBiquad toneFilter;
    float tonePos = -1.0f;
    std::array<BiquadCoefs, kToneSets> toneSets;
    StereoBiquad hiRateShelf;
    // The two sections' coefficients in lanes, refreshed with toneFilter.coefs.
    stillwater::df1_coef_lanes_t toneLanes;
    stillwater::df1_coef_lanes_t hiRateLanes;
    float roomGain = 1.0f;
    MonoBiquad percShelf;
    MonoBiquad percHighpass;
    MonoBiquad plateShelf;
    MonoBiquad plateHighpass;
    // The rooms' two parallel all-passes side by side: lanes (A left, A right, B left, B right).
    stillwater::QuadDf1 roomAllpasses;
    stillwater::QuadDf1 roomLowShelf; // (left, right) in lanes 0 and 1
    juce::Reverb roomLeft;
    juce::Reverb roomRight;
    juce::Reverb percRoom;
    PlateTank plate;
    EnvFollower inputDucker;
    EnvFollower outputDucker;
    std::array<stillwater::EnsDelayLine, 2> preDelayLines;
    std::array<stillwater::EnsDelayLine, 2> inputModLines;
    // Lanes: vibrato left, right, pre-delay left, right (moved together in normal mode).
    stillwater::line_quad_t inputQuad;
    stillwater::EnsModulator inputModLfo;
    stillwater::EnsModulator preDelayLfo;
    float lastOut[2] {};
    uint64_t reverbTail = 0;
    uint64_t shimmerTail = 0;
    float cachedSize = -1.0f;
    bool cachedPercMode = false;

private:
    // What follows from the frame's controls alone; rebuilt when one of them changes
    // (NaN controls never compare equal and so rebuild it every frame).
    struct control_law_t
    {
        float T = std::numeric_limits<float>::quiet_NaN();
        float h = 0.0f, tone = 0.0f, sparkle = 0.0f, k = 0.0f;
        bool percMode = false;
        float tonePosition = 0.0f, shimmerGain = 0.0f, depth = 0.0f, roomCross = 0.0f;
        bool preDelayLow = false;
        float preDelayDry = 0.0f, preDelayWet = 0.0f;
        float outCross = 0.0f, level = 0.0f, feedbackMix = 0.0f, duckScale = 0.0f;
    };
    control_law_t law;
    // The controls of the last SetControls, as passed.
    bool framePercMode = false;
    float frameSparkle = 0.0f, frameSize = 0.0f;

    void RefreshControlLaw (float T, float h, float tone, float sparkle, float k, bool percMode) noexcept;
    void RefreshParameters (float T, bool percMode) noexcept;
    void UpdateTone (float p) noexcept;
    // Clear plus the duckers' envelopes, after a non-finite sample got in.
    void RecoverFromNonFinite() noexcept;
};
