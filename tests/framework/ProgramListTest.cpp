// The preset bank as the host's program list, through the product processor
// with a presets file in the resource folder.
#include "engine/FiligreeAudioProcessor.h"
#include "engine/Parameters.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>

namespace
{
using filigree::test::TempHome;

juce::File SourceFile (const char* relative)
{
    return juce::File (FILIGREE_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile (relative);
}

// A processor whose resource folder holds `presets` as its presets file.
struct with_presets_t
{
    explicit with_presets_t (const juce::File& presets)
    {
        EXPECT_TRUE (presets.copyFileTo (home.ResourceFolder().getChildFile ("filigree.presets")));
        processor = std::make_unique<FiligreeAudioProcessor>();
    }

    float Value (const char* id) const { return processor->valueTreeState.getRawParameterValue (id)->load(); }

    std::map<std::string, float> Values() const
    {
        std::map<std::string, float> values;
        for (const auto& spec : filigree::kParameterLayout)
            values[spec.id] = Value (spec.id);
        return values;
    }

    void Set (const char* id, float value)
    {
        auto* p = processor->valueTreeState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    TempHome home;
    std::unique_ptr<FiligreeAudioProcessor> processor;
};
} // namespace

TEST (ProgramList, WithoutPresetsFileOnlyDefault)
{
    TempHome home;
    FiligreeAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "default");
    EXPECT_EQ (p.getProgramName (1), "");
    EXPECT_EQ (p.presets.categories[0], "");
    EXPECT_EQ (p.errors.Get(), 0);
}

TEST (ProgramList, TagMatchIgnoresCaseAndAnotherTagOnlyMovesCurrent)
{
    with_presets_t t (SourceFile ("tests/data/odd.presets"));
    auto& p = *t.processor;
    ASSERT_EQ (p.getNumPrograms(), 7);

    // "filigree": applied; parameters it lists change.
    p.setCurrentProgram (1);
    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (t.Value ("chorus.mix"), 42.0f);
    EXPECT_FLOAT_EQ (t.Value ("grit"), 12.0f);

    // "FILIGREE": applied too.
    p.setCurrentProgram (2);
    EXPECT_EQ (p.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (t.Value ("voice.mix"), 33.0f);
    // What the preset does not list keeps its value.
    EXPECT_FLOAT_EQ (t.Value ("chorus.mix"), 42.0f);

    // "other": listed and selected, but nothing changes.
    const auto before = t.Values();
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_EQ (t.Values(), before);

    // No "id": still applies.
    p.setCurrentProgram (4);
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (t.Value ("zoomer.mix"), 11.0f);

    // Stray text: an entry without an element.
    const auto beforeText = t.Values();
    p.setCurrentProgram (5);
    EXPECT_EQ (p.getCurrentProgram(), 5);
    EXPECT_EQ (t.Values(), beforeText);

    // An unknown parameter entry is ignored, the known one applies.
    p.setCurrentProgram (6);
    EXPECT_FLOAT_EQ (t.Value ("level"), -50.0f);
}

TEST (ProgramList, OutOfRangeIndicesChangeNothing)
{
    with_presets_t t (SourceFile ("tests/data/odd.presets"));
    auto& p = *t.processor;
    p.setCurrentProgram (1);
    const auto before = t.Values();
    for (int index : { -1, -7, p.getNumPrograms(), p.getNumPrograms() + 1, std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max() })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 1) << index;
        EXPECT_EQ (t.Values(), before) << index;
        EXPECT_EQ (p.getProgramName (index), "") << index;
    }
}

TEST (ProgramList, DefaultKeepsParametersAsTheyAre)
{
    with_presets_t t (SourceFile ("tests/data/odd.presets"));
    auto& p = *t.processor;
    p.setCurrentProgram (1);
    t.Set ("sparkle", 64.0f);
    const auto before = t.Values();
    p.setCurrentProgram (0);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (t.Values(), before);

    // The state saved afterwards still holds every parameter with its value.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    auto saved = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (saved, nullptr);
    std::map<std::string, float> savedValues;
    for (auto* param : saved->getChildWithTagNameIterator ("PARAM"))
        savedValues[param->getStringAttribute ("id").toStdString()] = (float) param->getDoubleAttribute ("value");
    EXPECT_EQ (savedValues, before);
}

TEST (ProgramList, EveryFactoryPresetIsAProgramThatSetsItsValues)
{
    const auto factory = SourceFile ("resources/filigree.presets");
    auto document = juce::parseXML (factory);
    ASSERT_NE (document, nullptr);

    with_presets_t t (factory);
    auto& p = *t.processor;
    ASSERT_EQ (p.getNumPrograms(), document->getNumChildElements() + 1);

    int index = 1;
    for (auto* preset : document->getChildIterator())
    {
        const auto name = preset->getStringAttribute ("id");
        SCOPED_TRACE (name);
        EXPECT_EQ (p.getProgramName (index), name);
        // Start from values no preset uses, so a value left unapplied shows.
        for (const auto& spec : filigree::kParameterLayout)
            t.Set (spec.id, spec.min + (spec.max - spec.min) * 0.37f);
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), index);
        for (auto* param : preset->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            auto* parameter = p.valueTreeState.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            // Switches snap to 0 or 1; floats keep the stored value.
            EXPECT_NEAR (t.Value (id.toRawUTF8()), (float) param->getDoubleAttribute ("value"), 1e-4f) << id;
        }
        ++index;
    }
}
