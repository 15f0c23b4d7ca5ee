#pragma once
// Small spectrum helpers for DSP tests: an in-place radix-2 FFT, averaged
// power spectra of a noise-driven unit, and peak search in a band.
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

namespace testing_dsp
{
inline void Fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double ang = -2.0 * 3.14159265358979323846 / (double) len;
        const std::complex<double> wl (std::cos (ang), std::sin (ang));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < len / 2; ++k, w *= wl)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Uniform noise in [-1, 1) from a fixed-seed generator, the same on every run.
struct Noise
{
    uint64_t s = 0x9E3779B97F4A7C15ull;
    float operator()()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (float) ((double) (s >> 11) * (2.0 / 9007199254740992.0) - 1.0);
    }
};

// Power spectrum (size/2 + 1 bins) of a unit driven by white noise, averaged over
// Hann-windowed segments after a settling time.
inline std::vector<double> NoiseSpectrum (const std::function<float (float)>& unit, size_t size, int segments,
                                          int settle)
{
    Noise noise;
    for (int i = 0; i < settle; ++i)
        unit (noise());
    std::vector<double> power (size / 2 + 1, 0.0);
    std::vector<std::complex<double>> buf (size);
    for (int s = 0; s < segments; ++s)
    {
        for (size_t i = 0; i < size; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * (double) i / (double) size);
            buf[i] = w * unit (noise());
        }
        Fft (buf);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm (buf[k]);
    }
    return power;
}

// Frequency of the strongest bin between lo and hi Hz.
inline double PeakIn (const std::vector<double>& power, double binHz, double lo, double hi)
{
    size_t best = 0;
    for (auto k = (size_t) std::ceil (lo / binHz); k <= (size_t) (hi / binHz) && k < power.size(); ++k)
        if (best == 0 || power[k] > power[best])
            best = k;
    return (double) best * binHz;
}

// Mean power between lo and hi Hz.
inline double BandPower (const std::vector<double>& power, double binHz, double lo, double hi)
{
    double sum = 0.0;
    int count = 0;
    for (auto k = (size_t) std::ceil (lo / binHz); k <= (size_t) (hi / binHz) && k < power.size(); ++k, ++count)
        sum += power[k];
    return count > 0 ? sum / count : 0.0;
}
} // namespace testing_dsp
