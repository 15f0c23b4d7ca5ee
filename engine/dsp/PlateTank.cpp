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
      writeIdx (length - 1),
      readIdx (0)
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
    const float limit = (float) (line.length > 2 ? line.length - 2 : 0);
    if (! (mod < limit))
        mod = limit;
    if (! (mod > 0.0f))
        mod = 0.0f;
    const auto o = (uint64_t) mod;
    const float f = mod - (float) o;
    const float d0 = line.At (o);
    const float d = d0 + (line.At (o + 1) - d0) * f;
    const float v = in + g * d;
    line.Store (v);
    return d - g * v;
}

reverb_frame_t PlateTank::Tick (const reverb_frame_t& in) noexcept
{
    if (tickCount == 0)
        for (int i = 0; i < kNumParams; ++i)
            params[(size_t) i] += (targets[(size_t) i] - params[(size_t) i]) * smoothCoef;
    tickCount = (tickCount + 1) & 15u;

    const float decay = params[kDecay];
    const float damping = params[kDamping];
    const float dd1 = params[kDecayDiffusion1];
    const float dd2 = params[kDecayDiffusion2];
    auto& L = lines;

    float x = (in.left + in.right) * 0.5f;
    for (int i = 0; i < 4; ++i)
    {
        const float g = i < 2 ? params[kInputDiffusion1] : params[kInputDiffusion2];
        auto& line = *L[(size_t) i];
        const float d = line.Read();
        const float v = x - g * d;
        line.Store (v);
        x = d + g * v;
    }

    const float E = params[kExcursionMs] * (float) rate / 1000.0f;
    const float modA = (stillwater::sine_lut_read<256> (stillwater::sine_lut_256, lfoPhaseA) + 1.0f) * E;
    const float modB = (stillwater::sine_lut_read<256> (stillwater::sine_lut_256, lfoPhaseB) + 1.0f) * E;

    // Half A.
    {
        const float a = x + decay * L[11]->Read();
        L[5]->Store (ModulatedAllpass (*L[4], a, modA, dd1));
        dampA += (1.0f - damping) * (L[5]->Read() - dampA);
        const float d = L[6]->Read();
        const float v = decay * dampA - dd2 * d;
        L[6]->Store (v);
        L[7]->Store (d + dd2 * v);
    }
    // Half B.
    {
        const float b = x + decay * L[7]->Read();
        L[9]->Store (ModulatedAllpass (*L[8], b, modB, dd1));
        dampB += (1.0f - damping) * (L[9]->Read() - dampB);
        const float d = L[10]->Read();
        const float v = decay * dampB - dd2 * d;
        L[10]->Store (v);
        L[11]->Store (d + dd2 * v);
    }

    const auto& t = taps;
    const float left = L[9]->At (t[0]) + L[9]->At (t[1]) - L[10]->At (t[2]) + L[11]->At (t[3])
                     - L[5]->At (t[4]) - L[6]->At (t[5]) - L[7]->At (t[6]);
    const float right = L[5]->At (t[7]) + L[5]->At (t[8]) - L[6]->At (t[9]) + L[7]->At (t[10])
                      - L[9]->At (t[11]) - L[10]->At (t[12]) - L[11]->At (t[13]);

    const float inc = params[kLfoHz] / (float) rate;
    lfoPhaseA += inc;
    lfoPhaseB += 1.0007484f * inc;
    lfoPhaseA -= std::trunc (lfoPhaseA);
    lfoPhaseB -= std::trunc (lfoPhaseB);

    for (auto& line : L)
        line->Advance();

    const float gain = params[kOutputGain];
    return { gain * left, gain * right };
}
