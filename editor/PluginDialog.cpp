/*
 * Draws and lays out the frame shared by the editor's pages. It paints a black rounded panel with
 * an outline, a centred title, a rule under the header and a red round close button at the top
 * left. Every size derives from scale, which the owner sets before calling PlaceCentred or before
 * resized runs. Pages call PlaceFrame, which puts contentLabel below the header. Pressing on any
 * part not covered by a child drags the page with its ComponentDragger. A close click reaches
 * buttonClicked, which hides the page and then calls the owner's callback.
 */
#include "editor/PluginDialog.h"

#include "editor/Fonts.h"

namespace
{
// The outline sits a quarter of the way from near-black to the light grey used for the title.
const juce::Colour kOutline = juce::Colour (0xff101010).interpolatedWith (juce::Colour (0xffd0d0d0), 0.25f);
} // namespace

// The symbol is built from UTF-8 bytes and drawn with the emoji font at 80% of the button height.
PluginDialog::CloseButton::CloseButton() : juce::TextButton ("close"), symbol (juce::CharPointer_UTF8 ("\xe2\x9c\x96")) {}

void PluginDialog::CloseButton::paint (juce::Graphics& g)
{
    const bool over = isMouseOver (false);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.setFont (stillwater::EmojiFont.withHeight (0.8f * h));
    g.setColour (juce::Colour (over ? 0xffff5c75 : 0xffff3c55));
    g.fillEllipse (0.0f, 0.0f, w, h);
    // The symbol's idle colour has zero alpha, so it shows only while the pointer is over the
    // button.
    g.setColour (juce::Colour (over ? 0xff810000 : 0x00000000));
    g.drawText (symbol, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, false);
}

PluginDialog::PluginDialog (const std::string& title, std::function<void()> onClose)
    : juce::TopLevelWindow (juce::String (title), false), closeCallback (std::move (onClose))
{
    setBufferedToImage (false);
    setUsingNativeTitleBar (false);
    // feel is a member, so the destructor resets the look-and-feel to nullptr before feel is
    // destroyed.
    setLookAndFeel (&feel);
    addAndMakeVisible (contentLabel);
    feel.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff000000));
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (closeButton);
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    closeButton.addListener (this);
}

PluginDialog::~PluginDialog()
{
    closeButton.removeListener (this);
    setLookAndFeel (nullptr);
}

// 48 units for the title band plus 24 for its margins. Scale 1 gives 72 px, and scale 2 gives 144
// px, where paint draws the header rule.
int PluginDialog::HeaderHeight (float s) { return static_cast<int> (48.0f * s + 24.0f * s); }

void PluginDialog::PlaceFrame()
{
    const int h = HeaderHeight (scale);
    contentLabel.setBounds (0, h, getWidth(), getHeight() - h);
    const int c = static_cast<int> (24.0f * scale);
    // The close button is a square with side 24 x scale, inset by the same amount. At scale 1.5 it
    // is 36 px wide at (36, 36).
    closeButton.setBounds (c, c, c, c);
}

void PluginDialog::resized() { PlaceFrame(); }

void PluginDialog::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The corner radius is 2% of the page width.
    const float corner = 0.02f * w;
    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    g.setColour (kOutline);
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, corner, 1.0f);

    // The title is 1.2 times the height of the page's text font (32.4 x scale).
    g.setFont (stillwater::FontForHeight ((scale * 32.4f) * 1.2f));
    g.setColour (juce::Colour (0xffd0d0d0));
    const auto top = static_cast<float> (static_cast<int> (12.0f * scale));
    const auto band = static_cast<float> (static_cast<int> (48.0f * scale));
    g.drawText (getName(), juce::Rectangle<float> (0.0f, top, w, band), juce::Justification::centred, false);

    if (getWidth() > 0)
    {
        g.setColour (kOutline);
        // 12 + 48 + 12 units: top margin, title band, bottom margin. This matches HeaderHeight.
        g.fillRect (0, static_cast<int> (48.0f * scale + 12.0f * scale + 12.0f * scale), getWidth(), 1);
    }
}

void PluginDialog::CloseByButton()
{
    setVisible (false);
    // A page built without an owner's callback must not throw from a click.
    if (closeCallback)
        closeCallback();
}

void PluginDialog::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        CloseByButton();
}

void PluginDialog::mouseDown (const juce::MouseEvent& e) { dragger.startDraggingComponent (this, e); }

// A null constrainer leaves the drag unbounded, so the page can be dragged past the editor's
// edges.
void PluginDialog::mouseDrag (const juce::MouseEvent& e) { dragger.dragComponent (this, e, nullptr); }

// Example: parent 960 x 720, 10 x 8 units, scale 1 gives a 480 x 384 page at (240, 168). A page
// larger than its parent gets a negative offset.
void PluginDialog::PlaceCentred (juce::Point<float> parentSize, float widthUnits, float heightUnits)
{
    const float w = widthUnits * 48.0f * scale;
    const float h = heightUnits * 48.0f * scale;
    const float x = (parentSize.x - w) * 0.5f;
    const float y = (parentSize.y - h) * 0.5f;
    setBounds (static_cast<int> (x), static_cast<int> (y), static_cast<int> (w), static_cast<int> (h));
}
