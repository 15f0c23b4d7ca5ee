#pragma once
// What one line of the table times: a chain of processors over a stereo
// buffer. A stereo processor takes the buffer as it is; a mono one runs as a
// pair, one per channel (as a host runs a mono effect on a stereo track); a
// mono-in, stereo-out one gets the channels' mean.
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace filigree::bench
{
class Subject
{
public:
    explicit Subject (std::string nameToUse) : name (std::move (nameToUse)) {}

    // Adds a processor; a mono one needs a twin for the right channel.
    // Returns an empty string, or why the layout cannot be run.
    std::string Add (std::unique_ptr<juce::AudioProcessor> processor,
                     std::unique_ptr<juce::AudioProcessor> rightTwin = nullptr);

    void Prepare (double sampleRate, int blockSize);
    void Process (juce::AudioBuffer<float>& stereo, juce::MidiBuffer& midi) noexcept;
    void Release();

    std::string name;
    // Runs after preparation: parameters are set here (the settings file is
    // written before preparation by `beforePrepare`).
    std::function<void()> beforePrepare, afterPrepare;
    // Extra check of the processor's own state (an in-process error code).
    std::function<bool()> errorFree;
    // Filigree lines must be audible; a peer's silence is only reported.
    bool mustBeAudible = false;

private:
    enum class Kind { stereo, dualMono, monoToStereo };
    struct stage_t
    {
        Kind kind;
        std::unique_ptr<juce::AudioProcessor> left, right;
    };
    std::vector<stage_t> stages;
};
} // namespace filigree::bench
