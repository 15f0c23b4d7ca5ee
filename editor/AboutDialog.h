#pragma once
// The About page: what the product is, whom we thank, what this instance is
// doing (refreshed whenever the page is shown) and the licences.
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <string>

#include "editor/PluginDialog.h"

class AboutDialog : public PluginDialog
{
public:
    // infoText gives the diagnostics (the processor's GetInfoText).
    AboutDialog (std::function<std::string()> infoText, std::function<void()> onClose);
    ~AboutDialog() override;

    void visibilityChanged() override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    static std::string Title();

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Label aboutText;
    juce::Label thanksText;
    juce::TextEditor diagnostics;
    juce::TextEditor credits;
    juce::TextButton dismissButton;
    std::function<std::string()> infoTextFunction;
};
