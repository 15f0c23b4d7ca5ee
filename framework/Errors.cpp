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
    code.exchange (newCode);
    Log (fmt::format ("Fatal error {}: {}", newCode, ErrorMessage (newCode)));
}

void Errors::Clear()
{
    // The exchange cannot erase a code set between a read and a write.
    if (code.exchange (0) != 0)
        Log ("Clearing errors");
}
} // namespace stillwater
