/*
 * Builds the About dialog: a four-tab component over two labels and two read-only text editors,
 * plus a dismiss button. The constructor fills the fixed texts. visibilityChanged refills the
 * diagnostics from the supplied callback each time the dialog becomes visible. resized lays
 * everything out from the scale, in units of 48 × scale, and sizes the monospaced text font from
 * the button height. Clicks on the dismiss button only hide the dialog, while the close button
 * goes through CloseByButton.
 */
#include "editor/AboutDialog.h"

#include "editor/AboutTexts.h"
#include "editor/product/UiTables.h"
#include "framework/ProductInfo.h"

#include <fmt/format.h>

namespace
{
void ConfigureText (juce::TextEditor& e)
{
    // This gives multi-line text without word wrapping, with scrollbars, read-only and with no
    // caret.
    e.setMultiLine (true, false);
    e.setScrollbarsShown (true);
    e.setReadOnly (true);
    e.setCaretVisible (false);
    e.setBorder (juce::BorderSize<int> (0));
    // A zero alpha makes the background and outline invisible, so the dialog's own backdrop shows
    // through.
    e.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    e.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
}

void ConfigureLabel (juce::Label& l, const std::string& text)
{
    l.setEditable (false);
    l.setJustificationType (juce::Justification::centredTop);
    // The leading newline puts one empty line above the centred text.
    l.setText (juce::String::fromUTF8 (("\n" + text).c_str()), juce::dontSendNotification);
}
} // namespace

std::string AboutDialog::Title() { return fmt::format ("about {} {}", stillwater::kProductId, stillwater::kVersionText); }

AboutDialog::AboutDialog (std::function<std::string()> infoText, std::function<void()> onClose)
    : PluginDialog (Title(), std::move (onClose)), infoTextFunction (std::move (infoText))
{
    addAndMakeVisible (tabs);
    const juce::Colour black (0xff000000);
    // Passing false means the tabs do not delete their pages; the pages are members of this
    // dialog.
    tabs.addTab ("about", black, &aboutText, false);
    tabs.addTab ("thanks", black, &thanksText, false);
    tabs.addTab ("diagnostics", black, &diagnostics, false);
    tabs.addTab ("licenses", black, &credits, false);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0xff474c4e));

    ConfigureLabel (aboutText, stillwater::ProductDescription);
    ConfigureLabel (thanksText, stillwater::ThanksText);

    ConfigureText (diagnostics);
    // Diagnostics stay empty until the dialog is first shown.
    diagnostics.setText ({});
    ConfigureText (credits);
    // Each byte one character: the credits are plain ASCII.
    credits.setText (juce::String (stillwater::CreditsText.data(), stillwater::CreditsText.size()));

    dismissButton.setButtonText (juce::String::fromUTF8 (stillwater::ShowAllDialsText.c_str()));
    addAndMakeVisible (dismissButton);
    dismissButton.addListener (this);
    dismissButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

AboutDialog::~AboutDialog()
{
    dismissButton.removeListener (this);
    // The tabs are cleared while the page members still exist. Members are destroyed after this
    // body, in reverse order, with tabs last.
    tabs.clearTabs();
}

void AboutDialog::visibilityChanged()
{
    PluginDialog::visibilityChanged();
    // The diagnostics text is rebuilt on each showing, not only once.
    if (isVisible() && infoTextFunction)
        diagnostics.setText (juce::String::fromUTF8 (infoTextFunction().c_str()), true);
}

void AboutDialog::resized()
{
    PlaceFrame();
    const float s = scale;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    tabs.setTabBarDepth (static_cast<int> (48.0f * s));

    // Margins are 12 × scale at the sides and bottom, and 96 × scale at the top. At scale 1 on a
    // 600 × 500 dialog, the area is (12, 96, 576, 392).
    juce::Rectangle<float> area (static_cast<float> (juce::roundToInt (12.0f * s)),
                                 static_cast<float> (juce::roundToInt (96.0f * s)),
                                 static_cast<float> (juce::roundToInt (w - 24.0f * s)),
                                 static_cast<float> (juce::roundToInt (h - 108.0f * s)));
    // The bottom 72 × scale becomes the button strip, followed by a 19.2 × scale gap.
    auto strip = area.removeFromBottom (1.5f * 48.0f * s);
    area.removeFromBottom (0.4f * 48.0f * s);
    const float inset = 0.3f * 48.0f * s;
    area.removeFromLeft (inset);
    area.removeFromRight (inset);
    tabs.setBounds (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()), juce::roundToInt (area.getWidth()),
                    juce::roundToInt (area.getHeight()));

    auto r = strip;
    r.removeFromLeft (inset);
    r.removeFromRight (inset);
    // Continuing the example, the button width is 576 - 2 × 14.4 - 2 × 153.6 = 240.
    r.removeFromLeft (3.2f * 48.0f * s);
    r.removeFromRight (3.2f * 48.0f * s);
    // The button is at most 48 × scale tall, even if the strip is taller.
    const float hb = std::min (r.getHeight(), 48.0f * s);
    dismissButton.setBounds (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getWidth()),
                             juce::roundToInt (hb));

    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), "Regular",
                           juce::jlimit (0.1f, 10000.0f, hb / 2.5f));
    credits.applyFontToAllText (mono);
    diagnostics.applyFontToAllText (mono);
}

void AboutDialog::buttonClicked (juce::Button* button)
{
    // The dismiss button only hides the dialog, while the close button takes the dialog's own
    // close path.
    if (button == &dismissButton)
        setVisible (false);
    else if (button == &closeButton)
        CloseByButton();
}
