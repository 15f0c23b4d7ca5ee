#pragma once
// Small helpers for the reverb tests: a control record, a frame runner and
// signal measures (decay time, high-frequency balance, single-bin energy).
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/dsp/ReverbEngine.h"
#include "engine/dsp/ReverbStage.h"

namespace reverbtest
{
struct ctl_t
{
    bool perc = false;
    float send = 1.0f;
    float sparkle = 0.0f;
    float tone = 0.4f;
    float size = 0.7f;
    float shape = 0.7f;
    float duck = 0.0f;
};

inline reverb_frame_t Frame (ReverbEngine& e, const ctl_t& c, reverb_frame_t in)
{
    return e.ProcessFrame (in, c.perc, { c.send, 1.0f }, c.sparkle, c.tone, ReverbSizeTerm (c.size), 1.0f - c.shape, c.duck);
}

struct Noise
{
    uint32_t seed = 12345;
    float operator()(int = 0)
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / 8388608.0f - 1.0f;
    }
};

// Mono sum of the wet output for an input signal of `frames` frames then silence.
template <typename Source>
std::vector<float> Render (ReverbEngine& e, const ctl_t& c, int frames, int total, Source src)
{
    std::vector<float> out ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        const float x = i < frames ? src (i) : 0.0f;
        const auto w = Frame (e, c, { x, x });
        out[(size_t) i] = 0.5f * (w.left + w.right);
    }
    return out;
}

// Decay time from the Schroeder curve between -5 and -25 dB, scaled to 60 dB.
// Returns a negative value when the curve never reaches -25 dB.
inline double Rt60 (const std::vector<float>& ir, double rate, size_t from = 0)
{
    std::vector<double> edc (ir.size() - from);
    double acc = 0.0;
    for (size_t i = ir.size(); i-- > from;)
    {
        acc += (double) ir[i] * ir[i];
        edc[i - from] = acc;
    }
    const double total = edc[0];
    double t5 = -1.0, t25 = -1.0;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        const double db = 10.0 * std::log10 (edc[i] / total + 1e-300);
        if (t5 < 0.0 && db <= -5.0)
            t5 = (double) i / rate;
        if (t25 < 0.0 && db <= -25.0)
        {
            t25 = (double) i / rate;
            break;
        }
    }
    return t25 < 0.0 ? -1.0 : 3.0 * (t25 - t5);
}

// Energy of the first difference over the energy of the signal: grows with the
// signal's spectral centroid (0 for DC, 4 for a Nyquist tone).
inline double HighBalance (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0, d = 0.0;
    for (size_t i = from + 1; i < to; ++i)
    {
        e += (double) x[i] * x[i];
        const double df = (double) x[i] - x[i - 1];
        d += df * df;
    }
    return d / (e + 1e-300);
}

// Energy at one frequency (Goertzel) over x[from, to).
inline double BinEnergy (const std::vector<float>& x, size_t from, size_t to, double f, double rate)
{
    const double w = 2.0 * M_PI * f / rate, c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        // Hann window against leakage from the fundamental.
        const double win = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) (i - from) / (double) (to - from));
        const double s = win * x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}
} // namespace reverbtest
