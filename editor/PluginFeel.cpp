/*
 * Gives the pages one look. Every text font used by buttons, popup menus, combo boxes, labels and
 * tab buttons comes from DialogFont, so a page's text follows its scale. Combo boxes are painted
 * as a filled, outlined rectangle with no arrow. Their text label takes the whole box. Embedded
 * typefaces are looked up before JUCE's own font lookup.
 */
#include "editor/PluginFeel.h"

#include "editor/Fonts.h"

juce::Font PluginFeel::DialogFont() const { return stillwater::FontForHeight (32.4f * scale); }

juce::Font PluginFeel::getTextButtonFont (juce::TextButton&, int) { return DialogFont(); }

juce::Font PluginFeel::getPopupMenuFont() { return DialogFont(); }

// No window flags, so popup menus get no drop shadow.
int PluginFeel::getMenuWindowFlags() { return 0; }

void PluginFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Corners are square inside a property-panel row and 3 px elsewhere.
    const float corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The half-pixel inset puts the 1 px line on whole pixels. std::max keeps the size from going
    // negative on boxes under a pixel.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), corner, 1.0f);
}

juce::Font PluginFeel::getComboBoxFont (juce::ComboBox&) { return DialogFont(); }

void PluginFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Compared first because this runs on every layout of the box.
    if (label.getMouseCursor() != juce::MouseCursor (juce::MouseCursor::PointingHandCursor))
        label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The label covers the box minus a 1 px border, leaving no room for an arrow.
    label.setBounds (1, 1, box.getWidth() - 1, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font PluginFeel::getLabelFont (juce::Label&) { return DialogFont(); }

juce::Font PluginFeel::getTabButtonFont (juce::TabBarButton&, float) { return DialogFont(); }

juce::Typeface::Ptr PluginFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = stillwater::FindEmbeddedTypeface (font))
        return typeface;
    // Falls back to the V4 lookup when no embedded typeface matches the font.
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}
