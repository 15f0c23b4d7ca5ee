#include "framework/BlockBuffer.h"

#include <algorithm>

namespace stillwater
{
BlockBuffer::BlockBuffer()
    : dry (2, kMaxBlock), carry (2, kMaxDelay), scratch (2, kMaxBlock)
{
    dry.clear();
    carry.clear();
    scratch.clear();
}

void BlockBuffer::Reset (int latency) noexcept
{
    dry.clear();
    carry.clear();
    scratch.clear();
    held = std::clamp (latency, 0, kMaxDelay);
}

void BlockBuffer::Process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int keep) noexcept
{
    const int h = std::min (held, numSamples);
    const int k = std::clamp (std::min (numSamples, keep), 0, kMaxDelay);
    numChannels = std::min (numChannels, 2);
    if (numChannels > 0 && numSamples > 0 && numSamples <= kMaxBlock)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            if (h > 0)
            {
                if (numSamples - h > 0)
                    scratch.copyFrom (c, h, buffer, c, 0, numSamples - h);
                scratch.copyFrom (c, 0, carry, c, 0, h);
            }
            if (k > 0)
                carry.copyFrom (c, 0, buffer, c, numSamples - k, k);
            if (h > 0)
                buffer.copyFrom (c, 0, scratch, c, 0, numSamples);
        }
    }
    held = k;
}
} // namespace stillwater
