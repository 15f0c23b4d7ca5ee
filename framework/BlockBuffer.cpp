#include "framework/BlockBuffer.h"

#include <algorithm>

namespace stillwater
{
namespace
{
constexpr int kMask = BlockBuffer::kHistory - 1;
static_assert ((BlockBuffer::kHistory & kMask) == 0, "the ring wraps by masking");

void CopyIntoRing (float* ring, int position, const float* source, int count) noexcept
{
    const int first = std::min (count, BlockBuffer::kHistory - position);
    std::copy (source, source + first, ring + position);
    std::copy (source + first, source + count, ring);
}

void CopyFromRing (float* destination, const float* ring, int position, int count) noexcept
{
    const int first = std::min (count, BlockBuffer::kHistory - position);
    std::copy (ring + position, ring + position + first, destination);
    std::copy (ring, ring + (count - first), destination + first);
}
} // namespace

BlockBuffer::BlockBuffer()
    : dry (2, kMaxBlock), history (2, kHistory)
{
    dry.clear();
    history.clear();
}

void BlockBuffer::Reset (int latency) noexcept
{
    // Only the history is read before it is written; `dry` is always filled first.
    history.clear();
    writePosition = {};
    held = std::clamp (latency, 0, kMaxDelay);
}

void BlockBuffer::Process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int keep) noexcept
{
    const int delay = std::clamp (held, 0, kMaxDelay);
    const int samples = std::clamp (numSamples, 0, buffer.getNumSamples());
    const int channels = std::clamp (numChannels, 0, std::min (2, buffer.getNumChannels()));

    for (int c = 0; c < channels && samples > 0; ++c)
    {
        float* ring = history.getWritePointer (c);
        float* io = buffer.getWritePointer (c);
        int position = writePosition[(size_t) c];
        // Pieces of at most kMaxDelay: the oldest sample a piece reads lies
        // `delay` behind its first write, so the ring keeps it.
        for (int start = 0; start < samples; start += kMaxDelay)
        {
            const int count = std::min (kMaxDelay, samples - start);
            CopyIntoRing (ring, position, io + start, count);
            CopyFromRing (io + start, ring, (position - delay) & kMask, count);
            position = (position + count) & kMask;
        }
        writePosition[(size_t) c] = position;
    }
    // The next call starts `keep` samples back in the input history: with
    // keep == held that continues the delay exactly.
    held = std::clamp (keep, 0, kMaxDelay);
}
} // namespace stillwater
