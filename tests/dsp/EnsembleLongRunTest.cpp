// A day of ensemble modulation at the highest internal rate, without audio:
// only the modulators and the read positions are stepped.
#include "engine/dsp/Ensemble.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace stillwater;

namespace
{
constexpr uint64_t kRate = 176400;
constexpr double kDaySteps = 24.0 * 3600.0 * (double) kRate;

struct run_t
{
    uint32_t model = 0, voice = 0;
    double size = 0.0;
    double lo = 1e300, hi = -1e300; // read-to-write distance range, samples
    double residue = 0.0;          // double position minus a long-double reference
    uint64_t steps = 0;
};

// Steps one voice exactly as Ensemble::Tick moves it, with the write head's
// index advancing by one per step (as Process does after each read).
run_t RunVoice (uint32_t model, uint32_t voice, uint64_t steps)
{
    Ensemble unit (model, kRate);
    EnsModulator m = unit.modulators[voice];
    EnsDelayLine& line = unit.delayLines[voice];
    run_t r;
    r.model = model;
    r.voice = voice;
    r.size = line.size;
    r.steps = steps;
    uint32_t w = line.writeIdx;
    long double reference = line.readPos;
    const long double sizeL = line.size;
    for (uint64_t n = 0; n < steps; ++n)
    {
        const double s = m.Step();
        line.MoveRead (s);
        reference += s;
        if (reference >= sizeL)
            reference -= sizeL;
        double d = (double) w - line.readPos;
        if (d < 0.0)
            d += r.size;
        r.lo = std::min (r.lo, d);
        r.hi = std::max (r.hi, d);
        w = w + 1 == line.size ? 0u : w + 1;
    }
    double e = (double) ((long double) line.readPos - reference);
    if (e > 0.5 * r.size)
        e -= r.size;
    if (e < -0.5 * r.size)
        e += r.size;
    r.residue = e;
    return r;
}

std::vector<run_t> RunAllVoices (uint64_t steps)
{
    std::vector<std::future<run_t>> jobs;
    for (uint32_t model = 0; model < 9; ++model)
        for (uint32_t v = 0; v < Ensemble (model, 1000).voiceCount; ++v)
            jobs.push_back (std::async (std::launch::async, RunVoice, model, v, steps));
    std::vector<run_t> runs;
    for (auto& j : jobs)
        runs.push_back (j.get());
    return runs;
}
} // namespace

// The waveforms are zero-mean, so the only way a head can creep is rounding in
// the position sum. Three minutes of every voice (over 20 cycles of the slowest
// LFO) bound the swing; the rounding residue against a long-double reference,
// taken as a steady drift and scaled linearly to 24 hours (generous for what
// is closer to a random walk), must still leave every read head behind its
// write head, and far from it.
TEST (EnsembleLongRun, ReadHeadsStayBehindTheirWriteHeadsForADay)
{
    const uint64_t steps = 3 * 60 * kRate;
    for (const auto& r : RunAllVoices (steps))
    {
        const double drift = std::fabs (r.residue) * kDaySteps / (double) r.steps;
        EXPECT_GT (r.lo - drift, 1.0) << "model " << r.model << " voice " << r.voice << " drift " << drift;
        EXPECT_LT (r.hi + drift, r.size - 1.0) << "model " << r.model << " voice " << r.voice << " drift " << drift;
        EXPECT_LT (drift, 0.5) << "model " << r.model << " voice " << r.voice;
    }
}

// The literal day: 27 voices x 1.5e10 steps. Minutes of CPU, so only on request
// (FILIGREE_LONG_RUN=1).
TEST (EnsembleLongRun, LiteralDayOnRequest)
{
    const char* on = std::getenv ("FILIGREE_LONG_RUN");
    if (on == nullptr || std::string (on) != "1")
        GTEST_SKIP() << "set FILIGREE_LONG_RUN=1 to step a full day";
    for (const auto& r : RunAllVoices ((uint64_t) kDaySteps))
    {
        EXPECT_GT (r.lo, 1.0) << "model " << r.model << " voice " << r.voice;
        EXPECT_LT (r.hi, r.size - 1.0) << "model " << r.model << " voice " << r.voice;
    }
}
