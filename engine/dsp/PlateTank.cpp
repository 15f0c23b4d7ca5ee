#include "engine/dsp/PlateTank.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

#include "engine/dsp/Tables.h"

namespace
{
// Delay and tap figures of the published tank, in seconds (29,761 Hz samples / 29,761).
constexpr double kLineSeconds[PlateTank::kNumLines] = {
    0.004771345, 0.003595309, 0.012734787, 0.009307483, 0.022579886, 0.149625349,
    0.060481839, 0.1249958,   0.030509727, 0.141695508, 0.089244313, 0.106280031,
};
constexpr float kTapSeconds[PlateTank::kNumTaps] = {
    0.008937872f, 0.09992944f,  0.06427875f, 0.06706764f,  0.06686603f, 0.006283391f, 0.03581869f,
    0.011861161f, 0.121870905f, 0.041262053f, 0.08981553f, 0.070931755f, 0.011256342f, 0.004065724f,
};

// Size columns: T = 0 (size 1), T = 0.5, T = 1 (size 0).
constexpr float kAtLarge[PlateTank::kNumParams] = { 0.85f, 0.8f, 0.81f, 0.83f, 0.71f, 0.63f, 0.4f, 1.2f, 0.64f };
constexpr float kAtMiddle[PlateTank::kNumParams] = { 0.75f, 0.625f, 0.15f, 0.7f, 0.5f, 0.4f, 0.5f, 0.5f, 0.8f };
constexpr float kAtSmall[PlateTank::kNumParams] = { 0.5f, 0.3f, 0.05f, 0.6f, 0.4f, 0.5f, 0.8f, 0.1f, 0.7f };

// The line each output tap reads.
constexpr int kTapLine[PlateTank::kNumTaps] = { 9, 9, 10, 11, 5, 6, 7, 5, 5, 6, 7, 9, 10, 11 };

uint64_t LineLength (int i, uint64_t rate)
{
    return std::max<uint64_t> ((uint64_t) std::llround (kLineSeconds[i] * (double) rate), 1);
}
} // namespace

uint64_t PlateTank::DelayLine::CapacityFor (uint64_t length)
{
    const int bits = (int) std::ceil (std::log2 ((float) length));
    return (uint64_t) 1 << std::max (0, bits);
}

PlateTank::DelayLine::DelayLine (uint64_t len, float* storage)
    : length (std::max<uint64_t> (len, 1)),
      capacity (CapacityFor (length)),
      mask (capacity - 1),
      buffer (storage),
      writeOffset (length - 1),
      modLimit ((float) (length > 2 ? length - 2 : 0))
{
}

void PlateTank::DelayLine::Clear() noexcept
{
    std::fill (buffer, buffer + capacity, 0.0f);
}

PlateTank::PlateTank (uint64_t r) : rate (r)
{
    uint64_t total = 0;
    for (int i = 0; i < kNumLines; ++i)
        total += DelayLine::CapacityFor (LineLength (i, rate));
    block.reset (new float[total]());
    uint64_t start = 0;
    for (int i = 0; i < kNumLines; ++i)
    {
        lines[(size_t) i] = std::make_unique<DelayLine> (LineLength (i, rate), block.get() + start);
        const auto& line = *lines[(size_t) i];
        lanes.lineStart[i] = (uint32_t) start;
        lanes.lineMask[i] = (uint32_t) line.mask;
        lanes.lineWrite[i] = (uint32_t) line.writeOffset;
        start += line.capacity;
    }
    for (int i = 0; i < kNumTaps; ++i)
    {
        taps[(size_t) i] = (uint64_t) ((float) rate * kTapSeconds[i]);
        lanes.tapStart[i] = lanes.lineStart[kTapLine[i]];
        lanes.tapMask[i] = lanes.lineMask[kTapLine[i]];
        lanes.tapOffset[i] = (uint32_t) taps[(size_t) i];
    }

    // The glide runs at rate / 16 updates per second with a 50 ms half-life.
    const float updates = (float) rate * 0.0625f * 50.0f * 0.001f;
    smoothCoef = updates > 0.01f ? 1.0f - std::exp (-0.69314718f / updates) : 1.0f;
    excursion = params[kExcursionMs] * (float) rate / 1000.0f;
    lfoInc = params[kLfoHz] / (float) rate;
}

void PlateTank::SetTargetsForSize (float T) noexcept
{
    for (int i = 0; i < kNumParams; ++i)
    {
        if (T >= 0.5f)
            targets[(size_t) i] = kAtSmall[i] + (2.0f - 2.0f * T) * (kAtMiddle[i] - kAtSmall[i]);
        else
            targets[(size_t) i] = kAtLarge[i] + 2.0f * T * (kAtMiddle[i] - kAtLarge[i]);
    }
}

void PlateTank::Clear() noexcept
{
    for (auto& line : lines)
        line->Clear();
    dampA = dampB = 0.0f;
    lfoPhaseA = 0.25f;
    lfoPhaseB = 0.0f;
}

float PlateTank::ModulatedAllpass (int k, float in, float mod, float g, uint32_t n, uint32_t write) noexcept
{
    // The offset stays well inside the line (the excursion is a few ms of a 20+ ms line);
    // the clamp only guards the conversion.
    const float limit = lines[(size_t) k]->modLimit;
    if (! (mod < limit))
        mod = limit;
    if (! (mod > 0.0f))
        mod = 0.0f;
    // 0 <= mod < 2^31: the signed conversion gives the unsigned one's value, cheaper.
    const auto o = (uint32_t) (int32_t) mod;
    const float f = mod - (float) (int32_t) o;
    const float* B = block.get();
    const uint32_t start = lanes.lineStart[k], mask = lanes.lineMask[k];
    const float d0 = B[start + ((n + o) & mask)];
    const float d = d0 + (B[start + ((n + o + 1) & mask)] - d0) * f;
    const float v = in + g * d;
    block[write] = v;
    return d - g * v;
}

reverb_frame_t PlateTank::Tick (const reverb_frame_t& in) noexcept
{
    if (tickCount == 0)
    {
        for (int i = 0; i < kNumParams; ++i)
            params[(size_t) i] += (targets[(size_t) i] - params[(size_t) i]) * smoothCoef;
        excursion = params[kExcursionMs] * (float) rate / 1000.0f;
        lfoInc = params[kLfoHz] / (float) rate;
    }
    tickCount = (tickCount + 1) & 15u;

    const float decay = params[kDecay];
    const float damping = params[kDamping];
    const float dd1 = params[kDecayDiffusion1];
    const float dd2 = params[kDecayDiffusion2];
    const uint64_t n = ticks;

    // Every head's place in the block for this tick, four at a time: the read
    // heads (rd), the write heads (wr) and the output taps (tp).
    const uint32_t n32 = (uint32_t) n;
    alignas (16) uint32_t rd[12], wr[12], tp[16];
    {
        const __m128i N = _mm_set1_epi32 ((int32_t) n32);
        auto at = [] (const uint32_t* p) { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); };
        for (int g = 0; g < 12; g += 4)
        {
            const __m128i mask = at (lanes.lineMask + g), start = at (lanes.lineStart + g);
            _mm_store_si128 (reinterpret_cast<__m128i*> (rd + g), _mm_add_epi32 (_mm_and_si128 (N, mask), start));
            const __m128i w = _mm_and_si128 (_mm_add_epi32 (N, at (lanes.lineWrite + g)), mask);
            _mm_store_si128 (reinterpret_cast<__m128i*> (wr + g), _mm_add_epi32 (w, start));
        }
        for (int g = 0; g < 16; g += 4)
        {
            const __m128i t = _mm_and_si128 (_mm_add_epi32 (N, at (lanes.tapOffset + g)), at (lanes.tapMask + g));
            _mm_store_si128 (reinterpret_cast<__m128i*> (tp + g), _mm_add_epi32 (t, at (lanes.tapStart + g)));
        }
        // Each index is then one load, not a lane taken out of a register.
        asm ("" : "+m" (rd), "+m" (wr), "+m" (tp));
    }
    float* const B = block.get();

    // The samples' stores may alias any float member: what the tick reads of them, once.
    const float id1 = params[kInputDiffusion1], id2 = params[kInputDiffusion2];
    float dA = dampA, dB = dampB;
    float x = (in.left + in.right) * 0.5f;
    for (int i = 0; i < 4; ++i)
    {
        const float g = i < 2 ? id1 : id2;
        const float d = B[rd[i]];
        const float v = x - g * d;
        B[wr[i]] = v;
        x = d + g * v;
    }

    const float E = excursion;
    const float modA = (stillwater::sine_lut_read<256> (stillwater::sine_lut_256, lfoPhaseA) + 1.0f) * E;
    const float modB = (stillwater::sine_lut_read<256> (stillwater::sine_lut_256, lfoPhaseB) + 1.0f) * E;

    // One half of the figure eight: lines first .. first + 3, fed by the other
    // half's last line (half A: lines 4-7 from 11; half B: lines 8-11 from 7).
    const auto half = [&] (int first, int feedbackLine, float mod, float& damped) {
        const float fed = x + decay * B[rd[feedbackLine]];
        B[wr[first + 1]] = ModulatedAllpass (first, fed, mod, dd1, n32, wr[first]);
        damped += (1.0f - damping) * (B[rd[first + 1]] - damped);
        const float d = B[rd[first + 2]];
        const float v = decay * damped - dd2 * d;
        B[wr[first + 2]] = v;
        B[wr[first + 3]] = d + dd2 * v;
    };
    half (4, 11, modA, dA);
    half (8, 7, modB, dB);

    // Taps 0-6 (lines 9, 9, 10, 11, 5, 6, 7) and 7-13 (lines 5, 5, 6, 7, 9, 10, 11).
    const float left = B[tp[0]] + B[tp[1]] - B[tp[2]] + B[tp[3]] - B[tp[4]] - B[tp[5]] - B[tp[6]];
    const float right = B[tp[7]] + B[tp[8]] - B[tp[9]] + B[tp[10]] - B[tp[11]] - B[tp[12]] - B[tp[13]];

    dampA = dA;
    dampB = dB;

    const float inc = lfoInc;
    lfoPhaseA += inc;
    lfoPhaseB += 1.0007484f * inc;
    // Inside (-1, 1) the truncation is 0 and leaves the phase as it is.
    if (! (std::fabs (lfoPhaseA) < 1.0f))
        lfoPhaseA -= std::trunc (lfoPhaseA);
    if (! (std::fabs (lfoPhaseB) < 1.0f))
        lfoPhaseB -= std::trunc (lfoPhaseB);

    ticks = n + 1;

    const float gain = params[kOutputGain];
    return { gain * left, gain * right };
}
