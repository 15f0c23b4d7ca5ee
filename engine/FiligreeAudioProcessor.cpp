#include "engine/FiligreeAudioProcessor.h"

#include "engine/Parameters.h"

#include <limits>

namespace
{
constexpr const char* kRawOrder[] = {
    "zoomer.mix", "zoomer.speed", "phaser.mix", "phaser.speed", "phaser.width", "phaser.depth", "phaser.overdrive",
    "voice.mix", "voice.vowel", "voice.tone", "chorus.mix", "chorus.halo", "chorus.tone", "chorus.invertedmono",
    "reverb.mix", "reverb.size", "reverb.shape", "reverb.tone", "sparkle", "reverb.percmode", "grit", "level", "bypass",
};
} // namespace

FiligreeAudioProcessor::FiligreeAudioProcessor()
    : valueTreeState (*this, nullptr, juce::Identifier ("filigree"), filigree::MakeParameterLayout())
{
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = valueTreeState.getRawParameterValue (kRawOrder[i]);
}

FiligreeAudioProcessor::~FiligreeAudioProcessor() = default;

void FiligreeAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    hostRate = (uint64_t) sampleRate;
    blockSize = (uint64_t) juce::jmax (0, samplesPerBlock);
    internalRate = hostRate.load();
    processingMode = 2;
    preparedSinceBlock = true;
}

void FiligreeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int in = getTotalNumInputChannels();
    const int out = getTotalNumOutputChannels();
    const bool ioOk = (in == 1 && out == 1) || (in == 1 && out == 2) || (in == 2 && out == 2);
    if (! ioOk)
        errors.Set (1);
    if (errors.Get() != 0)
    {
        buffer.clear();
        return;
    }
    if (in == 1 && out == 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    CheckOutputLevel (juce::dsp::AudioBlock<float> (buffer));
    if (errors.Get() != 0)
        buffer.clear();
}

double FiligreeAudioProcessor::getTailLengthSeconds() const
{
    return std::numeric_limits<double>::infinity();
}

juce::AudioProcessorParameter* FiligreeAudioProcessor::getBypassParameter() const
{
    return valueTreeState.getParameter ("bypass");
}

juce::AudioProcessorEditor* FiligreeAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool FiligreeAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return true;
    const int in = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const int out = layouts.getMainOutputChannels();
    if (in == 0 || out == 0)
        return true;
    return (in == 1 && out == 1) || (in == 1 && out == 2) || (in == 2 && out == 2);
}

void FiligreeAudioProcessor::ResetDspState()
{
    blockBuffer.Reset (getLatencySamples());
    oversampling.reset();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FiligreeAudioProcessor();
}
