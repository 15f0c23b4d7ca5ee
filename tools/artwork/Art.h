#pragma once
// Drawing of the device artwork. Everything is drawn in design-grid units
// (1296 x 1080) and scaled by k, the pixels per unit of a resolution.
#include <juce_graphics/juce_graphics.h>
#include <string>

#include "editor/product/UiTables.h"

namespace artwork
{
inline constexpr int kFrames = 81;
inline constexpr int kGrid = 9;

// Light falls from above: shared by the panel and the dials.
namespace palette
{
inline const juce::Colour panelTop { 0xff34363b };
inline const juce::Colour panelBottom { 0xff222327 };
inline const juce::Colour engraving { 0xffc9ccd1 };
inline const juce::Colour recess { 0xff0c0d0f };
} // namespace palette

// The section colour made legible on the dark panel.
juce::Colour LabelColour (juce::Colour knobColour);

// The text printed under a dial.
std::string DialLabel (const std::string& id);

// A line of printed text: anchor is on the baseline, at its left, centre or
// right by justification; heights and the anchor in design units.
struct caption_t
{
    juce::String text;
    juce::Font font;
    float capHeight;
    float tracking; // extra space between letters, in font heights
    juce::Point<float> anchor;
    juce::Justification justification;
};

// Draws a caption into g (in design units, scaled by k) on the pixel grid.
void DrawCaption (juce::Graphics& g, const caption_t& caption, float k);
// The width of its ink, in design units.
float CaptionWidth (const caption_t& caption, float k);

// The whole panel without dials, screen windows still filled.
juce::Image DrawPanel (float k);
// Makes the inside of the three screen windows transparent.
void CutScreenWindows (juce::Image& panel, float k);

// A dial strip: 81 frames, each the dial at value frame / 80 over its patch of the panel.
juce::Image DrawStrip (const juce::Image& panel, const std::string& id, const stillwater::knob_def_t& knob, float k);
// One dial (cap, pointer, value arc) drawn at the origin with value p in 0..1.
void DrawDial (juce::Graphics& g, const std::string& id, const stillwater::knob_def_t& knob, float p);

// The wordmark on transparency, 384 x 96 units.
juce::Image DrawLogo (float k);

// The device as the editor shows it at default values, for the documentation.
juce::Image DrawPreview (float k);

// Test art: flat codes an editor test can read back by pixel.
juce::Image DrawTestPanel (float k);
juce::Image DrawTestStrip (const std::string& id, const stillwater::knob_def_t& knob, float k);
juce::Image DrawTestLogo (float k);
// The colour of frame f of the dial with index d (0..18 in table order).
juce::Colour TestFrameColour (int dialIndex, int frame);
} // namespace artwork
