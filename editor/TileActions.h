#pragma once
// What a tile click does: toggle one of the pages, open the help page,
// toggle bypass or clear the pending error.
#include <functional>

#include "editor/PluginDialog.h"
#include "editor/product/UiTables.h"
#include "framework/Errors.h"
#include "framework/Processor.h"

namespace stillwater
{
struct pages_t
{
    PluginDialog* about = nullptr;
    PluginDialog* presets = nullptr;
    PluginDialog* settings = nullptr;
    // Re-centres the pages in the editor before one is shown.
    std::function<void()> placeDialogs;
};

// Shows `page` (hiding the others) or hides it; hiding never runs a page's
// close callback.
void ToggleDialog (PluginDialog& page, const pages_t& pages);

void RunTileAction (TileLayer layer, const pages_t& pages, Processor& processor, Errors& errors);
} // namespace stillwater
