/*
 * Carries out tile clicks. Pages toggle through ToggleDialog, which hides the other pages before
 * showing one. The remaining layers open help, toggle bypass or clear errors.
 */
#include "editor/TileActions.h"

#include "editor/WebPages.h"

namespace stillwater
{
void ToggleDialog (PluginDialog& page, const pages_t& pages)
{
    for (auto* other : { pages.about, pages.presets, pages.settings })
        if (other != nullptr && other->isVisible() && other->getName() != page.getName())
            other->setVisible (false);

    if (page.isVisible())
    {
        page.setVisible (false);
        return;
    }
    if (pages.placeDialogs)
        pages.placeDialogs();
    page.setVisible (true);
}

void RunTileAction (TileLayer layer, const pages_t& pages, Processor& processor, Errors& errors)
{
    const auto toggle = [&pages] (PluginDialog* page) {
        if (page != nullptr)
            ToggleDialog (*page, pages);
    };
    switch (layer)
    {
        case kTileLogo: toggle (pages.about); break;
        case kTileSettings: toggle (pages.settings); break;
        case kTileHelp: OpenWebPage (WebPage::help); break;
        case kTilePresets: toggle (pages.presets); break;
        case kTileBypass: processor.ToggleBypass(); break;
        case kTileClearErrors: errors.Clear(); break;
        case kTileBackground:
        case kTilePassive: break;
    }
}
} // namespace stillwater
