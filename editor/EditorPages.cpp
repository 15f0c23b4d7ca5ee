// The editor's three pages: building, showing and placing them.
#include "editor/Editor.h"

#include "editor/TileActions.h"
#include "engine/FiligreeAudioProcessor.h"

namespace stillwater
{
namespace
{
struct page_units_t
{
    float width, height;
};
// The width and height of each page, in the units PlaceCentred takes.
constexpr page_units_t kSettingsUnits { 16.0f, 14.5f };
constexpr page_units_t kAboutUnits { 20.0f, 15.0f };
constexpr page_units_t kPresetsUnits { 17.0f, 15.0f };
} // namespace

void Editor::BuildDialogs (FiligreeAudioProcessor& p, PresetBank* presets)
{
    // Every write of the Settings page reaches this instance's audio side at once.
    settingsDialog = std::make_unique<PluginSettings> (errors, onSettingsChanged, [&p] { p.PublishSettings(); });
    // The About text comes through a callback, so it is read whenever the page asks for it.
    aboutDialog = std::make_unique<AboutDialog> ([&p] { return p.GetInfoText(); }, onDialogClosed);
    presetsDialog = std::make_unique<PresetsDialog> (presets, onProgramSelected, onDialogClosed);
}

void Editor::ToggleDialog (PluginDialog& page)
{
    // The bundle is the same one tile clicks use, so the pages are placed again by the shared
    // toggle logic.
    const pages_t pages { aboutDialog.get(), presetsDialog.get(), settingsDialog.get(), [this] { PlaceDialogs(); } };
    stillwater::ToggleDialog (page, pages);
}

void Editor::PlaceDialogs()
{
    // Pages centre in the component size, which is the image size divided by the UI scale.
    const juce::Point<float> size (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    if (settingsDialog != nullptr)
        settingsDialog->PlaceCentred (size, kSettingsUnits.width, kSettingsUnits.height);
    if (aboutDialog != nullptr)
        aboutDialog->PlaceCentred (size, kAboutUnits.width, kAboutUnits.height);
    if (presetsDialog != nullptr)
        presetsDialog->PlaceCentred (size, kPresetsUnits.width, kPresetsUnits.height);
}

void Editor::LayoutDialogs (float f)
{
    // Pages not yet built are skipped. Each built page and its look-and-feel take the layout
    // factor before all pages are placed again.
    for (PluginDialog* page : std::initializer_list<PluginDialog*> { settingsDialog.get(), aboutDialog.get(), presetsDialog.get() })
    {
        if (page == nullptr)
            continue;
        page->scale = f;
        page->feel.scale = f;
    }
    PlaceDialogs();
}
} // namespace stillwater
