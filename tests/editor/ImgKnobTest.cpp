// The dial: frame choice, snapping, colour, drags and double-clicks through
// the parameter attachment, and the frame it shows read back by pixel.
#include "support/DialIndex.h"
#include "editor/ImgKnob.h"
#include "editor/product/UiTables.h"
#include "support/ScreenRig.h"

#include <gtest/gtest.h>

namespace
{
// The test pack, whose dial strips encode their frame in pixel colour; DialRig loads its art from
// it.
const juce::File kTestPak = juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/test/filigree.pak");

juce::MouseEvent Mouse (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt,
                        juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // Uses the current time for both the press and the event. The last argument marks a drag
    // whenever the position moved from downAt.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                             &c, now, downAt, now, clicks, at != downAt);
}

// Drags vertically by dy pixels (negative: up) in one move.
void Drag (ImgKnob& knob, float dy, juce::ModifierKeys extra = {})
{
    // The left button is always set, and extra modifiers such as shift are added on top of it.
    const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | extra.getRawFlags());
    const juce::Point<float> start (20.0f, 400.0f);
    // Down, drag and up in that order make one gesture on the attached parameter.
    knob.mouseDown (Mouse (knob, start, start, mods));
    knob.mouseDrag (Mouse (knob, start.translated (0.0f, dy), start, mods));
    knob.mouseUp (Mouse (knob, start.translated (0.0f, dy), start, mods));
}

struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0;
    void parameterValueChanged (int, float) override {}
    // Begins and ends are counted apart, so tests can check that they pair up.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
};

using filigree::test::DialIndex;

// A dial with the processor's attachment and the test art of resolution M.
struct DialRig
{
    filigree::test::ScreenRig rig;
    stillwater::Errors errors;
    stillwater::Assets art;
    std::vector<std::string> hovers;
    // Logs each hover as the id plus " in" or " out", in the order they arrive.
    ImgKnob::HoverCallback onHover = [this] (const std::string& id, bool entering) {
        hovers.push_back (id + (entering ? " in" : " out"));
    };
    std::unique_ptr<ImgKnob> knob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    GestureCounter gestures;
    juce::RangedAudioParameter* parameter = nullptr;

    explicit DialRig (const std::string& id)
    {
        // The art must load before the knob is built, because the strip map holds a pointer into
        // art. art is declared before knob, so it is also destroyed after it.
        art.LoadResolution (kTestPak, stillwater::kResolutionM, errors);
        knob = std::make_unique<ImgKnob> (id, ImgKnob::StripMap { { stillwater::kResolutionM, &art.GetImage (id, &errors) } }, &onHover);
        // The attachment binds the knob to the parameter of the same id, so drags and
        // double-clicks become parameter changes and gestures.
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (rig.p->GetValueTreeState(), id, *knob);
        ImgKnob::ConfigureDrag (*knob);
        parameter = rig.p->GetValueTreeState().getParameter (id);
        parameter->addListener (&gestures);

        const auto& def = stillwater::KnobLayout.at (id);
        knob->resolution = stillwater::kResolutionM;
        // The image area is the dial's square, with sides twice the radius around its layout
        // centre, in units of resolution M.
        knob->imageArea = { def.centre.x - def.radius, def.centre.y - def.radius, 2 * def.radius, 2 * def.radius };
        knob->setBounds (knob->imageArea.getSmallestIntegerContainer());
    }

    ~DialRig()
    {
        // Removes the listener first, then drops the attachment before the knob it is bound to.
        parameter->removeListener (&gestures);
        attachment.reset();
        knob.reset();
    }

    // Converts the parameter's 0..1 value back into its real range.
    float Value() const { return parameter->convertFrom0to1 (parameter->getValue()); }

    juce::Colour CentrePixel()
    {
        // Renders the knob itself and samples its centre, which in the test art encodes the frame
        // shown.
        const auto image = knob->createComponentSnapshot (knob->getLocalBounds(), false);
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }
};
} // namespace

TEST (ImgKnob, FrameForValue)
{
    struct case_t
    {
        double minimum, maximum, value;
        int frame;
    };
    // There are 81 frames, 0 to 80. The frame is the position in the range times 80, truncated:
    // 0.25 in 0..8 is 0.03125 × 80 = 2.5, so 2, and 99.99 of 100 gives 79.992, so 79.
    const case_t cases[] = {
        { 0, 100, 0, 0 },     { 0, 100, 100, 80 },  { -100, 100, 0, 40 }, { 0, 8, 0.25, 2 },
        { 0, 100, 99.99, 79 }, { 0, 100, 50, 40 },  { -100, 100, -100, 0 }, { 0, 8, 8, 80 },
    };
    ImgKnob::StripMap none;
    ImgKnob knob ("zoomer.mix", none, nullptr);
    // A 90-pixel square strip holds 9 × 9 cells of 10 pixels, giving the 81 frames of 10 × 10
    // checked after the loop.
    juce::Image strip (juce::Image::ARGB, 90, 90, true);
    knob.LoadFrames (1, &strip);
    knob.resolution = 1;
    for (const auto& k : cases)
    {
        knob.setRange (k.minimum, k.maximum, 0.0);
        knob.setValue (k.value, juce::dontSendNotification);
        EXPECT_EQ (knob.FrameIndex(), k.frame) << k.minimum << ".." << k.maximum << " at " << k.value;
    }
    ASSERT_EQ (knob.frames.at (1).size(), 81u);
    EXPECT_EQ (knob.frames.at (1)[80].getBounds(), juce::Rectangle<int> (0, 0, 10, 10));
}

TEST (ImgKnob, ShiftSnapsToTensOrWholeModels)
{
    struct case_t
    {
        double minimum, maximum, attempted;
        bool shift;
        double result;
    };
    // With shift, ranges 100 or 200 wide snap to the nearest ten, 0..8 snaps to a whole number,
    // and 0..1 does not snap. Halves go away from zero: 45 gives 50, -45 gives -50, 2.5 gives 3.
    const case_t cases[] = {
        { 0, 100, 45, true, 50 },    { 0, 100, 44.9, true, 40 }, { -100, 100, -45, true, -50 }, { 0, 8, 2.5, true, 3 },
        { 0, 8, 2.4, true, 2 },      { 0, 100, 44.9, false, 44.9 }, { 0, 8, 2.4, false, 2.4 },  { 0, 1, 0.37, true, 0.37 },
    };
    ImgKnob::StripMap none;
    ImgKnob knob ("zoomer.mix", none, nullptr);
    for (const auto& k : cases)
    {
        knob.setRange (k.minimum, k.maximum, 0.0);
        knob.shiftHeld = k.shift;
        EXPECT_DOUBLE_EQ (knob.snapValue (k.attempted, juce::Slider::absoluteDrag), k.result)
            << k.maximum << " " << k.attempted << " " << k.shift;
    }

    // Shift arrives with the modifier change, and stays after the mouse left.
    knob.shiftHeld = false;
    knob.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (knob.shiftHeld);
    knob.mouseExit (Mouse (knob, {}, {}));
    EXPECT_TRUE (knob.shiftHeld);
    // Entering with no shift held clears the flag, so a shift released outside the knob does not
    // stay in effect.
    knob.mouseEnter (Mouse (knob, {}, {}, juce::ModifierKeys()));
    EXPECT_FALSE (knob.shiftHeld);
}

TEST (ImgKnob, ColourRule)
{
    // Each pair is a table colour and the dial colour Lighten must make of it; the alpha byte
    // passes through unchanged in every case.
    const std::pair<juce::uint32, juce::uint32> cases[] = {
        { 0xff642818, 0xff7d4b3e }, { 0xff6bbc89, 0xff83c79c }, { 0x80000000, 0x802a2a2a }, { 0xff80ffff, 0xff95ffff },
    };
    for (const auto& [table, dial] : cases)
        EXPECT_EQ (ImgKnob::Lighten (juce::Colour (table)).getARGB(), dial) << std::hex << table;
}

TEST (ImgKnob, DragsTurnIntoGesturesOnTheParameter)
{
    DialRig d ("zoomer.mix");
    // A sensitivity of 275 means 275 pixels of drag cross the whole 0..100 range.
    EXPECT_EQ (d.knob->getMouseDragSensitivity(), 275);
    // Dragging 275 pixels up reaches 100, and the value is clamped there.
    Drag (*d.knob, -275.0f);
    EXPECT_NEAR (d.Value(), 100.0f, 1e-3f);
    EXPECT_EQ (d.gestures.begins, 1);
    EXPECT_EQ (d.gestures.ends, 1);

    Drag (*d.knob, 151.0f); // 100 - 54.9 = 45.1
    EXPECT_NEAR (d.Value(), 45.09f, 0.05f);

    d.knob->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    Drag (*d.knob, -20.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)); // 52.4 snaps to 50
    EXPECT_FLOAT_EQ (d.Value(), 50.0f);
    // Each of the three drags made exactly one begin and one end.
    EXPECT_EQ (d.gestures.begins, 3);
    EXPECT_EQ (d.gestures.ends, 3);
}

TEST (ImgKnob, HaloSnapsToWholeModels)
{
    DialRig d ("chorus.halo");
    // Halo's 0..8 range takes 325 pixels of drag for the full travel.
    EXPECT_EQ (d.knob->getMouseDragSensitivity(), 325);
    Drag (*d.knob, -325.0f);
    EXPECT_NEAR (d.Value(), 8.0f, 1e-4f);

    d.knob->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    Drag (*d.knob, 325.0f * 5.4f / 8.0f); // 8 - 5.4 = 2.6
    // With shift held, 2.6 snaps to the whole model 3.
    EXPECT_FLOAT_EQ (d.Value(), 3.0f);
}

TEST (ImgKnob, DoubleClickRestoresTheDefault)
{
    const std::pair<const char*, float> cases[] = { { "zoomer.speed", 50.0f }, { "chorus.halo", 0.25f }, { "level", 0.0f } };
    for (const auto& [id, def] : cases)
    {
        DialRig d (id);
        // A 120-pixel upward drag moves each dial more than 1 away from its default before the
        // double-click.
        Drag (*d.knob, -120.0f);
        ASSERT_GT (std::abs (d.Value() - def), 1.0f) << id;
        // The double-click must restore the default as a gesture of its own, making two begins and
        // two ends in all.
        d.knob->mouseDoubleClick (Mouse (*d.knob, {}, {}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
        EXPECT_NEAR (d.Value(), def, 1e-4f) << id;
        EXPECT_EQ (d.gestures.begins, 2) << id;
        EXPECT_EQ (d.gestures.ends, 2) << id;
    }
}

TEST (ImgKnob, ShowsTheFrameOfItsValue)
{
    for (const char* id : { "reverb.mix", "level", "chorus.halo" })
    {
        DialRig d (id);
        ASSERT_EQ (d.errors.Get(), 0);
        const int dial = DialIndex (id);
        const auto& range = d.parameter->getNormalisableRange();
        for (int frame : { 0, 1, 40, 79, 80 })
        {
            // The middle of the frame's slice of the range.
            const float value = range.start + (range.end - range.start) * juce::jmin (1.0f, (frame + 0.5f) / 80.0f);
            d.parameter->setValueNotifyingHost (range.convertTo0to1 (value));
            const auto c = d.CentrePixel();
            // The test art sets red to 3 per frame and green to 8 per dial index plus 4.
            EXPECT_EQ (c.getRed(), 3 * frame) << id << " frame " << frame;
            EXPECT_EQ (c.getGreen(), 8 * dial + 4) << id;
        }
    }
}

TEST (ImgKnob, FaultsShowAsFlatColours)
{
    DialRig d ("grit");
    d.knob->resolution = 2; // no frames cut for it
    // With no frames at this resolution the knob paints one flat colour rather than an image.
    EXPECT_EQ (d.CentrePixel().getARGB(), 0xff800080u);

    // A strip of height 0 yields no frames at all, and the knob paints a different flat colour for
    // that case.
    juce::Image flat (juce::Image::ARGB, 90, 0, true);
    ImgKnob::StripMap none;
    ImgKnob empty ("grit", none, nullptr);
    empty.LoadFrames (1, &flat);
    empty.resolution = 1;
    empty.setBounds (0, 0, 20, 20);
    EXPECT_TRUE (empty.frames.at (1).empty());
    EXPECT_EQ (empty.createComponentSnapshot (empty.getLocalBounds(), false).getPixelAt (10, 10).getARGB(), 0xffff0000u);
}

TEST (ImgKnob, HoverGoesToTheStatusLine)
{
    DialRig d ("sparkle");
    // Shift held on entering sets shiftHeld, just as a modifier change does.
    d.knob->mouseEnter (Mouse (*d.knob, {}, {}, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (d.knob->shiftHeld);
    d.knob->mouseExit (Mouse (*d.knob, {}, {}));
    EXPECT_EQ (d.hovers, (std::vector<std::string> { "sparkle in", "sparkle out" }));
    EXPECT_EQ (d.knob->getName(), "sparkle");
    // The knob's colour is its layout colour passed through Lighten.
    EXPECT_EQ (d.knob->colour.getARGB(), ImgKnob::Lighten (stillwater::KnobLayout.at ("sparkle").colour).getARGB());
}
