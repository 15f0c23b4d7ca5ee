#pragma once
// One stereo biquad section of an ensemble unit, direct form I, both channels
// sharing one set of coefficients.
#include "engine/dsp/StereoDf1.h"

namespace stillwater
{
struct EnsFilter
{
    float x1[2] { 0.0f, 0.0f };
    float x2[2] { 0.0f, 0.0f };
    float y1[2] { 0.0f, 0.0f };
    float y2[2] { 0.0f, 0.0f };
    float b1 = 0.0f;
    float b2 = 0.0f;
    float na1 = 0.0f; // -a1
    float na2 = 0.0f; // -a2
    float a0 = 1.0f;
    float b0 = 0.5f;
    float invA0 = 1.0f;

    float Run (int ch, float x) noexcept
    {
        const float y = invA0 * (b0 * x + b1 * x1[ch] + b2 * x2[ch] + na1 * y1[ch] + na2 * y2[ch]);
        x2[ch] = x1[ch];
        x1[ch] = x;
        y2[ch] = y1[ch];
        y1[ch] = y;
        return y;
    }

    // Both channels at once; the same result as Run (0, left), Run (1, right).
    void Process (float& left, float& right) noexcept
    {
        StereoDf1Step (x1, x2, y1, y2, b0, b1, b2, na1, na2, invA0, left, right);
    }

    // The same step on (left, right) in the low lanes of a register; the high lanes are don't-care.
    __m128 Step (__m128 x) noexcept
    {
        return StereoDf1StepPacked (x1, x2, y1, y2, b0, b1, b2, na1, na2, invA0, x);
    }

    void ClearState() noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
            x1[ch] = x2[ch] = y1[ch] = y2[ch] = 0.0f;
    }
};
} // namespace stillwater
