#pragma once
// A mono comb/all-pass room with juce::Reverb's tunings, parameters, smoothing
// and arithmetic (its mono path, bit for bit), so that the input stage's two
// rooms can run side by side in the lanes of one SSE register. Also without
// juce::Reverb's integer division per filter and sample.
#include <array>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

class MonoRoom
{
public:
    static constexpr int kCombs = 8;
    static constexpr int kAllPasses = 4;

    MonoRoom();

    const juce::Reverb::Parameters& getParameters() const noexcept { return parameters; }
    void setParameters (const juce::Reverb::Parameters& newParams) noexcept;
    // Sizes the filters for the rate (allocates when a size changes) and clears them.
    void setSampleRate (double sampleRate);
    // Zeroes the filters' history; their positions stay.
    void reset() noexcept;

    // One sample through room a and one through room b, in place.
    static void ProcessPair (MonoRoom& a, MonoRoom& b, float& xa, float& xb) noexcept;

private:
    struct line_t
    {
        std::vector<float> buffer;
        int size = 0;
        int index = 0;

        void SetSize (int newSize);
        float& Current() noexcept { return buffer[(size_t) index]; }
        void Advance() noexcept { index = index + 1 >= size ? 0 : index + 1; }
    };

    juce::Reverb::Parameters parameters;
    float gain = 0.015f;
    std::array<line_t, kCombs> combs;
    std::array<float, kCombs> combLast {};
    std::array<line_t, kAllPasses> allPasses;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1;
};
