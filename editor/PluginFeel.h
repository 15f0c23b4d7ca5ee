#pragma once
// The look of the pages: JUCE's dark scheme, every text in one entry of the
// font table chosen by the page's scale, combo boxes without an arrow, popup
// menus without a shadow.
#include <juce_gui_basics/juce_gui_basics.h>

class PluginFeel : public juce::LookAndFeel_V4
{
public:
    PluginFeel() = default;

    // The one font of a page: the table entry for 32.4 x scale.
    juce::Font DialogFont() const;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    int getMenuWindowFlags() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;

    // JUCE 7 finds a typeface made from memory only through the look-and-feel.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Written by the editor's layout together with the dialog's own scale.
    float scale = 1.0f;
};
