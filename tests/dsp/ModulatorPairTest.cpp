// Two modulators stepped in lanes against the same modulators stepped one by one
// through EnsModulator::Step: same speeds and phases, bit for bit, also near the
// phase wraps, with a phase outside the table's range, or a pair that takes the
// modulators' own step (a waveform off, a clipped triangle).
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "engine/dsp/ModulatorPair.h"

using stillwater::EnsModulator;

namespace
{
bool SameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

TEST (ModulatorPair, EveryLaneMatchesTheModulatorsOwnStep)
{
    struct row_t
    {
        const char* what;
        EnsModulator a, b;
    };
    const row_t rows[] = {
        { "sparkle", EnsModulator (0.001, 0.21, 0.001, 0.2, 48000, 0.0, 0.5),
          EnsModulator (0.001, 0.23, 0.0013, 0.24, 48000, 0.0, 1.5) },
        { "vibrato and pre-delay", EnsModulator (0.0004, 0.291, 0.01, 2.8, 8000, 0.0, 0.5),
          EnsModulator (0.004, 0.61, 0.002, 2.04, 8000, 0.0, 0.5) },
        // Fast enough to wrap every few steps, from phases just below the wraps.
        { "fast, at the wraps", EnsModulator (0.3, 1900.0, 0.2, 3100.0, 8000, 0.999999, 1.9999999),
          EnsModulator (2.0, 3999.0, 1.5, 7000.0, 8000, 1.0 - 1e-12, 2.0 - 1e-12) },
        // Phases far outside 0..1 take the table read's out-of-range branch.
        { "phase out of range", EnsModulator (0.01, 1.0, 0.01, 1.0, 8000, 1e7, 0.5),
          EnsModulator (0.01, 1.0, 0.01, 1.0, 8000, std::numeric_limits<double>::quiet_NaN(), 0.5) },
        { "one sine off", EnsModulator (0.0, 0.3, 0.01, 2.0, 8000, 0.1, 0.2),
          EnsModulator (0.004, 0.61, 0.002, 2.04, 8000, 0.0, 0.5) },
        { "one triangle off", EnsModulator (0.004, 0.61, 0.002, 2.04, 8000, 0.0, 0.5),
          EnsModulator (0.01, 0.3, 1e-6, 2.0, 8000, 0.1, 0.2) },
        { "clipped", EnsModulator (0.004, 0.61, 0.002, 2.04, 8000, 0.0, 0.5),
          EnsModulator (0.01, 0.3, 0.02, 2.0, 8000, 0.1, 0.2, true, 0.3) },
    };
    for (const auto& r : rows)
    {
        EnsModulator la = r.a, lb = r.b, ra = r.a, rb = r.b;
        for (int i = 0; i < 20000; ++i)
        {
            alignas (16) double got[2];
            _mm_store_pd (got, stillwater::StepModulatorPair (la, lb));
            const double wantA = ra.Step(), wantB = rb.Step();
            ASSERT_TRUE (SameBits (got[0], wantA) && SameBits (got[1], wantB))
                << r.what << " step " << i << ": " << got[0] << " vs " << wantA << ", " << got[1] << " vs " << wantB;
            ASSERT_TRUE (SameBits (la.sinePhase, ra.sinePhase) && SameBits (la.triPhase, ra.triPhase)
                         && SameBits (lb.sinePhase, rb.sinePhase) && SameBits (lb.triPhase, rb.triPhase))
                << r.what << " step " << i;
        }
    }
}
