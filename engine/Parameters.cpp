/*
 * Builds the host parameter layout from the fixed spec table, with one JUCE parameter per entry in
 * table order.
 */
#include "engine/Parameters.h"

namespace filigree
{
std::unique_ptr<juce::AudioParameterFloat> MakeFloatParameter (const std::string& id, float min, float max, float defaultValue)
{
    // The id is used as both the parameter ID (version 1) and its display name. The range is
    // continuous and linear: interval 0, skew 1.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                        juce::NormalisableRange<float> (min, max, 0.0f, 1.0f),
                                                        defaultValue, juce::AudioParameterFloatAttributes());
}

std::unique_ptr<juce::AudioParameterBool> MakeBoolParameter (const juce::ParameterID& id, const std::string& name, const bool& defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (id, name, defaultValue, juce::AudioParameterBoolAttributes());
}

juce::AudioProcessorValueTreeState::ParameterLayout MakeParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& p : kParameterLayout)
    {
        // Switch entries become bool parameters, so their min and max are not used. Their float
        // default counts as on only above 0.5.
        if (p.isSwitch)
            layout.add (MakeBoolParameter (juce::ParameterID { p.id, 1 }, p.id, p.defaultValue > 0.5f));
        else
            layout.add (MakeFloatParameter (p.id, p.min, p.max, p.defaultValue));
    }
    return layout;
}
} // namespace filigree
