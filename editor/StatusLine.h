#pragma once
// The status line: a control's help text while the pointer is over it,
// otherwise the update check's message, which makes the line a link to the
// download or news page.
#include <juce_gui_basics/juce_gui_basics.h>
#include <string>

#include "framework/RemoteStatus.h"

namespace stillwater
{
struct status_text_t
{
    std::string text; // without the leading newline
    bool link = false;
};

// What the line should say for a hover event (entering or leaving `id`).
status_text_t StatusTextFor (const RemoteStatus& status, const std::string& id, bool entering);

// Where the label goes: the status area scaled by `factor` (editor width over
// 1296 x display scale), narrowed to 1.1 x the text's width for a one-line link.
juce::Rectangle<int> StatusLabelBounds (float factor, const status_text_t& content, const juce::Font& font);

// The editor's hover callback, given its label and link flag; `listener` is
// made a mouse listener of the label once the line becomes a link.
void ShowStatusText (juce::Label& label, bool& clickable, juce::MouseListener& listener, float factor,
                     const RemoteStatus& status, const std::string& id, bool entering);

// Opens the page that belongs to the update check's message, if any.
void OpenStatusLink (const RemoteStatus& status);
} // namespace stillwater
