#include "engine/dsp/Biquad.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>

namespace
{
double Magnitude (const BiquadCoefs& c, double f, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * f / rate);
    const auto z2 = z1 * z1;
    const auto num = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2;
    const auto den = (double) c.a0 - (double) c.na1 * z1 - (double) c.na2 * z2;
    return std::abs (num / den);
}

double Db (double m) { return 20.0 * std::log10 (m); }
} // namespace

TEST (Biquad, DesignsHaveTheirCookbookResponses)
{
    const double rate = 48000.0;
    const double minus6 = 0.7079457843841379, minus24 = 0.251188643150958;
    struct row_t { const char* name; BiquadCoefs c; double f; double expectDb; double tolDb; };
    const row_t rows[] = {
        // Shelves reach 2 x (dB / 40) x 20 = their gain far from the corner.
        { "low shelf, DC", biquad::LowShelf (48000, 100.0f, minus6, 1.6), 0.0, -6.0, 0.01 },
        { "low shelf, far above", biquad::LowShelf (48000, 100.0f, minus6, 1.6), 10000.0, 0.0, 0.1 },
        { "high shelf, near Nyquist", biquad::HighShelf (48000, 2000.0f, minus24, 0.76), 23000.0, -24.0, 0.3 },
        { "high shelf, DC", biquad::HighShelf (48000, 2000.0f, minus24, 0.76), 1.0, 0.0, 0.01 },
        { "all-pass, low", biquad::Allpass (48000, 3000.0f, 1.8), 100.0, 0.0, 1e-4 },
        { "all-pass, at f", biquad::Allpass (48000, 3000.0f, 1.8), 3000.0, 0.0, 1e-4 },
        { "all-pass, high", biquad::Allpass (48000, 3000.0f, 1.8), 20000.0, 0.0, 1e-4 },
        // alpha = sin w / D, so D = 2Q and the peak of a low-/high-pass at f is Q.
        { "low-pass, DC", biquad::Lowpass (48000, 7600.0f, 1.42), 1.0, 0.0, 0.01 },
        { "low-pass, at f", biquad::Lowpass (48000, 7600.0f, 1.42), 7600.0, Db (0.71), 0.01 },
        { "high-pass, at f", biquad::Highpass (48000, 160.0f, 0.54), 160.0, Db (0.27), 0.01 },
        { "high-pass, high", biquad::Highpass (48000, 160.0f, 0.54), 10000.0, 0.0, 0.01 },
        { "band-pass, peak", biquad::Bandpass (48000, 600.0f, 0.4), 600.0, 0.0, 1e-3 },
        { "band-pass, far below", biquad::Bandpass (48000, 600.0f, 0.4), 20.0, -15.6, 0.3 },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (Db (Magnitude (r.c, r.f, rate)), r.expectDb, r.tolDb) << r.name;
    // The high-pass blocks DC.
    EXPECT_LT (Magnitude (biquad::Highpass (48000, 100.0f, 0.54), 0.0, rate), 1e-4);
}

TEST (Biquad, DesignsThatFailTheirChecksLeaveHalfGain)
{
    struct row_t { const char* name; BiquadCoefs c; };
    const row_t rows[] = {
        // Above 0.46 x rate: the shimmer's low-passes and the room all-passes at 16 kHz.
        { "low-pass 7600 at 16 kHz", biquad::Lowpass (16000, 7600.0f, 1.42) },
        { "all-pass 11000 at 16 kHz", biquad::Allpass (16000, 11000.0f, 0.8) },
        { "high shelf above limit", biquad::HighShelf (8000, 4000.0f, 0.5, 1.4) },
        { "band-pass at rate 0", biquad::Bandpass (0, 600.0f, 0.4) },
        // Negative alpha for a shelf.
        { "shelf with negative divisor", biquad::LowShelf (48000, 100.0f, 0.7, -1.6) },
        // a0 + a1 + a2 of a high-pass is 2 - 2 cos w: tiny for a very low corner.
        { "high-pass far too low", biquad::Highpass (384000, 10.0f, 0.54) },
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (r.c.b0, 0.5f) << r.name;
        EXPECT_EQ (r.c.b1, 0.0f) << r.name;
        EXPECT_EQ (r.c.b2, 0.0f) << r.name;
        EXPECT_EQ (r.c.na1, 0.0f) << r.name;
        EXPECT_EQ (r.c.na2, 0.0f) << r.name;
        EXPECT_EQ (r.c.a0, 1.0f) << r.name;
        EXPECT_EQ (r.c.invA0, 1.0f) << r.name;
    }
    // Just inside the limit still designs.
    EXPECT_NE (biquad::Lowpass (16600, 7600.0f, 1.42).b0, 0.5f);
}

TEST (Biquad, StereoChannelsKeepSeparateStateAndRunDirectFormOne)
{
    StereoBiquad f;
    f.coefs = biquad::Lowpass (44100, 1000.0f, 1.4);
    MonoBiquad m;
    m.coefs = f.coefs;
    // The left channel of a stereo section matches a mono section fed the same signal,
    // whatever the right channel carries.
    for (int i = 0; i < 64; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = (float) ((i * 7919) % 13) - 6.0f;
        f.Process (l, r);
        EXPECT_FLOAT_EQ (l, m.Process (i == 0 ? 1.0f : 0.0f)) << i;
    }
    f.ClearState();
    m.ClearState();
    float l = 0.0f, r = 0.0f;
    f.Process (l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
    EXPECT_EQ (m.Process (0.0f), 0.0f);
    // The unity record passes exactly.
    StereoBiquad u;
    u.coefs = BiquadCoefs::Unity();
    l = 0.3f, r = -0.7f;
    u.Process (l, r);
    EXPECT_EQ (l, 0.3f);
    EXPECT_EQ (r, -0.7f);
}
