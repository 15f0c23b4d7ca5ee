#pragma once
// Figure-of-eight plate tank (Dattorro's layout) with its published delay and
// tap figures scaled from 29,761 Hz to the engine's rate. The nine tank
// parameters glide toward their targets every 16th tick with a 50 ms half-life.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/dsp/ReverbFrame.h"

class PlateTank
{
public:
    // A line's heads move with the tank's tick counter n: the read head sits at
    // n, the write head writeOffset (length - 1) ahead of it, both masked. Its
    // capacity() samples live in the tank's one block, at storage.
    struct DelayLine
    {
        DelayLine (uint64_t length, float* storage);
        // Capacity (a power of two) for a line of that length.
        static uint64_t CapacityFor (uint64_t length);

        float Read (uint64_t n) const noexcept { return buffer[n & mask]; }
        float At (uint64_t n, uint64_t offset) const noexcept { return buffer[(n + offset) & mask]; }
        void Store (uint64_t n, float v) noexcept { buffer[(n + writeOffset) & mask] = v; }
        void Clear() noexcept;

        uint64_t length;
        uint64_t capacity;
        uint64_t mask;
        float* buffer; // inside the tank's block
        uint64_t writeOffset;
        float modLimit; // largest modulation offset the line takes, length - 2 (0 for short lines)
    };

    enum Param
    {
        kInputDiffusion1, kInputDiffusion2, kDecay, kDecayDiffusion1, kDecayDiffusion2,
        kDamping, kLfoHz, kExcursionMs, kOutputGain, kNumParams
    };

    static constexpr int kNumLines = 12;
    static constexpr int kNumTaps = 14;

    explicit PlateTank (uint64_t rate);

    reverb_frame_t Tick (const reverb_frame_t& in) noexcept;

    // Targets from the engine's size term T (1 at size 0, 0 at size 1).
    void SetTargetsForSize (float T) noexcept;

    // Zeroes the audio history and puts the LFOs back at their start phases.
    void Clear() noexcept;

    uint64_t rate;
    std::unique_ptr<float[]> block; // every line's samples, line after line
    std::array<std::unique_ptr<DelayLine>, kNumLines> lines;
    std::array<uint64_t, kNumTaps> taps {};
    float dampA = 0.0f, dampB = 0.0f;
    float lfoPhaseA = 0.25f, lfoPhaseB = 0.0f;
    std::array<float, kNumParams> params { 0.75f, 0.625f, 0.5f, 0.7f, 0.5f, 0.005f, 0.5f, 0.7f, 1.0f };
    std::array<float, kNumParams> targets { 0.75f, 0.625f, 0.15f, 0.7f, 0.5f, 0.4f, 0.5f, 0.5f, 0.8f };
    float smoothCoef = 1.0f;
    uint32_t tickCount = 0;
    uint64_t ticks = 0; // the heads' position, never reset (Clear keeps it)
    // From params, refreshed with each glide step: excursion in samples, LFO increment.
    float excursion = 0.0f;
    float lfoInc = 0.0f;

private:
    // Per line (lanes 0-11) and per tap (lanes 0-13): where it starts in the block,
    // its mask, the write head's offset and the taps' offsets, 32 bits wide (every
    // mask is below 2^32, so the low half of the tick counter gives the same index).
    struct index_lanes_t
    {
        alignas (16) uint32_t lineStart[12] {};
        alignas (16) uint32_t lineMask[12] {};
        alignas (16) uint32_t lineWrite[12] {};
        alignas (16) uint32_t tapStart[16] {};
        alignas (16) uint32_t tapMask[16] {};
        alignas (16) uint32_t tapOffset[16] {};
    };
    index_lanes_t lanes;

    float ModulatedAllpass (int line, float in, float mod, float g, uint32_t n, uint32_t write) noexcept;
};
