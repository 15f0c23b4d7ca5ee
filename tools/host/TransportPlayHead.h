#pragma once
// The host's transport as the plug-in sees it: playing from sample 0 at
// 120 BPM in 4/4, advanced by every rendered block.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace filigree::host
{
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    void Start (double newSampleRate)
    {
        sampleRate = newSampleRate;
        position = 0;
        playing = true;
    }
    void Stop() { playing = false; }
    void Advance (int frames) { position += frames; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        p.setIsPlaying (playing);
        p.setTimeInSamples (position);
        if (sampleRate > 0.0)
        {
            const double seconds = (double) position / sampleRate;
            p.setTimeInSeconds (seconds);
            p.setPpqPosition (seconds * kBpm / 60.0);
        }
        p.setBpm (kBpm);
        p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        return p;
    }

private:
    static constexpr double kBpm = 120.0;
    double sampleRate = 0.0;
    int64_t position = 0;
    bool playing = false;
};
} // namespace filigree::host
