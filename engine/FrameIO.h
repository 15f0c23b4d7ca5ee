#pragma once
// Frame readers and writers between an internal-rate block and the chain,
// chosen once per block by the output channel count.
#include <juce_dsp/juce_dsp.h>

#include "engine/AudioFrame.h"

namespace filigree
{
using frame_t = stillwater::audioframe_any_t<float>;

struct StereoReader
{
    const juce::dsp::AudioBlock<float>& block;
    frame_t operator() (size_t i) const noexcept { return { block.getSample (0, (int) i), block.getSample (1, (int) i) }; }
};

struct MonoReader
{
    const juce::dsp::AudioBlock<float>& block;
    frame_t operator() (size_t i) const noexcept
    {
        const float x = block.getSample (0, (int) i);
        return { x, x };
    }
};

struct StereoWriter
{
    juce::dsp::AudioBlock<float>& block;
    void operator() (size_t i, frame_t f) const noexcept
    {
        block.setSample (0, (int) i, f.left);
        block.setSample (1, (int) i, f.right);
    }
};

struct MonoWriter
{
    juce::dsp::AudioBlock<float>& block;
    void operator() (size_t i, frame_t f) const noexcept { block.setSample (0, (int) i, (f.left + f.right) * 0.5f); }
};
} // namespace filigree
