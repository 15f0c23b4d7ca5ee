// What tile clicks and hovering do.
#include "editor/Editor.h"

#include "engine/FiligreeAudioProcessor.h"

namespace stillwater
{
void Editor::OnTileClicked (TileLayer code)
{
    switch (code)
    {
        case kTileClearErrors: errors->Clear(); break;
        case kTileBypass:
            if (auto* bypass = processor->getBypassParameter())
            {
                bypass->beginChangeGesture();
                bypass->setValueNotifyingHost (bypass->getValue() > 0.5f ? 0.0f : 1.0f);
                bypass->endChangeGesture();
            }
            break;
        // The pages (2 About, 3 Settings, 5 Presets) and the help page (4)
        // are shown here.
        default: break;
    }
}

void Editor::ShowStatusText (const std::string& id, bool entering)
{
    if (statusLabel == nullptr)
        return;
    if (entering)
    {
        const auto found = Tooltips.find (id);
        statusLabel->setText (found != Tooltips.end() ? juce::String::fromUTF8 (found->second.c_str()) : juce::String(),
                              juce::dontSendNotification);
        return;
    }
    statusLabel->setText (juce::String::fromUTF8 (processor->GetRemoteStatus().text.c_str()), juce::dontSendNotification);
}
} // namespace stillwater
