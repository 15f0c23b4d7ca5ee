// The value a hovered dial prints, over the real artwork: its main copy must
// read against the dial's cap (WCAG contrast of 4.5:1 or more) at every
// resolution and wherever the pointer stands.
#include "EditorRig.h"
#include "PeerMouse.h"
#include "editor/Fonts.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <vector>

using filigree::test::EditorRig;

namespace
{
// WCAG 2 relative luminance of an sRGB colour.
double Luminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

double Contrast (double a, double b) { return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05); }

// Coverage (0..255) of the main copy drawn in colour (black or white): the
// dial's font, text and rectangle, in its own coordinates. The renderer
// thickens light text, so the coverage depends on the colour.
std::vector<int> MainCopyCoverage (const ImgKnob& knob, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, knob.getWidth(), knob.getHeight(), true);
    juce::Graphics g (image);
    const auto ground = colour.contrasting();
    g.fillAll (ground);
    g.setFont (stillwater::FontTable[(size_t) juce::jmin ((int) (24.0f * knob.uiScale), 127)]);
    g.setColour (colour);
    g.drawText (juce::String (fmt::format ("{:.1f}", knob.getValue())),
                juce::Rectangle<float> (0.0f, 0.0f, knob.imageArea.getWidth(), knob.imageArea.getHeight()),
                juce::Justification::centred, false);
    std::vector<int> cover;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            cover.push_back (std::abs (image.getPixelAt (x, y).getRed() - ground.getRed()));
    return cover;
}
} // namespace

TEST (DialValueText, MainCopyReadsAgainstTheCapAtEveryResolutionAndFrame)
{
    if (! filigree::test::HasDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE (filigree::test::RealPak().existsAsFile()) << "build the artwork first";
    EditorRig rig (filigree::test::RealPak());
    auto& tree = rig.processor->GetValueTreeState();
    double lowest = 100.0;
    int whole = 0; // pixels where the dial's own drawing confirmed the text's geometry
    for (int scaling : { 1, 2, 3 }) // S, M, L on a display of scale 1
    {
        auto& editor = rig.Open (scaling, { 1.0f, 2560.0f, 1600.0f });
        editor.addToDesktop (0);
        editor.setTopLeftPosition (0, 0);
        editor.setVisible (true);
        filigree::test::Pump (100);
        filigree::test::PeerMouse mouse { *editor.getPeer() };
        const auto moveTo = [&mouse] (juce::Point<int> p) { mouse.MoveTo (p.toFloat()); };
        const auto away = editor.tiles.at ("bg")->getBounds().getTopLeft().translated (4, 4);

        for (const auto& [id, knob] : editor.knobs)
        {
            auto* parameter = tree.getParameter (id);
            const auto& range = parameter->getNormalisableRange();
            for (int frame : { 0, 40, 80 })
            {
                const auto where = fmt::format ("{} at resolution {}, frame {}", id, scaling - 1, frame);
                parameter->setValueNotifyingHost (range.convertTo0to1 (range.start + (range.end - range.start) * (float) frame / 80.0f));
                ASSERT_EQ (knob->FrameIndex(), frame) << where;

                moveTo (away);
                const auto plain = knob->createComponentSnapshot (knob->getLocalBounds(), false);
                moveTo (knob->getBounds().getCentre());
                ASSERT_TRUE (knob->isMouseOverOrDragging (false)) << where;
                const auto hovered = knob->createComponentSnapshot (knob->getLocalBounds(), false);
                moveTo (away);

                // The main copy is on top: where its glyphs cover most, the dial drew darker
                // than the frame for black text, lighter for white.
                const int width = knob->getWidth();
                const auto solid = MainCopyCoverage (*knob, juce::Colours::black);
                const auto most = (int) (std::max_element (solid.begin(), solid.end()) - solid.begin());
                ASSERT_GT (solid[(size_t) most], 128) << where;
                const auto darker = hovered.getPixelAt (most % width, most / width).getPerceivedBrightness()
                                    < plain.getPixelAt (most % width, most / width).getPerceivedBrightness();
                const auto main = darker ? juce::Colours::black : juce::Colours::white;
                // Its geometry is the dial's: wherever it covers a pixel whole, the dial drew that colour.
                const auto cover = MainCopyCoverage (*knob, main);
                std::vector<double> under;
                for (size_t i = 0; i < cover.size(); ++i)
                {
                    const int x = (int) i % width, y = (int) i / width;
                    if (cover[i] == 255)
                    {
                        ASSERT_EQ (hovered.getPixelAt (x, y), main) << where << " at " << x << "," << y;
                        ++whole;
                    }
                    if (cover[i] >= 128)
                        under.push_back (Luminance (plain.getPixelAt (x, y)));
                }
                ASSERT_FALSE (under.empty()) << where;
                std::nth_element (under.begin(), under.begin() + (long) under.size() / 2, under.end());
                const double contrast = Contrast (Luminance (main), under[under.size() / 2]);
                EXPECT_GE (contrast, 4.5) << where << ": main copy " << main.toDisplayString (false);
                lowest = std::min (lowest, contrast);
            }
        }
        rig.editor.reset();
    }
    EXPECT_GT (whole, 1000);
    RecordProperty ("lowest_contrast", juce::String (lowest, 2).toStdString());
}
