#pragma once
// The frame of the editor's pages: a dark rounded panel with a centred title,
// a header line and a round close button, living inside the editor, dragged
// by its header and scaled by the editor's layout.
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <string>

#include "editor/PluginFeel.h"

class PluginDialog : public juce::TopLevelWindow, public juce::Button::Listener
{
public:
    class CloseButton : public juce::TextButton
    {
    public:
        CloseButton();
        void paint (juce::Graphics&) override;

        juce::String symbol;
    };

    PluginDialog (const std::string& title, std::function<void()> onClose);
    ~PluginDialog() override;

    // Sizes the page in grid units of 48 x scale and centres it in the parent.
    void PlaceCentred (juce::Point<float> parentSize, float widthUnits, float heightUnits);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // The header's height: where a page's content starts.
    static int HeaderHeight (float scale);

    PluginFeel feel;
    std::function<void()> closeCallback;
    float scale = 1.0f;
    CloseButton closeButton;
    juce::Label contentLabel;
    juce::ComponentDragger dragger;

protected:
    // Hides the page, then tells the owner (only when there is someone to tell).
    void CloseByButton();
    // What every page's resized does first.
    void PlaceFrame();

    JUCE_DECLARE_NON_COPYABLE (PluginDialog)
};
