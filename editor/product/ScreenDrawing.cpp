/*
 * Draws the parts every screen shares: a dark caption band with centred white text, a two-box mode
 * switch along the bottom of the screen, and a full red message panel. Each drawing routine first
 * asks a pure geometry function for its rectangles and font index, then paints with them. A
 * screen's paint starts with PaintScreenBackground and ends with PaintCaptionAndSwitch, which
 * draws the caption only while the screen is hovered and always draws the switch.
 */
#include "editor/product/ScreenDrawing.h"

#include "editor/Fonts.h"

#include <cmath>

namespace stillwater
{
namespace
{
const juce::Colour kDark (0xff101010);
const juce::Colour kLight (0xffd0d0d0);
} // namespace

// Every measure is relative to b, which is h minus top. For area (0, 0, 400, 100): top 8, b 92,
// mid 54. The band then spans y 43.88 to 64.12 at full width. The text box is (0, 8, 400, 92)
// pulled in by 4.6, and the font is the table index for a height of 11.04.
caption_geometry_t CaptionGeometry (const juce::Rectangle<float>& area) noexcept
{
    caption_geometry_t c {};
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    c.top = y + 0.08f * h;
    c.b = h - c.top;
    c.mid = c.top + 0.5f * c.b;
    c.band = { x, c.mid - 0.11f * c.b, w, 0.22f * c.b };
    c.textBox = juce::Rectangle<float> (x, c.top, w, c.b).reduced (0.05f * c.b);
    c.font = FontTableIndex (0.12f * c.b);
    return c;
}

mode_switch_geometry_t ModeSwitchGeometry (const juce::Rectangle<float>& area) noexcept
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // For any non-negative h this gives h / 10. A negative h gives 0.
    const float t = juce::jmax (0.0f, juce::jmin (h / 10.0f, h));
    const float boxW = juce::jmax (0.0f, 0.3f * w);
    // Both boxes sit on the area's bottom edge, each 0.3 w wide, with a 0.05 w gap between them.
    // For w 400 and h 200: t is 20, the first box is at x + 70 and the second at x + 210, each 120
    // by 20.
    return { { x + 0.175f * w, y + h - t, boxW, t }, { x + 0.525f * w, y + h - t, boxW, t }, FontTableIndex (t) };
}

juce::Rectangle<float> ModeSwitchArea (const juce::Rectangle<int>& area) noexcept
{
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    // The step c is rounded up to a whole number. For h 288: 288 / 11 is about 26.2, so c is 27.
    // The result is inset 13.5 from the left, starts 49.95 down, and is w - 27 wide and 259.2 -
    // 29.7 = 228.6 high, clamped at zero.
    const float c = (float) (int) std::ceil (h / 11.0f);
    return { x + 0.5f * c, y + 1.85f * c, juce::jmax (w - c, 0.0f), juce::jmax (h - 2.2f * c, 0.0f) };
}

void DrawScreenCaption (juce::Graphics& g, const juce::Rectangle<float>& area, const std::string& text)
{
    const auto c = CaptionGeometry (area);
    g.setColour (kDark);
    g.fillRect (c.band);
    g.setFont (FontTable[c.font]);
    g.setColour (juce::Colours::white);
    // Text too wide for the box is not ellipsised. The text box is taller than the band, so long
    // text can spill past it.
    g.drawText (juce::String::fromUTF8 (text.c_str()), c.textBox, juce::Justification::centred, false);
}

void DrawModeSwitch (juce::Graphics& g, const std::string& first, const std::string& second, int state,
                     juce::Rectangle<float> area)
{
    const auto s = ModeSwitchGeometry (area);
    g.setFont (FontTable[s.font]);
    // The pen holds references, so these locals must outlive both option calls below.
    const juce::Colour dark = kDark, light = kLight;
    const mode_switch_pen_t pen { dark, light, g };
    DrawModeSwitchOption (pen, s.first, first, state == 0);
    // A state other than 0 or 1 draws both options as inactive.
    DrawModeSwitchOption (pen, s.second, second, state == 1);
}

void DrawModeSwitchOption (const mode_switch_pen_t& c, const juce::Rectangle<float>& box, const std::string& label,
                           bool active)
{
    const auto text = juce::String::fromUTF8 (label.c_str());
    if (active)
    {
        c.g.setColour (c.light);
        c.g.fillRect (box);
        c.g.setColour (c.dark);
        c.g.drawText (text, box, juce::Justification::centred, false);
        return;
    }
    // An inactive option gets a partly transparent dark fill, a one-pixel light outline and light
    // text. An active one is inverted: a solid light fill with dark text.
    c.g.setColour (c.dark.withAlpha ((juce::uint8) 0xbf));
    c.g.fillRect (box);
    c.g.setColour (c.light);
    c.g.drawRect (box, 1.0f);
    c.g.drawText (text, box, juce::Justification::centred, false);
}

void DrawMessagePanel (juce::Graphics& g, const juce::Rectangle<int>& area, const std::string& text)
{
    const float h = (float) area.getHeight();
    g.setColour (juce::Colour (0xffff0000));
    g.fillRect (area);
    g.setFont (h / 12.0f);
    g.setColour (juce::Colours::white);
    // The text starts at x 0 and a baseline of 0.32 h in the Graphics' own coordinates, not offset
    // by the area's position. The font height is h / 12.
    g.drawMultiLineText (juce::String::fromUTF8 (text.c_str()), 0, (int) (0.32f * h), area.getWidth(),
                         juce::Justification::centred, 0.0f);
}

juce::Colour ScreenBackground (bool hovered) noexcept
{
    return juce::Colour (hovered ? kScreenBackgroundHovered : kScreenBackground);
}

void PaintScreenBackground (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered)
{
    g.setColour (ScreenBackground (hovered));
    g.fillRect (area);
}

void PaintCaptionAndSwitch (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered, const std::string& first,
                            const std::string& second, bool state)
{
    // The caption is drawn over the whole content area before the switch, so the switch stays on
    // top of it.
    if (hovered)
        DrawScreenCaption (g, area.toFloat(), "click for alt. mode");
    // A true state highlights the second option.
    DrawModeSwitch (g, first, second, state ? 1 : 0, ModeSwitchArea (area));
}
} // namespace stillwater
