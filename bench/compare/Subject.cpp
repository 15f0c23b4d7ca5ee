/*
 * Runs an ordered list of processors as one effect on a stereo buffer. Add classifies each
 * processor by its channel layout into a stage; Prepare calls beforePrepare, prepares every
 * processor, then calls afterPrepare; Process runs the stages in order, in place, on the same
 * buffer; Release frees every processor's resources and drops all stages.
 */
#include "Subject.h"

namespace filigree::bench
{
std::string Subject::Add (std::unique_ptr<juce::AudioProcessor> processor,
                          std::unique_ptr<juce::AudioProcessor> rightTwin)
{
    if (processor == nullptr)
        return "no processor";
    const int in = processor->getTotalNumInputChannels();
    const int out = processor->getTotalNumOutputChannels();
    stage_t stage;
    // Accepted layouts are two-in two-out, one-in one-out with a twin, and one-in two-out;
    // anything else is refused and the processor destroyed. A twin passed with any other layout is
    // dropped.
    if (in == 2 && out == 2)
        stage.kind = Kind::stereo;
    else if (in == 1 && out == 1 && rightTwin != nullptr)
        stage.kind = Kind::dualMono;
    else if (in == 1 && out == 2)
        stage.kind = Kind::monoToStereo;
    else
        return "unsupported channel layout " + std::to_string (in) + " in, " + std::to_string (out) + " out";
    stage.left = std::move (processor);
    if (stage.kind == Kind::dualMono)
        stage.right = std::move (rightTwin);
    stages.push_back (std::move (stage));
    return {};
}

void Subject::Prepare (double sampleRate, int blockSize)
{
    if (beforePrepare)
        beforePrepare();
    for (auto& s : stages)
    {
        s.left->setRateAndBufferSizeDetails (sampleRate, blockSize);
        s.left->prepareToPlay (sampleRate, blockSize);
        if (s.right != nullptr)
        {
            s.right->setRateAndBufferSizeDetails (sampleRate, blockSize);
            s.right->prepareToPlay (sampleRate, blockSize);
        }
    }
    // Running last means afterPrepare's parameter changes follow every stage's preparation.
    if (afterPrepare)
        afterPrepare();
}

void Subject::Process (juce::AudioBuffer<float>& stereo, juce::MidiBuffer& midi) noexcept
{
    const int n = stereo.getNumSamples();
    for (auto& s : stages)
    {
        switch (s.kind)
        {
            case Kind::stereo:
                s.left->processBlock (stereo, midi);
                break;
            case Kind::dualMono:
            {
                // Each channel is wrapped in a one-channel buffer over the same memory, so each
                // twin processes its own channel in place with no copy.
                float* l[] = { stereo.getWritePointer (0) };
                float* r[] = { stereo.getWritePointer (1) };
                juce::AudioBuffer<float> left (l, 1, n), right (r, 1, n);
                s.left->processBlock (left, midi);
                s.right->processBlock (right, midi);
                break;
            }
            case Kind::monoToStereo:
            {
                // The left channel becomes the mean of both, 0.4 and -0.2 giving 0.1, and the
                // one-input processor then writes both output channels.
                float* l = stereo.getWritePointer (0);
                const float* r = stereo.getReadPointer (1);
                for (int i = 0; i < n; ++i)
                    l[i] = 0.5f * (l[i] + r[i]);
                s.left->processBlock (stereo, midi);
                break;
            }
        }
    }
}

void Subject::Release()
{
    for (auto& s : stages)
    {
        s.left->releaseResources();
        if (s.right != nullptr)
            s.right->releaseResources();
    }
    // Clearing the stages destroys the owned processors.
    stages.clear();
}
} // namespace filigree::bench
