#include "framework/Errors.h"

#include "framework/Log.h"

#include <fmt/format.h>

namespace stillwater
{
namespace
{
const char* const kMessages[] = {
    "",
    "Unsupported IO configuration",
    "Reinstall - broken resource file",
    "Reinstall - can't find image",
    "Reinstall - resources not readable",
    "Contact support - data not writable",
    "Output exceeds +24dBfs",
};

void LogOnset (int32_t code) { Log (fmt::format ("Fatal error {}: {}", code, ErrorMessage (code))); }
} // namespace

const char* ErrorMessage (int32_t code) noexcept
{
    if (code < 0 || code > 6)
        return "unhandled error";
    return kMessages[code];
}

void Errors::Set (int32_t newCode)
{
    // A persisting condition is logged once: no text built, nothing touched.
    const auto current = code.load (std::memory_order_relaxed);
    if (current != 0 && current == newCode)
        return;
    std::lock_guard<std::mutex> lock (writing);
    WritePendingLocked();
    code.exchange (newCode);
    LogOnset (newCode);
}

void Errors::SetOnAudioThread (int32_t newCode) noexcept
{
    const auto current = code.load (std::memory_order_relaxed);
    if (current != 0 && current == newCode)
        return;
    // Queued before the code is stored: a Clear that sees the code has its line to write first.
    const auto slot = pendingWritten.load (std::memory_order_relaxed);
    if (slot - pendingLogged.load (std::memory_order_acquire) < kPendingSlots)
    {
        pending[slot % kPendingSlots].store (newCode, std::memory_order_relaxed);
        pendingWritten.store (slot + 1, std::memory_order_release);
    }
    code.exchange (newCode);
}

void Errors::Clear()
{
    std::lock_guard<std::mutex> lock (writing);
    // The exchange cannot erase a code set between a read and a write.
    const bool wasSet = code.exchange (0) != 0;
    WritePendingLocked();
    if (wasSet)
        Log ("Clearing errors");
}

void Errors::WritePending()
{
    std::lock_guard<std::mutex> lock (writing);
    WritePendingLocked();
}

void Errors::WritePendingLocked()
{
    auto logged = pendingLogged.load (std::memory_order_relaxed);
    for (const auto written = pendingWritten.load (std::memory_order_acquire); logged != written; ++logged)
    {
        LogOnset (pending[logged % kPendingSlots].load (std::memory_order_relaxed));
        // Frees the slot only once it has been read.
        pendingLogged.store (logged + 1, std::memory_order_release);
    }
}
} // namespace stillwater
