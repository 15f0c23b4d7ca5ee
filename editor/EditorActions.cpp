// What tile clicks and hovering do.
#include "editor/Editor.h"

#include "editor/StatusLine.h"
#include "editor/TileActions.h"
#include "engine/FiligreeAudioProcessor.h"

namespace stillwater
{
void Editor::OnTileClicked (TileLayer code)
{
    // The bundle gives the action all three pages and a callback that re-centres them.
    const pages_t pages { aboutDialog.get(), presetsDialog.get(), settingsDialog.get(), [this] { PlaceDialogs(); } };
    RunTileAction (code, pages, *processor, *errors);
}

void Editor::ShowStatusText (const std::string& id, bool entering)
{
    // Without a status label, hover text is dropped.
    if (statusLabel == nullptr)
        return;
    stillwater::ShowStatusText (*statusLabel, statusClickable, *this, LayoutFactor (uiScale->resolution),
                                processor->GetRemoteStatus(), id, entering);
}

void Editor::mouseUp (const juce::MouseEvent& e)
{
    // Releases anywhere else on the editor are ignored.
    if (statusLabel != nullptr && e.eventComponent == statusLabel.get())
        OpenStatusLink (*processor);
}

void Editor::OpenStatusLink (Processor& p) { stillwater::OpenStatusLink (p.GetRemoteStatus()); }
} // namespace stillwater
