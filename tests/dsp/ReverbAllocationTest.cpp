// The reverb allocates in its constructor only: processing, mode switches and
// Clear run on the audio thread. Counts this thread's calls of operator new.
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <new>

#include "ReverbTestSupport.h"

namespace
{
thread_local long allocations = 0;
}

void* operator new (std::size_t n)
{
    ++allocations;
    if (void* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n) { return operator new (n); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (ReverbAllocation, OnlyTheConstructorAllocates)
{
    const long before = allocations;
    auto e = std::make_unique<ReverbEngine> (96000);
    ASSERT_GT (allocations, before); // the counter sees the engine's buffers

    const long built = allocations;
    reverbtest::ctl_t c;
    reverbtest::Noise n;
    reverb_controls_t sm, tg;
    tg.mix = 0.8f, tg.sparkle = 1.0f, tg.size = 0.95f;
    float l[256], r[256];
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 256; ++i)
            l[i] = n(), r[i] = n();
        tg.percMode = (block / 10) % 2 == 1; // switch modes back and forth
        tg.size = block % 3 == 0 ? 0.1f : 0.95f;
        RunReverbStage (*e, l, r, 256, sm, tg, 96000);
        RunReverbStage (*e, l, nullptr, 256, sm, tg, 96000);
        if (block == 25)
            e->Clear();
    }
    reverbtest::Frame (*e, c, { 0.1f, 0.1f });
    EXPECT_EQ (allocations, built);
}
