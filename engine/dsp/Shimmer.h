#pragma once
// The sparkle network: the reverb's previous output passes four modulated echo
// lines, is mixed with the conditioned reverb input, and feeds eight readers,
// four of them reading at twice the write speed (one octave up). Paired,
// filtered and cross-fed, their DC-free sum returns to the reverb's room input.
#include <array>
#include <cstdint>
#include <emmintrin.h>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/EnsDelayLine.h"
#include "engine/dsp/EnsModulator.h"
#include "engine/dsp/LineQuad.h"
#include "engine/dsp/QuadDf1.h"
#include "engine/dsp/ReverbFrame.h"

class ReverbShimmer
{
public:
    static constexpr int kNumLines = 12;

    explicit ReverbShimmer (uint64_t rate);

    // One frame: lastOut is the reverb output of the previous frame, y the
    // tone-banded reverb input, s the sparkle, T the size term, G the gain.
    reverb_frame_t Process (const reverb_frame_t& lastOut, const reverb_frame_t& y, float s, float T, float G) noexcept;

    // Zeroes the audio history; positions, modulator phases and the gate stay.
    void Clear() noexcept;

    // Amount of shimmer for a sparkle value, by mode, times the size lift.
    static float Gain (float sparkle, float T, bool percMode) noexcept;

    // The input shelves, (left, right) in lanes 0 and 1 (section 0).
    stillwater::QuadDf1 lowShelf;
    stillwater::QuadDf1 highShelf;
    std::array<stillwater::EnsDelayLine, kNumLines> shiftLines;
    std::array<stillwater::EnsModulator, 2> mods;
    double dcCoef = 0.0;
    double dcState[2] {};
    // Voice pair k's low-pass and all-pass: quad k / 2, section k % 2.
    std::array<stillwater::QuadDf1, 2> lowpassPairs;
    std::array<stillwater::QuadDf1, 2> allpassPairs;
    float echoFeedback[4] {};
    float voiceFeedback[8] {};
    float gateCoef = 0.0f;
    float gate = 0.0f;

    // The lines' constants in lanes, four lines (0-3, 4-7, 8-11) a register.
    std::array<stillwater::line_quad_t, 3> quads;

private:
    // Lines First .. First + 3: moves their read heads by the speeds (lanes 0, 1 in
    // s01, lanes 2, 3 in s23) and returns what they read before this frame's writes,
    // faded near the write head when Fade (lines 0-7).
    template <int First, bool Fade>
    __m128 ReadQuad (__m128d s01, __m128d s23) noexcept;
};
