#include "engine/dsp/ZoomerFlanger.h"

#include "engine/dsp/StereoDf1.h"

#include <cmath>

ZoomerFlanger::ZoomerFlanger (int32_t sampleRate) noexcept : rate (sampleRate)
{
    SetControls (0.0f, 0.5f);
}

std::unique_ptr<ZoomerFlanger> ZoomerFlanger::Create (uint64_t sampleRate)
{
    return std::make_unique<ZoomerFlanger> ((int32_t) sampleRate);
}

void ZoomerFlanger::SetControls (float s, float g) noexcept
{
    const auto lerp = [] (float a, float b, float u) { return a + (b - a) * u; };
    const float mapped = s < 0.5f ? lerp (0.03f, 0.385f, 2.0f * s) : lerp (0.9f, 0.385f, 2.0f - 2.0f * s);
    const float hz = std::pow (10.0f, 3.0f * mapped - 2.0f);
    increment = (double) (2.0f * hz) / (double) rate;

    const float a = lerp (0.38f, 0.41f, g);
    depth = (double) ((float) rate * 2000.0f / 176400.0f * a * a);
    // Only rates far above any supported one reach this: the read must stay inside the line.
    if (! (depth <= (double) (kRingSize - 2)))
        depth = depth > 0.0 ? (double) (kRingSize - 2) : 0.0;

    feedback = lerp (0.24f, 0.33f, g) * 1.8f - 0.8f;
    cachedSpeed = s;
    cachedGrit = g;
}

__m128 ZoomerFlanger::Tick (__m128 x, float m, float s, float g) noexcept
{
    if (std::fabs (s - cachedSpeed) >= 1e-5f || std::fabs (g - cachedGrit) >= 1e-5f)
        SetControls (s, g);

    phase += increment;
    if (phase > 1.0)
        phase -= 2.0;

    // Both channels in the low lanes of one register, each lane the scalar
    // operations in order.
    using stillwater::LoadPair;
    using stillwater::StorePair;
    writeIndex = (writeIndex + 1) & kRingMask;
    StorePair (&ring[writeIndex].left, _mm_add_ps (x, _mm_mul_ps (_mm_set1_ps (feedback), LoadPair (&last.left))));

    double pos = (double) writeIndex - depth * (1.0 - phase * phase);
    if (pos < 0.0)
        pos += (double) kRingSize;
    if (! (pos >= 0.0 && pos < (double) kRingSize))
        pos = (double) writeIndex;
    // The fraction comes from the unwrapped integer part: a position that rounds up to
    // the ring's length must not become a fraction of 8,192.
    const auto whole = (uint32_t) pos;
    const uint32_t i = whole & kRingMask;
    const uint32_t j = (i + 1) & kRingMask;
    const float r = (float) pos - (float) whole;

    const __m128 a = LoadPair (&ring[i].left), b = LoadPair (&ring[j].left);
    const __m128 d = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), _mm_set1_ps (r)));
    StorePair (&last.left, d);

    const __m128 wet = _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (_mm_set1_ps (0.8f), d)), x);
    return _mm_add_ps (x, _mm_mul_ps (_mm_set1_ps (m), wet));
}

void ZoomerFlanger::Clear() noexcept
{
    ring.fill ({ 0.0f, 0.0f });
    last = { 0.0f, 0.0f };
}
