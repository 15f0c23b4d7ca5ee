/*
 * Builds the delay line's zeroed buffer and supplies its static helpers: milliseconds to samples,
 * the position rewrap, and clearing.
 */
#include "engine/dsp/EnsDelayLine.h"

#include <algorithm>
#include <cmath>

namespace stillwater
{
EnsDelayLine::EnsDelayLine (uint32_t nominal, bool fadeOn, float fadeWidthSamples)
{
    // The clamp to 1..2^27 keeps size = 2k within 2^28, the bound the inline conversions rely on.
    const uint32_t k = std::clamp<uint32_t> (nominal, 1u, 1u << 27);
    size = 2 * k;
    sizeF = (float) size;
    sizeD = (double) size;
    buffer = std::make_unique<float[]> (size); // value-initialised: zeroed
    writeIdx = k;
    fade = fadeOn;
    fadeWidth = fadeWidthSamples;
}

uint32_t EnsDelayLine::SamplesFor (float ms, uint64_t rate) noexcept
{
    const float samples = (float) rate * ms * 0.001f;
    if (! (samples > 0.0f))
        return 0;
    if (! (samples < 134217728.0f)) // 2^27: far beyond any line this product builds
        return 1u << 27;
    return (uint32_t) samples;
}

double EnsDelayLine::Rewrap (double p, double sizeD) noexcept
{
    if (! (sizeD > 0.0) || ! std::isfinite (p))
        return 0.0;
    // p - size * floor(p / size): p = -3 with size 100 gives 97. Rounding can land exactly on
    // size, hence the final test.
    p -= sizeD * std::floor (p / sizeD);
    return p >= 0.0 && p < sizeD ? p : 0.0;
}

void EnsDelayLine::Clear() noexcept
{
    if (buffer)
        std::fill (buffer.get(), buffer.get() + size, 0.0f);
}
} // namespace stillwater
