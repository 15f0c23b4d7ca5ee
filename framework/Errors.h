#pragma once
// The one error code of a processor instance. Any non-zero code silences the
// audio until the user clears it; setting the code already set is free.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace stillwater
{
// Message for a code; "unhandled error" for anything outside 0..6.
const char* ErrorMessage (int32_t code) noexcept;

class Errors
{
public:
    // Records the code and logs its line at once: for threads that may wait
    // on the log file.
    void Set (int32_t newCode);
    // Records the code and leaves its line to WritePending: for the audio
    // thread, which must not wait, allocate or make a system call. One audio
    // thread at a time, as a host calls the processing of one instance.
    void SetOnAudioThread (int32_t newCode) noexcept;
    void Clear();
    int32_t Get() const noexcept { return code.load (std::memory_order_relaxed); }

    // Logs the line of every code set on the audio thread and not logged yet,
    // in order. Called by a thread that may wait; Set and Clear call it first,
    // so the lines keep the order of the events.
    void WritePending();

    std::atomic<int32_t> code { 0 };

private:
    void WritePendingLocked();

    // Onsets waiting for their line. More than fit between two writes would
    // take codes alternating faster than any processing call can set them.
    static constexpr uint32_t kPendingSlots = 8;
    std::array<std::atomic<int32_t>, kPendingSlots> pending {};
    std::atomic<uint32_t> pendingWritten { 0 }; // advanced by the audio thread only
    std::atomic<uint32_t> pendingLogged { 0 };  // advanced under `writing` only
    std::mutex writing;
};
} // namespace stillwater
