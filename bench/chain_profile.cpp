// A fixed workload for callgrind: one processor, stereo, 48 kHz, blocks of 512,
// seeded noise in, either every mix at 0 ("idle": the fixed cost of the
// processor) or the whole chain with sparkle ("chain"). No timing: profile it
// with one line (a backslash at the end of a // comment continues the comment):
//   valgrind --tool=callgrind --toggle-collect='*FiligreeAudioProcessor::processBlock*' build/bench/filigree_chain_profile idle 0 2
// Usage: filigree_chain_profile idle|chain [quality] [seconds] [halo]
// halo (0..8) picks the ensemble models a frame runs; without it the default stays.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FiligreeAudioProcessor.h"
#include "framework/GlobalSettings.h"
#include "support/TempHome.h"

int main (int argc, char** argv)
{
    const bool chain = argc > 1 && std::strcmp (argv[1], "chain") == 0;
    const int quality = argc > 2 ? std::atoi (argv[2]) : 0;
    const double seconds = argc > 3 ? std::atof (argv[3]) : 2.0;
    const bool setHalo = argc > 4;
    const float halo = setHalo ? (float) std::atof (argv[4]) : 0.0f;
    juce::ScopedJuceInitialiser_GUI gui;
    filigree::test::TempHome::InstallProcessHome();
    stillwater::GlobalSettings::SetQuality (nullptr, quality);

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    FiligreeAudioProcessor p;
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
    if (chain)
        for (const char* id : { "voice.mix", "zoomer.mix", "chorus.mix", "phaser.mix", "reverb.mix", "sparkle" })
            p.valueTreeState.getParameter (id)->setValueNotifyingHost (1.0f);
    if (setHalo)
    {
        auto* h = p.valueTreeState.getParameter ("chorus.halo");
        h->setValueNotifyingHost (h->convertTo0to1 (halo));
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random noise (1234);
    double sum = 0.0;
    for (int b = 0, blocks = (int) (seconds * rate / block); b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, noise.nextFloat() - 0.5f);
        p.processBlock (buffer, midi);
        sum += buffer.getSample (0, block - 1);
    }
    std::printf ("last-sample sum %.9g, error %d\n", sum, (int) p.errors.Get());
    return p.errors.Get() == 0 ? 0 : 1;
}
