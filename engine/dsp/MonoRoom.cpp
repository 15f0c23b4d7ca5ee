/*
 * Runs a mono comb and all-pass reverb that copies juce::Reverb's mono path, and processes two
 * rooms per sample in the lanes of one SSE register. setParameters turns reverb parameters into
 * smoothed targets. setSampleRate sizes the delay lines and resets the smoothers. ProcessPair then
 * reads and writes both rooms' lines, comb memories and smoothers.
 */
#include "engine/dsp/MonoRoom.h"

#include <algorithm>
#include <xmmintrin.h>

MonoRoom::MonoRoom()
{
    // Parameters are set before the rate, so the smoothers' reset in setSampleRate starts them at
    // these targets instead of ramping toward them.
    setParameters (juce::Reverb::Parameters());
    setSampleRate (44100.0);
}

void MonoRoom::setParameters (const juce::Reverb::Parameters& p) noexcept
{
    const float wet = p.wetLevel * 3.0f;
    dryGain.setTargetValue (p.dryLevel * 2.0f);
    // For example, wetLevel 0.5 and width 1 give wet 1.5 and wetGain1 1.5.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    const bool frozen = p.freezeMode >= 0.5f;
    // Freeze sets the input gain to zero, damping to zero and feedback to one, so the combs keep
    // circulating their tail without taking in new input.
    gain = frozen ? 0.0f : 0.015f;
    parameters = p;
    damping.setTargetValue (frozen ? 0.0f : p.damping * 0.4f);
    // roomSize 0..1 maps to feedback 0.7..0.98; for example, 0.5 gives 0.84.
    feedback.setTargetValue (frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
}

void MonoRoom::line_t::SetSize (int newSize)
{
    // At least one slot, so Current and Advance stay in range even at very low rates.
    newSize = std::max (newSize, 1);
    if (newSize != size)
    {
        index = 0;
        buffer.assign ((size_t) newSize, 0.0f);
        size = newSize;
    }
    // Clears the history even when the size is unchanged; in that case the index keeps its
    // position.
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void MonoRoom::setSampleRate (double sampleRate)
{
    static constexpr short kCombTunings[kCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44.1 kHz
    static constexpr short kAllPassTunings[kAllPasses] = { 556, 441, 341, 225 };
    const int intRate = (int) sampleRate;
    for (int i = 0; i < kCombs; ++i)
    {
        // Scales the 44.1 kHz tuning down with integer division; for example, 48000 * 1116 / 44100
        // = 1214.
        combs[(size_t) i].SetSize ((intRate * kCombTunings[i]) / 44100);
        combLast[(size_t) i] = 0.0f;
    }
    for (int i = 0; i < kAllPasses; ++i)
        allPasses[(size_t) i].SetSize ((intRate * kAllPassTunings[i]) / 44100);
    for (auto* s : { &damping, &feedback, &dryGain, &wetGain1 })
        s->reset (sampleRate, 0.01);
}

void MonoRoom::reset() noexcept
{
    for (auto& c : combs)
        std::fill (c.buffer.begin(), c.buffer.end(), 0.0f);
    combLast.fill (0.0f);
    for (auto& a : allPasses)
        std::fill (a.buffer.begin(), a.buffer.end(), 0.0f);
}

void MonoRoom::ProcessPair (MonoRoom& a, MonoRoom& b, float& xa, float& xb) noexcept
{
    // Lane 0 is room a, lane 1 room b; each lane runs juce::Reverb::processMono's
    // operations in order, the "+ 0.1, - 0.1" denormal guard included.
    const __m128 x = _mm_setr_ps (xa, xb, 0.0f, 0.0f);
    const __m128 input = _mm_mul_ps (x, _mm_setr_ps (a.gain, b.gain, 0.0f, 0.0f));
    const __m128 damp = _mm_setr_ps (a.damping.getNextValue(), b.damping.getNextValue(), 0.0f, 0.0f);
    const __m128 fb = _mm_setr_ps (a.feedback.getNextValue(), b.feedback.getNextValue(), 0.0f, 0.0f);
    const __m128 undamped = _mm_sub_ps (_mm_set1_ps (1.0f), damp);
    const __m128 tenth = _mm_set1_ps (0.1f);
    alignas (16) float lanes[4];

    __m128 out = _mm_setzero_ps();
    for (size_t j = 0; j < (size_t) kCombs; ++j)
    {
        float& ca = a.combs[j].Current();
        float& cb = b.combs[j].Current();
        const __m128 o = _mm_setr_ps (ca, cb, 0.0f, 0.0f);
        __m128 last = _mm_add_ps (_mm_mul_ps (o, undamped),
                                  _mm_mul_ps (_mm_setr_ps (a.combLast[j], b.combLast[j], 0.0f, 0.0f), damp));
        // Adding and then subtracting 0.1 flushes tiny values to zero before they are fed back.
        last = _mm_sub_ps (_mm_add_ps (last, tenth), tenth);
        __m128 temp = _mm_add_ps (input, _mm_mul_ps (last, fb));
        temp = _mm_sub_ps (_mm_add_ps (temp, tenth), tenth);
        // Interleaving puts both rooms' new memory and buffer values into one store.
        _mm_store_ps (lanes, _mm_unpacklo_ps (last, temp)); // last a, temp a, last b, temp b
        a.combLast[j] = lanes[0];
        ca = lanes[1];
        b.combLast[j] = lanes[2];
        cb = lanes[3];
        a.combs[j].Advance();
        b.combs[j].Advance();
        // The sum uses the value read before the write, as juce does.
        out = _mm_add_ps (out, o);
    }

    const __m128 half = _mm_set1_ps (0.5f);
    for (size_t j = 0; j < (size_t) kAllPasses; ++j)
    {
        float& pa = a.allPasses[j].Current();
        float& pb = b.allPasses[j].Current();
        const __m128 buffered = _mm_setr_ps (pa, pb, 0.0f, 0.0f);
        __m128 temp = _mm_add_ps (out, _mm_mul_ps (buffered, half));
        temp = _mm_sub_ps (_mm_add_ps (temp, tenth), tenth);
        _mm_store_ps (lanes, temp);
        pa = lanes[0];
        pb = lanes[1];
        a.allPasses[j].Advance();
        b.allPasses[j].Advance();
        // Each all-pass output becomes the next stage's input.
        out = _mm_sub_ps (buffered, out);
    }

    const __m128 dry = _mm_setr_ps (a.dryGain.getNextValue(), b.dryGain.getNextValue(), 0.0f, 0.0f);
    const __m128 wet = _mm_setr_ps (a.wetGain1.getNextValue(), b.wetGain1.getNextValue(), 0.0f, 0.0f);
    // Only lanes 0 and 1 hold results; lanes 2 and 3 are ignored.
    _mm_store_ps (lanes, _mm_add_ps (_mm_mul_ps (out, wet), _mm_mul_ps (x, dry)));
    xa = lanes[0];
    xb = lanes[1];
}
