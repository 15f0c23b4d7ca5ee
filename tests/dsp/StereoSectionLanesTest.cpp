// The stereo section stepped with its coefficients in lanes against the same
// section stepped channel by channel through StereoBiquad::Step: same bits.
#include <cstring>
#include <gtest/gtest.h>

#include "engine/dsp/StereoSectionLanes.h"

namespace
{
// Compares bit patterns rather than values, so a 0 against -0, which == would accept, counts as a
// mismatch.
bool SameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

TEST (StereoSectionLanes, BothChannelsMatchTheScalarSection)
{
    // The three sets cover a bandpass, a shelf and a lowpass at rates from 8000 to 192000 Hz.
    const BiquadCoefs sets[] = { biquad::Bandpass (192000, 913.5015f, 0.52), biquad::HighShelf (96000, 4000.0f, 0.3, 1.4),
                                 biquad::Lowpass (8000, 3100.0f, 0.7) };
    for (size_t s = 0; s < std::size (sets); ++s)
    {
        StereoBiquad lanes, ref;
        lanes.coefs = ref.coefs = sets[s];
        stillwater::df1_coef_lanes_t k;
        // The lane form is built from the same set as the scalar sections.
        k.From (sets[s]);
        uint32_t seed = 5;
        for (int i = 0; i < 4000; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The right input is a scaled copy of the left, except every seventh step, where it is
            // exactly 0. This keeps the channels distinct.
            const float l = (float) (seed >> 8) / 8388608.0f - 1.0f, r = (i % 7 == 0) ? 0.0f : -0.5f * l;
            const __m128 y = stillwater::StereoSectionStep (lanes, k, _mm_setr_ps (l, r, 0.0f, 0.0f));
            // The scalar reference steps channel 0 and then channel 1.
            const float wantL = ref.Step (0, l), wantR = ref.Step (1, r);
            ASSERT_TRUE (SameBits (_mm_cvtss_f32 (y), wantL)
                         && SameBits (_mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1))), wantR))
                << "set " << s << " step " << i;
        }
    }
}
