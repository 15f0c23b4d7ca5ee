#pragma once
// Oversampling by quality: quality 0 aims at 88,200 Hz, 1 at 176,400 Hz, any
// other value none; never more than two 2x half-band IIR stages.
#include <juce_dsp/juce_dsp.h>
#include <cstdint>

namespace filigree
{
// Replaces the stages for (quality, host rate) and readies them for blocks of
// up to `blockSize`; returns the number of 2x stages (0, 1 or 2). The
// oversampler always keeps at least a pass-through stage.
int ConfigureOversampler (juce::dsp::Oversampling<float>& oversampler, int32_t quality, uint64_t hostRate,
                          size_t blockSize);

// The latency reported to the host and used by the dry path: the oversampler's
// rounded to the nearest sample, halves away from zero.
int RoundedLatency (const juce::dsp::Oversampling<float>& oversampler) noexcept;
} // namespace filigree
