/*
 * Checks the processor's fixed description without preparing it. It checks that the 23 parameters
 * follow filigree::kParameterLayout in order, id, range and default, and that the bypass parameter
 * is the one the value tree holds as "bypass". It also checks the processor's name and its
 * infinite tail, and which bus layouts isBusesLayoutSupported accepts. Both tests construct
 * FiligreeAudioProcessor directly, with no rig.
 */
#include "engine/FiligreeAudioProcessor.h"
#include "engine/Parameters.h"

#include <gtest/gtest.h>

#include <vector>

TEST (ProcessorBasics, ParametersInLayoutOrderWithRangesAndDefaults)
{
    FiligreeAudioProcessor p;
    const auto& params = p.getParameters();
    // The count also pins the size of kParameterLayout, since every index below reads that table.
    ASSERT_EQ (params.size(), 23);
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& spec = filigree::kParameterLayout[(size_t) i];
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), spec.id);
        // The display name is the id itself, asked for with room for 100 characters.
        EXPECT_EQ (withId->getName (100), spec.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, spec.min) << spec.id;
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, spec.max) << spec.id;
        // The default is compared in plain units: the normalised default is converted back through
        // the parameter's range.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), spec.defaultValue) << spec.id;
    }
    EXPECT_EQ (p.getBypassParameter(), p.valueTreeState.getParameter ("bypass"));
    EXPECT_EQ (p.getName(), "filigree");
    EXPECT_TRUE (std::isinf (p.getTailLengthSeconds()));
}

TEST (ProcessorBasics, BusLayoutsAcceptedAndRefused)
{
    using Set = juce::AudioChannelSet;
    struct layout_case_t
    {
        const char* what;
        std::vector<Set> ins, outs; // one entry per bus; none: the layout has no such bus
        bool supported;
    };
    // Mono to mono, mono to stereo and stereo to stereo are accepted, as is any layout where
    // either main bus is missing or disabled. Every other layout with audio on both sides is
    // refused.
    const layout_case_t cases[] = {
        { "mono to mono", { Set::mono() }, { Set::mono() }, true },
        { "mono to stereo", { Set::mono() }, { Set::stereo() }, true },
        { "stereo to stereo", { Set::stereo() }, { Set::stereo() }, true },
        // An empty main bus on either side is accepted whatever the other holds.
        { "no buses", {}, {}, true },
        { "no output bus", { Set::stereo() }, {}, true },
        { "no output bus, 5.1 in", { Set::create5point1() }, {}, true },
        { "no input bus", {}, { Set::stereo() }, true },
        { "disabled input", { Set::disabled() }, { Set::stereo() }, true },
        { "disabled input, 5.1 out", { Set::disabled() }, { Set::create5point1() }, true },
        { "disabled output", { Set::stereo() }, { Set::disabled() }, true },
        { "disabled both", { Set::disabled() }, { Set::disabled() }, true },
        { "stereo to mono", { Set::stereo() }, { Set::mono() }, false },
        { "mono to three", { Set::mono() }, { Set::canonicalChannelSet (3) }, false },
        { "stereo to three", { Set::stereo() }, { Set::canonicalChannelSet (3) }, false },
        { "three to stereo", { Set::canonicalChannelSet (3) }, { Set::stereo() }, false },
        { "three to mono", { Set::canonicalChannelSet (3) }, { Set::mono() }, false },
        { "three to three", { Set::canonicalChannelSet (3) }, { Set::canonicalChannelSet (3) }, false },
        { "5.1 to 5.1", { Set::create5point1() }, { Set::create5point1() }, false },
        { "stereo to 5.1", { Set::stereo() }, { Set::create5point1() }, false },
        { "eight to eight", { Set::discreteChannels (8) }, { Set::discreteChannels (8) }, false },
    };

    // One processor is reused for every case, so each verdict must not depend on earlier queries.
    FiligreeAudioProcessor p;
    for (const auto& c : cases)
    {
        // An empty vector leaves that side with no bus at all, which is not the same as a bus
        // holding Set::disabled().
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& s : c.ins)
            layout.inputBuses.add (s);
        for (const auto& s : c.outs)
            layout.outputBuses.add (s);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.supported) << c.what;
    }
}
