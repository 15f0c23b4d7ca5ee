/*
 * Runs HostedPlugin::Process on its own std::thread, feeding fresh noise into each block, counting
 * blocks in an atomic and folding each block's output check into a running total. Start launches
 * Run, and Stop clears the flag and joins. Output and LastPeak are written by the thread without a
 * lock, so they are meaningful only after Stop.
 */
#include "ProcessingThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace filigree::host
{
namespace
{
// The last peak spans this many blocks, so one quiet block cannot pass for a muted output.
constexpr int kLastBlocks = 64;
} // namespace

ProcessingThread::ProcessingThread (HostedPlugin& p, ChannelLayout l, int size, uint32_t s)
    : plugin (p), layout (l), blockSize (size), seed (s)
{
}

ProcessingThread::~ProcessingThread() { Stop(); }

void ProcessingThread::Start()
{
    running = true;
    thread = std::thread ([this] { Run(); });
}

void ProcessingThread::Stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

bool ProcessingThread::WaitForBlocks (int64_t count)
{
    // The target is relative: `count` more blocks than have gone through so far, whatever the
    // thread did before.
    const auto target = blocks.load() + count;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (blocks.load() < target)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpFor (1);
    }
    return true;
}

void ProcessingThread::Run()
{
    std::mt19937 random (seed);
    const int ins = InputChannels (layout);
    const int outs = OutputChannels (layout);
    // For monoToStereo this is two channels with noise only in the first; clear() zeroes the rest
    // on every block.
    juce::AudioBuffer<float> audio (std::max (ins, outs), blockSize);
    std::vector<double> peaks (kLastBlocks, 0.0);
    size_t next = 0;
    while (running.load())
    {
        audio.clear();
        FillNoise (audio, ins, 0, blockSize, random, 0.25f);
        plugin.Process (audio);
        output_check_t block;
        block.Add (audio, outs);
        output.nonFinite += block.nonFinite;
        output.subnormal += block.subnormal;
        output.samples += block.samples;
        output.peak = std::max (output.peak, block.peak);
        peaks[next++ % peaks.size()] = block.peak;
        blocks.fetch_add (1);
    }
    // With fewer than 64 blocks run, the unused slots stay 0 and cannot raise the maximum.
    lastPeak = *std::max_element (peaks.begin(), peaks.end());
}
} // namespace filigree::host
