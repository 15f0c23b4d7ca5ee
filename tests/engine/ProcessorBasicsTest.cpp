#include "engine/FiligreeAudioProcessor.h"
#include "engine/Parameters.h"

#include <gtest/gtest.h>

TEST (ProcessorBasics, ParametersInLayoutOrderWithRangesAndDefaults)
{
    FiligreeAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 23);
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& spec = filigree::kParameterLayout[(size_t) i];
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), spec.id);
        EXPECT_EQ (withId->getName (100), spec.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, spec.min) << spec.id;
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, spec.max) << spec.id;
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), spec.defaultValue) << spec.id;
    }
    EXPECT_EQ (p.getBypassParameter(), p.valueTreeState.getParameter ("bypass"));
    EXPECT_EQ (p.getName(), "filigree");
    EXPECT_TRUE (std::isinf (p.getTailLengthSeconds()));
}
