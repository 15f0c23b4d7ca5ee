#pragma once
// Shaping and sine lookup tables: per-sample saturation and oscillators cost a
// truncation, two reads and a multiply-add instead of a polynomial or sinf.
// Built once at load time, read-only afterwards on every thread.
#include <array>
#include <cstdint>
#include <functional>

namespace stillwater
{
template <size_t N>
std::array<float, N> ws_lut_helper (const std::function<float (float)>& curve, float range);

// Polynomial of six coefficients, highest power first, evaluated in double.
template <size_t N>
std::array<float, N> ws_lut_helper (const std::array<double, 6>& coefficients, float range);

float softClip (float x, float k);

inline constexpr std::array<double, 6> kCurveA { -0.223278, 1.31439, -2.55746, 1.38114, 0.975031, 0.0127182 };
inline constexpr std::array<double, 6> kCurveB { -0.0970294, 0.671367, -1.42699, 0.586862, 1.1986, 0.0111065 };

extern const float* const shaper_lut_a;   // 256 entries, curve A over range 1.03
extern const float* const sine_lut_512;   // one sine cycle
extern const float* const shaper_lut_b;   // 256 entries, curve B over range 1.02
extern const float* const softclip_lut;   // 256 entries, softClip(k = 1) over range 0.98
extern const float* const sine_lut_256;   // one sine cycle

// Odd-symmetric interpolated read of a 256-entry shaping table; NaN reads the last entry.
inline float ws_lut_read (const float* t, float x) noexcept
{
    const float a = (x < 0.0f ? -x : x) * 128.0f;
    float v;
    // !(a < 255) also catches NaN before any float-to-int conversion.
    if (! (a < 255.0f))
        v = t[255];
    else
    {
        const int i = (int) a;
        v = i > 254 ? t[255] : t[i] + (t[i + 1] - t[i]) * (a - (float) i);
    }
    return x < 0.0f ? -v : v;
}

// Wrapped interpolated read of an N-entry sine table (N a power of two),
// phase in cycles (float phases, as the plate tank keeps them).
template <size_t N>
inline float sine_lut_read (const float* t, float phase) noexcept
{
    const float p = phase * (float) N;
    if (! (p >= -2147483520.0f && p <= 2147483520.0f))
        return 0.0f;
    const int32_t i = (int32_t) p;
    const float f = p - (float) i;
    const auto i0 = (uint32_t) i & (uint32_t) (N - 1);
    const auto i1 = (uint32_t) (i + 1) & (uint32_t) (N - 1);
    return t[i0] + (t[i1] - t[i0]) * f;
}

// Double-phase form used by the modulators that keep phase in [0, 1) as double:
// the fraction is taken in double before narrowing.
template <size_t N>
inline float sine_lut_read (const float* t, double phase) noexcept
{
    const double p = phase * (double) N;
    if (! (p >= -2147483520.0 && p <= 2147483520.0))
        return 0.0f;
    const int32_t i = (int32_t) p;
    const float f = (float) (p - (double) i);
    const auto i0 = (uint32_t) i & (uint32_t) (N - 1);
    const auto i1 = (uint32_t) (i + 1) & (uint32_t) (N - 1);
    return t[i0] + (t[i1] - t[i0]) * f;
}
} // namespace stillwater
