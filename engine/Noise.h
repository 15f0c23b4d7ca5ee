#pragma once
// The chain's 48-bit linear congruential noise source, drawn by the chorus and
// the phaser. Every instance starts from state 0 and yields the same sequence.
#include <cstdint>

namespace filigree
{
// Advances `state` one step and returns u in [0, 1 - 2^-23].
inline float NextNoiseFrom (uint64_t& state) noexcept
{
    state = (state * 0x5DEECE66DULL + 0xBULL) & ((1ULL << 48) - 1);
    const auto bits = (uint32_t) (state >> 16);
    const float u = (float) bits * 2.3283064365386963e-10f; // 2^-32
    // Values near 2^32 round to 1.0 in the conversion.
    constexpr float kLargest = 0.99999988079071044921875f;  // 1 - 2^-23
    return u > kLargest ? kLargest : u;
}
} // namespace filigree
