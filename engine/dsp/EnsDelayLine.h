#pragma once
// A modulated fractional delay line: the read head moves at a variable speed
// (about one sample per sample) while the write head moves at exactly one.
// Shared by the ensemble voices and the reverb engine's modulated lines.
#include <cmath>
#include <cstdint>
#include <memory>

namespace stillwater
{
struct EnsDelayLine
{
    std::unique_ptr<float[]> buffer;
    uint32_t size = 0;
    float sizeF = 0.0f;
    double sizeD = 0.0; // size, kept converted for the per-sample wrap
    // Double on purpose: a float position drifts against the exact integer write
    // head by its rounding error every sample and crosses it after a few hours.
    // With float speeds and size < 2^28 every sum here is even exact.
    double readPos = 0.0;
    uint32_t readIdx = 0;
    uint32_t nextIdx = 0;
    uint32_t writeIdx = 0;
    float frac = 0.0f;
    bool fade = false;
    float fadeWidth = 0.0f;

    EnsDelayLine() = default;
    // A line of 2 * nominal zeroed samples whose write head starts nominal samples
    // ahead of the read head; nominal is raised to 1 so the line is never empty.
    explicit EnsDelayLine (uint32_t nominal, bool fadeOn = false, float fadeWidthSamples = 0.0f);
    EnsDelayLine (EnsDelayLine&&) noexcept = default;
    EnsDelayLine& operator= (EnsDelayLine&&) noexcept = default;
    EnsDelayLine (const EnsDelayLine&) = delete;
    EnsDelayLine& operator= (const EnsDelayLine&) = delete;

    // trunc(ms * rate * 0.001) in single precision (rate first converted to float);
    // NaN, negative or huge products give 0 / are clamped.
    static uint32_t SamplesFor (float ms, uint64_t rate) noexcept;

    // Takes the speed in double: narrowing it to float first biases a constant
    // speed (a clipped triangle) by its rounding error, which adds up over days.
    void MoveRead (double speed) noexcept;
    float Process (float x) noexcept;
    // Process for a line built without the fade: the same value without the test.
    float ProcessUnfaded (float x) noexcept;
    // Brings any position (also NaN, infinite or negative) into 0 <= p < sizeD.
    static double Rewrap (double p, double sizeD) noexcept;
    // Zeroes the stored audio; positions stay.
    void Clear() noexcept;
};

inline void EnsDelayLine::MoveRead (double speed) noexcept
{
    readPos += speed;
    // In range is the common case: one test for it, the wrap and the repair behind it.
    if (! (readPos >= 0.0 && readPos < sizeD))
    {
        if (readPos >= sizeD)
            readPos -= sizeD;
        // A speed outside 0..size (or NaN) must not take the index out of the buffer.
        if (! (readPos >= 0.0 && readPos < sizeD))
            readPos = Rewrap (readPos, sizeD);
    }
    // 0 <= readPos < size <= 2^28: the signed conversions give the same values
    // as the unsigned ones and cost fewer instructions.
    const auto i = (int32_t) readPos;
    readIdx = (uint32_t) i;
    nextIdx = readIdx + 1 >= size ? 0u : readIdx + 1;
    frac = (float) (readPos - (double) i);
}

inline float EnsDelayLine::ProcessUnfaded (float x) noexcept
{
    const float a = buffer[readIdx];
    const float y = a + (buffer[nextIdx] - a) * frac;
    buffer[writeIdx] = x;
    writeIdx = writeIdx + 1 >= size ? 0u : writeIdx + 1;
    return y;
}

inline float EnsDelayLine::Process (float x) noexcept
{
    const float a = buffer[readIdx];
    float y = a + (buffer[nextIdx] - a) * frac;
    if (fade)
    {
        const float W = fadeWidth;
        const float pos = (float) readPos;
        const float w = (float) (int32_t) writeIdx; // writeIdx < 2^28
        const float d = std::fabs (pos - w);
        if (d < W)
            y = y * d / W;
        else
        {
            float ra = pos + W;
            float rb = w + W;
            if (! (ra < sizeF))
                ra -= sizeF;
            if (! (rb < sizeF))
                rb -= sizeF;
            const float d2 = std::fabs (ra - rb);
            if (d2 < W)
                y = y * d2 / W;
        }
    }
    buffer[writeIdx] = x;
    writeIdx = writeIdx + 1 >= size ? 0u : writeIdx + 1;
    return y;
}
} // namespace stillwater
