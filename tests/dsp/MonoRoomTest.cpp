// The input stage's rooms must sound exactly as juce::Reverb's mono path did:
// the committed reference render and the tuned room levels rest on it.
#include "engine/dsp/MonoRoom.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
juce::Reverb::Parameters RoomParameters (float size, float damping, float freeze = 0.0f)
{
    juce::Reverb::Parameters p;
    p.roomSize = size;
    p.damping = damping;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = 1.0f;
    p.freezeMode = freeze;
    return p;
}

bool Same (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

TEST (MonoRoom, PairMatchesJuceReverbMonoPath)
{
    struct case_t
    {
        double rateA, rateB;
        float dryLevel;
    };
    // Two detuned rates as the input stage uses them, a high rate, and a dry part.
    for (const case_t c : { case_t { 44100.0, 44100.0 * 0.97, 0.0f }, case_t { 192000.0, 186240.0, 0.0f },
                            case_t { 48000.0, 32000.0, 0.3f } })
    {
        juce::Reverb refA, refB;
        MonoRoom a, b;
        const auto prepare = [] (auto& room, double rate, juce::Reverb::Parameters p) {
            room.setSampleRate (rate);
            room.setParameters (p);
        };
        auto pa = RoomParameters (0.88f, 0.4375f), pb = RoomParameters (0.881f, 0.4275f);
        pa.dryLevel = pb.dryLevel = c.dryLevel;
        prepare (refA, c.rateA, pa);
        prepare (a, c.rateA, pa);
        prepare (refB, c.rateB, pb);
        prepare (b, c.rateB, pb);

        for (int n = 0; n < 20000; ++n)
        {
            // Ramps while the parameters move, a freeze, a reset, loud and quiet input.
            if (n == 3000 || n == 9000 || n == 14000)
            {
                const auto p = RoomParameters (0.3f + 1e-4f * (float) (n / 100), 0.1f, n == 9000 ? 1.0f : 0.0f);
                refA.setParameters (p);
                a.setParameters (p);
                refB.setParameters (p);
                b.setParameters (p);
            }
            if (n == 6000)
            {
                refA.reset();
                a.reset();
            }
            float xa = 1e6f * std::sin (0.013f * (float) n) * (n % 2000 < 500 ? 1.0f : 1e-6f);
            float xb = n < 100 ? 1e6f : 0.0f;
            float ra = xa, rb = xb;
            refA.processMono (&ra, 1);
            refB.processMono (&rb, 1);
            MonoRoom::ProcessPair (a, b, xa, xb);
            ASSERT_TRUE (Same (xa, ra)) << "room a at " << n << " (" << c.rateA << " Hz): " << xa << " vs " << ra;
            ASSERT_TRUE (Same (xb, rb)) << "room b at " << n << " (" << c.rateB << " Hz): " << xb << " vs " << rb;
        }
        EXPECT_EQ (a.getParameters().roomSize, refA.getParameters().roomSize);
    }
}
