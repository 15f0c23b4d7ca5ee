/*
 * Chooses and shows the status line's text. While the pointer is on a control the line shows that
 * control's tooltip; otherwise it shows the remote status, which becomes a link for the
 * new-version and news codes. OpenStatusLink is the link's action.
 */
#include "editor/StatusLine.h"

#include "editor/WebPages.h"
#include "editor/product/UiTables.h"

namespace stillwater
{
status_text_t StatusTextFor (const RemoteStatus& status, const std::string& id, bool entering)
{
    status_text_t out { status.text, status.code == kRemoteNewVersion || status.code == kRemoteNews };
    if (entering)
    {
        const auto row = Tooltips.find (id);
        if (row != Tooltips.end())
            out = { row->second, false };
    }
    return out;
}

juce::Rectangle<int> StatusLabelBounds (float f, const status_text_t& content, const juce::Font& font)
{
    const auto area = StatusTextArea;
    const int x = juce::roundToInt (area.getX() * f);
    const int y = juce::roundToInt (area.getY() * f);
    int w = juce::roundToInt (area.getWidth() * f);
    const int h = juce::roundToInt (area.getHeight() * f);
    if (content.link && ! content.text.empty() && content.text.find ('\n') == std::string::npos)
    {
        const float textWidth = font.getStringWidthFloat (juce::String::fromUTF8 (content.text.c_str()));
        // Only a one-line link is narrowed, so its clickable area ends near the text: a text 200
        // px wide gives at most 220 px.
        w = std::min (w, static_cast<int> (1.1f * textWidth));
    }
    return { x, y, w, h };
}

void ShowStatusText (juce::Label& label, bool& clickable, juce::MouseListener& listener, float factor,
                     const RemoteStatus& status, const std::string& id, bool entering)
{
    const bool statusIsLink = status.code == kRemoteNewVersion || status.code == kRemoteNews;
    // clickable is owned by the caller, so the listener is added only once; nothing here turns the
    // label back.
    if (statusIsLink && ! clickable)
    {
        clickable = true;
        label.setInterceptsMouseClicks (true, false);
        label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        label.addMouseListener (&listener, false);
    }

    const auto content = StatusTextFor (status, id, entering);
    const juce::String shown = content.text.empty() ? juce::String() : "\n" + juce::String::fromUTF8 (content.text.c_str());
    // The label holds the text with its leading newline, so the comparison uses the same form and
    // an unchanged text skips the relayout.
    if (shown == label.getText())
        return;

    const auto bounds = StatusLabelBounds (factor, content, label.getFont());
    if (label.getWidth() != bounds.getWidth())
        label.setBounds (bounds);
    label.setText (shown, juce::dontSendNotification);
}

void OpenStatusLink (const RemoteStatus& status)
{
    if (status.code == kRemoteNews)
        OpenWebPage (WebPage::news);
    else if (status.code == kRemoteNewVersion)
        OpenWebPage (WebPage::download);
}
} // namespace stillwater
