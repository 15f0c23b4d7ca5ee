/*
 * Replaces the global operator new and delete so that the replaced operators route every request
 * through Allocate. While the current thread is armed by a ScopedAllocationCount, Allocate adds to
 * a process-wide atomic total and to a fixed table of up to 32 distinct calling addresses with
 * per-address counts. AllocationSites copies that table and ClearAllocationSites empties it;
 * neither touches the total. Memory comes from malloc or aligned_alloc, and every delete form
 * hands it to free. The new operators are noinline so the return address they capture is in the
 * code that called new.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Per thread, so allocations on other threads are never counted while one thread is armed.
thread_local bool armed = false;
std::atomic<int64_t> counted { 0 };
// Where counted allocations came from (the caller of operator new); only an
// armed thread writes, and only one thread arms at a time.
constexpr int kMaxSites = 32;
filigree::host::allocation_site_t sites[kMaxSites];
int siteCount = 0;

void Record (const void* caller)
{
    // Relaxed ordering is enough for a plain tally read later.
    counted.fetch_add (1, std::memory_order_relaxed);
    // A repeated caller raises its existing entry instead of adding a new one.
    for (int i = 0; i < siteCount; ++i)
        if (sites[i].caller == caller)
            return (void) ++sites[i].count;
    // Once 32 distinct callers are listed, new callers still count in the total but get no entry.
    if (siteCount < kMaxSites)
        sites[siteCount++] = { caller, 1 };
}

void* Allocate (const void* caller, std::size_t size, std::size_t alignment = 0)
{
    if (armed)
        Record (caller);
    // operator new must return a unique non-null pointer even for size 0, and malloc(0) may return
    // null, which would throw.
    if (size == 0)
        size = 1;
    if (alignment > alignof (std::max_align_t))
        return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
    // malloc already meets any alignment up to max_align_t.
    return std::malloc (size);
}
} // namespace

namespace filigree::host
{
ScopedAllocationCount::ScopedAllocationCount() { armed = true; }
// Arming is a flag, not a count, so the first of nested scopes to end disarms the thread.
ScopedAllocationCount::~ScopedAllocationCount() { armed = false; }
int64_t CountedAllocations() { return counted.load(); }

std::vector<allocation_site_t> AllocationSites()
{
    // Disarmed while copying, because the vector's own allocation would otherwise be recorded into
    // sites during the copy.
    const bool was = armed;
    armed = false;
    std::vector<allocation_site_t> list (sites, sites + siteCount);
    armed = was;
    return list;
}

// Only the site table is cleared; CountedAllocations keeps its total.
void ClearAllocationSites() { siteCount = 0; }
} // namespace filigree::host

// The operator's own return address, which is the code that called new because the operators are
// not inlined.
#define FILIGREE_CALLER __builtin_return_address (0)

__attribute__ ((noinline)) void* operator new (std::size_t size)
{
    if (void* p = Allocate (FILIGREE_CALLER, size))
        return p;
    throw std::bad_alloc();
}
__attribute__ ((noinline)) void* operator new[] (std::size_t size)
{
    if (void* p = Allocate (FILIGREE_CALLER, size))
        return p;
    throw std::bad_alloc();
}
// The nothrow forms return null on failure instead of throwing.
__attribute__ ((noinline)) void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return Allocate (FILIGREE_CALLER, size); }
__attribute__ ((noinline)) void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return Allocate (FILIGREE_CALLER, size); }
__attribute__ ((noinline)) void* operator new (std::size_t size, std::align_val_t a)
{
    if (void* p = Allocate (FILIGREE_CALLER, size, (std::size_t) a))
        return p;
    throw std::bad_alloc();
}
__attribute__ ((noinline)) void* operator new[] (std::size_t size, std::align_val_t a)
{
    if (void* p = Allocate (FILIGREE_CALLER, size, (std::size_t) a))
        return p;
    throw std::bad_alloc();
}
__attribute__ ((noinline)) void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate (FILIGREE_CALLER, size, (std::size_t) a);
}
__attribute__ ((noinline)) void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate (FILIGREE_CALLER, size, (std::size_t) a);
}
// free releases memory from both malloc and aligned_alloc, so the same body serves every form.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
