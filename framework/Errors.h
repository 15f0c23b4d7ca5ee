#pragma once
// The one error code of a processor instance. Any non-zero code silences the
// audio until the user clears it; setting the code already set is free.
#include <atomic>
#include <cstdint>

namespace stillwater
{
// Message for a code; "unhandled error" for anything outside 0..6.
const char* ErrorMessage (int32_t code) noexcept;

class Errors
{
public:
    void Set (int32_t newCode);
    void Clear();
    int32_t Get() const noexcept { return code.load (std::memory_order_relaxed); }

    std::atomic<int32_t> code { 0 };
};
} // namespace stillwater
