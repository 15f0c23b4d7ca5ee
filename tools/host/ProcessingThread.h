#pragma once
// An audio thread for the validation: processes noise through a prepared
// plug-in block after block until stopped, while the test's own thread does
// something else to the same instance.
#include <atomic>
#include <cstdint>
#include <thread>

#include "HostedPlugin.h"
#include "ValidateSupport.h"

namespace filigree::host
{
class ProcessingThread
{
public:
    ProcessingThread (HostedPlugin& plugin, ChannelLayout layout, int blockSize, uint32_t seed);
    ~ProcessingThread();

    void Start();
    void Stop();
    // Blocks processed so far (any thread).
    int64_t Blocks() const { return blocks.load(); }
    // Waits until `count` more blocks went through, or ~5 s passed (message thread: keeps pumping).
    bool WaitForBlocks (int64_t count);

    // After Stop: everything the thread saw, and the peak of its last blocks
    // (a muted plug-in shows there).
    const output_check_t& Output() const { return output; }
    double LastPeak() const { return lastPeak; }

private:
    void Run();

    HostedPlugin& plugin;
    ChannelLayout layout;
    int blockSize;
    uint32_t seed;
    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<int64_t> blocks { 0 };
    output_check_t output;
    double lastPeak = 0.0;
};
} // namespace filigree::host
