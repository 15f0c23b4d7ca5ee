#include "engine/dsp/PlateTank.h"

#include <algorithm>
#include <cmath>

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

uint64_t CapacityFor (uint64_t length)
{
    const int bits = (int) std::ceil (std::log2 ((float) length));
    return (uint64_t) 1 << std::max (0, bits);
}
} // namespace

PlateTank::DelayLine::DelayLine (uint64_t len)
    : length (std::max<uint64_t> (len, 1)),
      capacity (CapacityFor (length)),
      mask (capacity - 1),
      buffer (new float[capacity]()),
      writeOffset (length - 1),
      modLimit ((float) (length > 2 ? length - 2 : 0))
{
}

void PlateTank::DelayLine::Clear() noexcept
{
    std::fill (buffer.get(), buffer.get() + capacity, 0.0f);
}

PlateTank::PlateTank (uint64_t r) : rate (r)
{
    for (int i = 0; i < kNumLines; ++i)
        lines[(size_t) i] = std::make_unique<DelayLine> ((uint64_t) std::llround (kLineSeconds[i] * (double) rate));
    for (int i = 0; i < kNumTaps; ++i)
        taps[(size_t) i] = (uint64_t) ((float) rate * kTapSeconds[i]);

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

float PlateTank::ModulatedAllpass (DelayLine& line, float in, float mod, float g) noexcept
{
    // The offset stays well inside the line (the excursion is a few ms of a 20+ ms line);
    // the clamp only guards the conversion.
    const float limit = line.modLimit;
    if (! (mod < limit))
        mod = limit;
    if (! (mod > 0.0f))
        mod = 0.0f;
    // 0 <= mod < 2^31: the signed conversion gives the unsigned one's value, cheaper.
    const auto o = (uint64_t) (int32_t) mod;
    const float f = mod - (float) (int32_t) o;
    const float d0 = line.At (ticks, o);
    const float d = d0 + (line.At (ticks, o + 1) - d0) * f;
    const float v = in + g * d;
    line.Store (ticks, v);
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
    DelayLine& L0 = *lines[0];
    DelayLine& L1 = *lines[1];
    DelayLine& L2 = *lines[2];
    DelayLine& L3 = *lines[3];
    DelayLine& L4 = *lines[4];
    DelayLine& L5 = *lines[5];
    DelayLine& L6 = *lines[6];
    DelayLine& L7 = *lines[7];
    DelayLine& L8 = *lines[8];
    DelayLine& L9 = *lines[9];
    DelayLine& L10 = *lines[10];
    DelayLine& L11 = *lines[11];

    float x = (in.left + in.right) * 0.5f;
    {
        DelayLine* diffusers[4] = { &L0, &L1, &L2, &L3 };
        for (int i = 0; i < 4; ++i)
        {
            const float g = i < 2 ? params[kInputDiffusion1] : params[kInputDiffusion2];
            auto& line = *diffusers[i];
            const float d = line.Read (n);
            const float v = x - g * d;
            line.Store (n, v);
            x = d + g * v;
        }
    }

    const float E = excursion;
    const float modA = (stillwater::sine_lut_read<256> (stillwater::sine_lut_256, lfoPhaseA) + 1.0f) * E;
    const float modB = (stillwater::sine_lut_read<256> (stillwater::sine_lut_256, lfoPhaseB) + 1.0f) * E;

    // Half A.
    {
        const float a = x + decay * L11.Read (n);
        L5.Store (n, ModulatedAllpass (L4, a, modA, dd1));
        dampA += (1.0f - damping) * (L5.Read (n) - dampA);
        const float d = L6.Read (n);
        const float v = decay * dampA - dd2 * d;
        L6.Store (n, v);
        L7.Store (n, d + dd2 * v);
    }
    // Half B.
    {
        const float b = x + decay * L7.Read (n);
        L9.Store (n, ModulatedAllpass (L8, b, modB, dd1));
        dampB += (1.0f - damping) * (L9.Read (n) - dampB);
        const float d = L10.Read (n);
        const float v = decay * dampB - dd2 * d;
        L10.Store (n, v);
        L11.Store (n, d + dd2 * v);
    }

    const auto& t = taps;
    const float left = L9.At (n, t[0]) + L9.At (n, t[1]) - L10.At (n, t[2]) + L11.At (n, t[3])
                     - L5.At (n, t[4]) - L6.At (n, t[5]) - L7.At (n, t[6]);
    const float right = L5.At (n, t[7]) + L5.At (n, t[8]) - L6.At (n, t[9]) + L7.At (n, t[10])
                      - L9.At (n, t[11]) - L10.At (n, t[12]) - L11.At (n, t[13]);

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
