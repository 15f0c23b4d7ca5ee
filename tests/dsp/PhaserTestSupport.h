#pragma once
// Small helpers shared by the phaser tests: the chain's noise draw and a
// deterministic full-scale noise source for the signal.
#include <cstdint>

namespace phaser_test
{
// 48-bit linear congruential draws in [0, 1 - 2^-23], as the chain hands them out.
struct draw_t
{
    uint64_t state = 0;

    float Next() noexcept
    {
        state = (state * 0x5DEECE66DULL + 0xBULL) & ((1ULL << 48) - 1);
        const float u = (float) (uint32_t) (state >> 16) * 2.3283064e-10f;
        return u > 0.99999988f ? 0.99999988f : u;
    }

    // Uniform in [-1, 1).
    float Bipolar() noexcept { return 2.0f * Next() - 1.0f; }
};
} // namespace phaser_test
