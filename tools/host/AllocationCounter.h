#pragma once
// Counts operator new calls made by a thread while it has armed the counter.
// The hosted plug-in is a shared object loaded into this process, so its own
// allocations go through the operators this host replaces.
#include <cstdint>
#include <string>
#include <vector>

namespace filigree::host
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();
    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};

// Allocations counted on every thread since the program started.
int64_t CountedAllocations();

// Each place that called operator new while counted, with its count.
struct allocation_site_t
{
    const void* caller = nullptr;
    int64_t count = 0;
};
std::vector<allocation_site_t> AllocationSites();
void ClearAllocationSites();

// "module+0xoffset (function)" for a code address: the function from the
// module's ELF symbol table when it has one (plug-ins keep theirs).
std::string DescribeCodeAddress (const void* address);
} // namespace filigree::host
