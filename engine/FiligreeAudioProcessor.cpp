/*
 * Builds the processor: its parameter tree, the grit lookup table, the raw parameter pointers, and
 * a provisional set of units at 44100. It also answers the host about tail length, bypass, editor
 * creation and supported channel layouts.
 */
#include "engine/FiligreeAudioProcessor.h"
#include "editor/Editor.h"

#include "engine/Parameters.h"
#include "engine/dsp/Tables.h"

#include <limits>

namespace
{
// The order must match RawIndex entry for entry, because raw[i] is filled from kRawOrder[i]. The
// 23 names pair with kNumRaw.
constexpr const char* kRawOrder[] = {
    "zoomer.mix", "zoomer.speed", "phaser.mix", "phaser.speed", "phaser.width", "phaser.depth", "phaser.overdrive",
    "voice.mix", "voice.vowel", "voice.tone", "chorus.mix", "chorus.halo", "chorus.tone", "chorus.invertedmono",
    "reverb.mix", "reverb.size", "reverb.shape", "reverb.tone", "sparkle", "reverb.percmode", "grit", "level", "bypass",
};
} // namespace

FiligreeAudioProcessor::FiligreeAudioProcessor()
    : valueTreeState (*this, nullptr, juce::Identifier ("filigree"), filigree::MakeParameterLayout())
{
    // The 256-entry table is copied to heap storage, which the destructor releases first.
    const auto grit = stillwater::ws_lut_helper<256> (stillwater::kCurveB, 1.02f);
    gritTable = std::make_unique<float[]> (grit.size());
    std::copy (grit.begin(), grit.end(), gritTable.get());

    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = valueTreeState.getRawParameterValue (kRawOrder[i]);

    // Provisional rate until the host's arrives with prepareToPlay.
    RebuildEnsembleModels (44100);
    RebuildFormantBank (44100);
    ResetReverbUnit (44100);
    // The last argument of false builds the modulation units without high quality until a
    // preparation reads the setting.
    BuildModulationUnits (44100, false);
    unitRate = 44100;
    reverbRate = 44100;
}

FiligreeAudioProcessor::~FiligreeAudioProcessor()
{
    gritTable.reset();
    optoPhaser.reset();
    zoomerFlanger.reset();
    reverbEngine.reset();
    formantBank.reset();
    ensembles.clear();
}

double FiligreeAudioProcessor::getTailLengthSeconds() const
{
    // The processor reports an infinite tail to the host.
    return std::numeric_limits<double>::infinity();
}

juce::AudioProcessorParameter* FiligreeAudioProcessor::getBypassParameter() const
{
    return valueTreeState.getParameter ("bypass");
}

juce::AudioProcessorEditor* FiligreeAudioProcessor::createEditor()
{
    // The screens' drawing state is reset before each new editor, since that state lives in the
    // processor and outlives editors.
    graphics.ResetForEditor();
    return new stillwater::Editor (*this, &errors, &uiScale, &presets);
}

bool FiligreeAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return true;
    const int in = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const int out = layouts.getMainOutputChannels();
    // A layout with no outputs, or with zero input or zero output channels, is accepted as is.
    if (in == 0 || out == 0)
        return true;
    // Otherwise only mono to mono, mono to stereo and stereo to stereo are allowed. Stereo to mono
    // is rejected.
    return (in == 1 && out == 1) || (in == 1 && out == 2) || (in == 2 && out == 2);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FiligreeAudioProcessor();
}
