// The mouse wheel on the editor's dials, through a shown window: with Shift
// each notch moves one snap step, without it JUCE's own step.
#include "EditorRig.h"
#include "PeerMouse.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
};

const juce::ModifierKeys kShift (juce::ModifierKeys::shiftModifier);

// JUCE's wheel on a rotary slider: 15 % of the range per unit, a notch 50/256 of a unit.
float PlainNotch (float start, float minimum, float maximum, int direction)
{
    return start + (float) direction * (maximum - minimum) * 0.15f * 50.0f / 256.0f;
}

struct DialWheelTest : ::testing::Test
{
    filigree::test::EditorRig rig;
    std::unique_ptr<filigree::test::PeerMouse> mouse;
    std::map<std::string, GestureCounter> gestures;

    void SetUp() override
    {
        if (! filigree::test::HasDisplay())
            GTEST_SKIP() << "no display";
        auto& editor = rig.Open();
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setTopLeftPosition (0, 0);
        editor.setVisible (true);
        filigree::test::Pump (100);
        mouse = std::make_unique<filigree::test::PeerMouse> (filigree::test::PeerMouse { *editor.getPeer() });
        for (const auto& entry : editor.knobs)
            Parameter (entry.first)->addListener (&gestures[entry.first]);
    }

    void TearDown() override
    {
        for (auto& [id, counter] : gestures)
            Parameter (id)->removeListener (&counter);
        rig.editor.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::RangedAudioParameter* Parameter (const std::string& id)
    {
        return rig.processor->GetValueTreeState().getParameter (juce::String (id));
    }
    float Value (const std::string& id)
    {
        auto* p = Parameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
    // Where the dial sits in the window.
    juce::Point<float> Centre (const std::string& id) { return rig.editor->knobs.at (id)->imageArea.getCentre(); }

    // The dial set to start by the host, the pointer brought onto it from
    // elsewhere holding keys, the counts cleared.
    void Prepare (const std::string& id, float start, juce::ModifierKeys keys)
    {
        mouse->MoveTo ({ 2.0f, 2.0f });
        auto* p = Parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (start));
        mouse->MoveTo (Centre (id), keys);
        gestures[id].begins = gestures[id].ends = 0;
    }
};
} // namespace

TEST_F (DialWheelTest, ShiftNotchMovesOneSnapStep)
{
    struct case_t
    {
        const char* id;
        float start;
        int direction; // +1 up, -1 down
        float expected;
    };
    const case_t cases[] = {
        // From a step, from between steps, and at and near both ends.
        { "zoomer.mix", 50.0f, 1, 60.0f },   { "zoomer.mix", 50.0f, -1, 40.0f }, { "zoomer.mix", 43.0f, 1, 50.0f },
        { "zoomer.mix", 43.0f, -1, 40.0f },  { "zoomer.mix", 100.0f, 1, 100.0f }, { "zoomer.mix", 100.0f, -1, 90.0f },
        { "zoomer.mix", 0.0f, -1, 0.0f },    { "zoomer.mix", 0.0f, 1, 10.0f },   { "zoomer.mix", 97.0f, 1, 100.0f },
        { "zoomer.mix", 3.0f, -1, 0.0f },    { "zoomer.mix", 49.97f, 1, 60.0f }, // reads "50.0": on the step
        { "level", 0.0f, 1, 10.0f },         { "level", -45.0f, 1, -40.0f },     { "level", -45.0f, -1, -50.0f },
        { "level", -100.0f, -1, -100.0f },   { "level", -95.0f, -1, -100.0f },   { "level", 100.0f, 1, 100.0f },
        { "chorus.halo", 0.25f, 1, 1.0f },   { "chorus.halo", 0.25f, -1, 0.0f }, { "chorus.halo", 3.0f, 1, 4.0f },
        { "chorus.halo", 3.0f, -1, 2.0f },   { "chorus.halo", 8.0f, 1, 8.0f },   { "chorus.halo", 0.0f, -1, 0.0f },
        { "chorus.halo", 7.5f, 1, 8.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " at " << c.start << (c.direction > 0 ? " up" : " down"));
        Prepare (c.id, c.start, kShift);
        mouse->Notch (Centre (c.id), c.direction, kShift);
        EXPECT_NEAR (Value (c.id), c.expected, 1e-4f);
        // A notch that cannot move sends no gesture.
        const int moves = std::abs (c.expected - c.start) > 1e-3f ? 1 : 0;
        EXPECT_EQ (gestures[c.id].begins, moves);
        EXPECT_EQ (gestures[c.id].ends, moves);
    }
}

TEST_F (DialWheelTest, NotchAfterNotchWithShiftPressedOverTheDial)
{
    Prepare ("reverb.size", 43.0f, {});
    mouse->Keys (kShift);
    const std::pair<int, float> notches[] = { { 1, 50.0f }, { 1, 60.0f }, { 1, 70.0f }, { -1, 60.0f },
                                              { 1, 70.0f }, { 1, 80.0f }, { 1, 90.0f }, { 1, 100.0f }, { 1, 100.0f } };
    for (const auto& [direction, expected] : notches)
    {
        mouse->Notch (Centre ("reverb.size"), direction, kShift);
        EXPECT_NEAR (Value ("reverb.size"), expected, 1e-4f);
    }
    EXPECT_EQ (gestures["reverb.size"].begins, 8);
    EXPECT_EQ (gestures["reverb.size"].ends, 8);
}

TEST_F (DialWheelTest, WithoutShiftTheWheelKeepsJucesStep)
{
    struct case_t
    {
        const char* id;
        float start, minimum, maximum;
        int direction;
        juce::ModifierKeys entering; // the keys as the pointer came onto the dial
    };
    const case_t cases[] = {
        { "zoomer.mix", 50.0f, 0.0f, 100.0f, 1, {} },
        { "level", 0.0f, -100.0f, 100.0f, -1, {} },
        { "chorus.halo", 3.0f, 0.0f, 8.0f, 1, {} },
        // Shift released while the key went to another window: the notch itself says no Shift.
        { "zoomer.mix", 50.0f, 0.0f, 100.0f, 1, kShift },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " at " << c.start << " entering with Shift " << c.entering.isShiftDown());
        Prepare (c.id, c.start, c.entering);
        mouse->Notch (Centre (c.id), c.direction, {});
        EXPECT_NEAR (Value (c.id), PlainNotch (c.start, c.minimum, c.maximum, c.direction), 1e-3f);
        EXPECT_EQ (gestures[c.id].begins, 1);
        EXPECT_EQ (gestures[c.id].ends, 1);
    }
}
