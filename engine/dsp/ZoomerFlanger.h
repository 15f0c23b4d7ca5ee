#pragma once
// Through-zero flanger: a short stereo line read at a delay that arches from
// zero to a couple of milliseconds and back, subtracted from the dry signal.
#include <array>
#include <cstdint>
#include <memory>
#include <xmmintrin.h>

class ZoomerFlanger
{
public:
    static constexpr uint32_t kRingSize = 8192;   // power of two: the write index wraps by mask
    static constexpr uint32_t kRingMask = kRingSize - 1;

    struct stereo_t
    {
        float left;
        float right;
    };

    int32_t rate;
    double phase = 0.0;        // LFO phase in [-1, 1)
    double increment = 0.0;    // phase step per sample
    double depth = 0.0;        // largest delay, samples
    float feedback = 0.0f;
    uint32_t writeIndex = 0;
    float cachedSpeed = 0.0f;
    float cachedGrit = 0.0f;
    std::array<stereo_t, kRingSize> ring {};
    stereo_t last {};

    // A unit for the rate, with the controls of speed 0 and grit 0.5.
    explicit ZoomerFlanger (int32_t sampleRate) noexcept;
    static std::unique_ptr<ZoomerFlanger> Create (uint64_t rate);

    // Recomputes increment, depth and feedback from 0..1 speed and grit.
    void SetControls (float speed, float grit) noexcept;

    // One frame, (left, right) in lanes 0 and 1 (the result's lanes 2 and 3
    // are unspecified); controls are the smoothed 0..1 values.
    __m128 Tick (__m128 frame, float mix, float speed, float grit) noexcept;

    // One frame in place.
    void Tick (float& left, float& right, float mix, float speed, float grit) noexcept
    {
        const __m128 y = Tick (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)), mix, speed, grit);
        left = _mm_cvtss_f32 (y);
        right = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // Chain form: a frame with left/right and a record with zoomer_* and grit.
    template <typename Frame, typename Params>
    Frame Tick (Frame frame, const Params& smoothed) noexcept
    {
        Tick (frame.left, frame.right, smoothed.zoomer_mix, smoothed.zoomer_speed, smoothed.grit);
        return frame;
    }

    // Empties the line and the feedback memory; the LFO and controls stay.
    void Clear() noexcept;

    // Delay in samples at the current phase (0 at the ends of the arch, depth at its top).
    double CurrentDelay() const noexcept { return depth * (1.0 - phase * phase); }
};
