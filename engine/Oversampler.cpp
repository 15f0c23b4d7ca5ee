/*
 * Sets up a JUCE oversampler from the quality setting and host rate, then reports its latency. At
 * 44,100 Hz, quality 0 builds one 2x stage (88,200 > 44,100, but 44,100 is not), and quality 1
 * builds two. At 96,000 Hz, quality 0 builds none.
 */
#include "engine/Oversampler.h"

#include <cmath>

namespace filigree
{
int ConfigureOversampler (juce::dsp::Oversampling<float>& os, int32_t quality, uint64_t hostRate, size_t blockSize)
{
    using Filter = juce::dsp::Oversampling<float>::FilterType;
    os.clearOversamplingStages();
    int stages = 0;
    if (quality == 0 || quality == 1)
    {
        const uint64_t target = quality == 0 ? 88200 : 176400;
        if (target > hostRate)
        {
            os.addOversamplingStage (Filter::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.06f, -75.0f);
            stages = 1;
            if (target / 2 > hostRate)
            {
                os.addOversamplingStage (Filter::filterHalfBandPolyphaseIIR, 0.1f, -80.0f, 0.12f, -65.0f);
                stages = 2;
            }
        }
    }
    // With no real stage, a pass-through stage is added so the oversampler still has a stage to
    // process through.
    if (stages == 0)
        os.addDummyOversamplingStage();
    // Clears the filter state after the stages are replaced.
    os.reset();
    os.initProcessing (blockSize);
    return stages;
}

int RoundedLatency (const juce::dsp::Oversampling<float>& os) noexcept
{
    return (int) std::lround (os.getLatencyInSamples());
}
} // namespace filigree
