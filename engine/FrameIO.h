#pragma once
// Frame readers and writers between an internal-rate block and the chain,
// chosen once per block by the output channel count.
#include <juce_dsp/juce_dsp.h>

#include "engine/AudioFrame.h"

#include <cstring>
#include <emmintrin.h>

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

// The same reads and writes with the frame in lanes 0 and 1 of a register and
// the channel pointers taken once (lanes 2 and 3 of a read are unspecified).
struct StereoLanes
{
    float* left;
    float* right;
    explicit StereoLanes (juce::dsp::AudioBlock<float>& block) noexcept
        : left (block.getChannelPointer (0)), right (block.getChannelPointer (1))
    {
    }
    __m128 Read (size_t i) const noexcept { return _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)); }
    void Write (size_t i, __m128 f) const noexcept
    {
        _mm_store_ss (left + i, f);
        _mm_store_ss (right + i, _mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
    }
};

struct MonoLanes
{
    float* samples;
    explicit MonoLanes (juce::dsp::AudioBlock<float>& block) noexcept : samples (block.getChannelPointer (0)) {}
    __m128 Read (size_t i) const noexcept
    {
        const __m128 x = _mm_load_ss (samples + i);
        return _mm_unpacklo_ps (x, x);
    }
    void Write (size_t i, __m128 f) const noexcept
    {
        samples[i] = (_mm_cvtss_f32 (f) + _mm_cvtss_f32 (_mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)))) * 0.5f;
    }
};

// A frame between its record and its register form.
// The record's two floats are the low eight bytes, as a register holds them.
static_assert (sizeof (frame_t) == sizeof (double));
inline frame_t FrameFromLanes (__m128 f) noexcept
{
    frame_t r;
    const double low = _mm_cvtsd_f64 (_mm_castps_pd (f));
    std::memcpy (static_cast<void*> (&r), &low, sizeof r);
    return r;
}

inline __m128 LanesFromFrame (frame_t f) noexcept
{
    double low;
    std::memcpy (&low, &f, sizeof low);
    return _mm_castpd_ps (_mm_set_sd (low));
}

struct MonoWriter
{
    juce::dsp::AudioBlock<float>& block;
    void operator() (size_t i, frame_t f) const noexcept { block.setSample (0, (int) i, (f.left + f.right) * 0.5f); }
};
} // namespace filigree
