// processBlock never allocates, in steady state or when it meets an error:
// operator new is replaced for the whole test binary and counts calls made
// while a thread has armed it.
#include "ProcessorRig.h"
#include "support/FileCallTrap.h"
#include "support/LogLines.h"
#include "support/HeldLock.h"
#include "support/Seconds.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <thread>

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;

void* Allocate (std::size_t size, std::size_t alignment = 0)
{
    if (counting)
        ++allocations;
    if (size == 0)
        size = 1;
    void* p = alignment > alignof (std::max_align_t) ? std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                                                      : std::malloc (size);
    return p;
}
} // namespace

// The replacements pair operator new with free by design; GCC, seeing both
// inlined into one caller, takes that for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new (std::size_t size)
{
    if (void* p = Allocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return Allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return Allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)
{
    if (void* p = Allocate (size, (std::size_t) a))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t a) { return operator new (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

using namespace filigree::test;

TEST (Allocation, CounterSeesAnAllocationOnTheArmedThread)
{
    counting = true;
    allocations = 0;
    int* volatile p = new int (3); // volatile: the allocation may not be elided
    counting = false;
    delete p;
    EXPECT_EQ (allocations, 1);
}

namespace
{
// Every unit's own controls, moved between blocks so each runs through its
// control updates too (ranges 0..100, halo 0..8, switches 0..1).
struct moving_t
{
    const char* id;
    float range;
};
constexpr moving_t kUnitControls[] = {
    { "voice.vowel", 100.0f }, { "voice.tone", 100.0f }, { "zoomer.speed", 100.0f }, { "chorus.halo", 8.0f },
    { "chorus.tone", 100.0f }, { "chorus.invertedmono", 1.0f }, { "phaser.speed", 100.0f }, { "phaser.width", 100.0f },
    { "phaser.depth", 100.0f }, { "phaser.overdrive", 1.0f }, { "grit", 100.0f },
};
constexpr const char* kMixes[] = { "voice.mix", "zoomer.mix", "chorus.mix", "phaser.mix", "reverb.mix" };

// Allocations counted over 64 steady-state blocks. With fullMix every unit's
// mix stays at 100, so every unit runs on every sample; otherwise the mixes
// move too and the gates open and close.
int SteadyStateAllocations (int quality, int outs, bool fullMix)
{
    ProcessorRig rig (quality, outs == 1 ? 1 : 2, outs);
    rig.Prepare (48000, 256);
    rig.head.playing = true;
    for (const char* id : kMixes)
        rig.Set (id, 100.0f);
    juce::AudioBuffer<float> buffer (outs, 256);
    juce::MidiBuffer midi;
    const auto fill = [&] (int n) {
        buffer.setSize (outs, n, false, false, true);
        for (int c = 0; c < outs; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) i));
    };
    for (int warm = 0; warm < 4; ++warm)
    {
        fill (256);
        rig.p->processBlock (buffer, midi);
    }
    int total = 0;
    for (int block = 0; block < 64; ++block)
    {
        // Parameters move and bypass toggles between blocks, as a host would.
        rig.Set ("level", (float) ((block * 37) % 100));
        if (! fullMix)
            for (const char* id : kMixes)
                rig.Set (id, (float) ((block * 37) % 100));
        for (const auto& control : kUnitControls)
            rig.Set (control.id, control.range * (float) ((block * 29) % 101) * 0.01f);
        rig.Set ("bypass", ! fullMix && (block / 8) % 2 == 1 ? 1.0f : 0.0f);
        const int n = (int) ((block * 53) % 301); // 0 .. 300: empty and oversized blocks too
        fill (n);
        counting = true;
        allocations = 0;
        rig.p->processBlock (buffer, midi);
        counting = false;
        total += allocations;
    }
    EXPECT_EQ (rig.p->errors.Get(), 0);
    return total;
}
} // namespace

TEST (Allocation, SteadyStateProcessBlockAllocatesNothing)
{
    for (bool fullMix : { false, true })
        for (int quality : { 0, 1, 2 })
            for (int outs : { 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << "quality " << quality << ", outputs " << outs
                                                 << (fullMix ? ", every unit at full mix" : ", mixes moving"));
                EXPECT_EQ (SteadyStateAllocations (quality, outs, fullMix), 0);
            }
}

// The audio thread only records an error's code: with another process holding
// the log file's lock, a block that trips the automute allocates nothing,
// opens, locks, writes and sleeps on nothing (those calls are trapped on its
// thread) and returns at once. Each onset's line is in the log all the same:
// once the lock is free, and before the instance is gone.
TEST (Allocation, AnAutomuteTripTouchesNoFileAndItsLineFollows)
{
    const std::string line = "Fatal error 6: Output exceeds +24dBfs";
    ProcessorRig rig (2);
    rig.Prepare (44100, 64);
    const auto log = rig.home.DataFolder().getChildFile ("filigree.log");
    const auto count = [&] { const auto lines = LinesOf (log); return std::count (lines.begin(), lines.end(), line); };
    HeldLock holder (log, LOCK_EX);
    ASSERT_TRUE (holder.Held());

    juce::AudioBuffer<float> loud (2, 64);
    juce::MidiBuffer midi;
    const auto loudBlock = [&] {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (loud.getWritePointer (c), 20.0f, 64);
        rig.p->processBlock (loud, midi);
    };
    double seconds = 0.0;
    int allocated = -1;
    const auto trapped = FileCallsDuring ([&] {
        seconds = SecondsOf ([&] {
            counting = true;
            allocations = 0;
            loudBlock();
            counting = false;
        });
        allocated = allocations;
    });
    ASSERT_TRUE (trapped.armed);
    EXPECT_EQ (trapped.calls, 0) << "first trapped system call: " << trapped.firstNumber;
    EXPECT_EQ (allocated, 0);
    EXPECT_LT (seconds, 0.5); // far under the log lock's 1.5 s wait, with room for a loaded machine
    EXPECT_EQ (rig.p->errors.Get(), 6);
    EXPECT_FALSE (NotSilent ({ loud.getReadPointer (0), loud.getReadPointer (0) + 64 }));

    holder.Release();
    for (int i = 0; i < 100 && count() == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (count(), 1);

    // A second onset, and the instance goes at once.
    rig.p->errors.Clear();
    loudBlock();
    rig.p.reset();
    EXPECT_EQ (count(), 2);
    const auto lines = LinesOf (log);
    const auto cleared = std::find (lines.begin(), lines.end(), "Clearing errors");
    EXPECT_TRUE (cleared != lines.end() && std::find (lines.begin(), cleared, line) != cleared
                 && std::find (cleared, lines.end(), line) != lines.end());
}
