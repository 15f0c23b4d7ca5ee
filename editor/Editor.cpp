/*
 * Builds the plugin editor. The constructor counts the editor, optionally attaches OpenGL, and
 * sizes the editor from each resolution's "ui" image. It then builds dialogs, tiles, screens and
 * knobs, adds them as children in a fixed stacking order, and starts a vertical-blank callback at
 * 30 or 60 frames per second. The settings file is read afresh each time a value is needed. The
 * destructor releases the processor's hold and the OpenGL context and lowers the count.
 */
#include "editor/Editor.h"

#include "editor/OpenGLProbe.h"
#include "editor/product/ScreenGraphics.h"
#include "editor/WallClock.h"
#include "engine/FiligreeAudioProcessor.h"
#include "framework/GlobalSettings.h"
#include "framework/Log.h"
#include "framework/ProductInfo.h"

namespace stillwater
{
// The count is raised in each constructor and lowered in each destructor, so it counts live
// editors across all instances.
std::atomic<int> open_editor_count { 0 };

namespace
{
// A fresh read of the settings file.
std::unique_ptr<GlobalSettings> ReadSettings (Errors* errors)
{
    auto settings = std::make_unique<GlobalSettings> (errors);
    settings->Reload();
    return settings;
}
} // namespace

Editor::Editor (FiligreeAudioProcessor& p, Errors* errorsToUse, UiScaleState* uiScaleToUse, PresetBank* presets)
    : juce::AudioProcessorEditor (p),
      clock ([] { return WallClockMs(); }),
      processor (&p),
      errors (errorsToUse),
      uiScale (uiScaleToUse),
      resolutionAssets (&resolution_assets),
      tileLayout (&TileLayout),
      screenLayout (&ScreenLayout),
      knobLayout (&KnobLayout),
      screenParams (&ScreenParams),
      onHover ([this] (const std::string& id, bool entering) { ShowStatusText (id, entering); }),
      onSettingsChanged ([this] { OnSettingsChanged(); }),
      onProgramSelected ([this] (int index) { processor->setCurrentProgram (index); }),
      onDialogClosed ([this] { OnDialogClosed(); })
{
    open_editor_count.fetch_add (1);

    // Only a renderer setting of 2 asks for OpenGL. It is used only when the probe reports it
    // available; otherwise the editor draws in software and logs the fact.
    if (ReadSettings (errors)->gfx_renderer == 2)
    {
        if (OpenGLAvailable())
        {
            openGLContext = std::make_unique<juce::OpenGLContext>();
            // Nearest-neighbour magnification keeps scaled-up textures sharp instead of blurred.
            openGLContext->setTextureMagnificationFilter (juce::OpenGLContext::nearest);
            openGLContext->attachTo (*getTopLevelComponent());
        }
        else
        {
            Log ("OpenGL not available, drawing in software");
        }
    }

    setName (kProductId);
    setResizable (false, false);

    const auto uiImages = FindImages ("ui");
    for (const auto& [resolution, image] : uiImages)
    {
        // An image without pixels gets a zero size and no design-units-per-pixel entry, which
        // avoids dividing by zero.
        const bool hasPixels = image->isValid() && image->getWidth() > 0 && image->getHeight() > 0;
        const float w = hasPixels ? (float) image->getWidth() : 0.0f;
        const float h = hasPixels ? (float) image->getHeight() : 0.0f;
        editorSizes[resolution] = { 0.0f, 0.0f, w, h };
        if (w > 0.0f)
            designUnitsPerPixel[resolution] = kDesignWidth / w;
    }

    // Dialogs are built first, so AddChildren and FirstRunOfVersion below find them.
    BuildDialogs (p, presets);
    BuildTiles();
    BuildScreens (processor, uiImages, designUnitsPerPixel);
    BuildKnobs();

    statusLabel = std::make_unique<juce::Label> ("helptext", juce::String());
    statusLabel->setColour (juce::Label::textColourId, juce::Colour (0xf0e0e0e0));
    statusLabel->setJustificationType (juce::Justification::bottomLeft);

    ConfigureKnobDrag (knobs);
    ApplyResolution (uiScale->resolution);
    AddChildren();

    // This must run after BuildDialogs, because it shows the about dialog through the pointer
    // built there.
    aboutRequested = FirstRunOfVersion();

    frameRate = ReadSettings (errors)->gfx_60fps ? 60 : 30;
    lastFrameMs = clock() + 10;
    // JUCE 7.0.5's attachment passes no timestamp; OnFrame reads the clock itself.
    vblank = std::make_unique<juce::VBlankAttachment> (this, [this, fps = frameRate] { OnFrame (fps, 0.0); });
}

Editor::~Editor()
{
    // JUCE asserts in its own destructor unless the processor has let go.
    processor->editorBeingDeleted (this);
    // The context is detached only if it was made and is still attached.
    if (openGLContext != nullptr && openGLContext->isAttached())
        openGLContext->detach();
    open_editor_count.fetch_sub (1);
}

ImageMap Editor::FindImages (const std::string& name) const
{
    ImageMap result;
    // Each resolution's asset set supplies its own copy of the named image.
    for (const auto& [resolution, set] : *resolutionAssets)
        result[resolution] = &set.GetImage (juce::String::fromUTF8 (name.c_str()), errors);
    return result;
}

void Editor::BuildTiles()
{
    for (const auto& [key, entry] : *tileLayout)
    {
        ImageMap images;
        // A layout entry without an image is kept only for the settings, help, presets and bypass
        // layers; any other such entry gets no tile.
        if (! entry.image.empty())
            images = FindImages (entry.image);
        else if (entry.layer != kTileSettings && entry.layer != kTileHelp && entry.layer != kTilePresets
                 && entry.layer != kTileBypass)
            continue;

        tiles[key] = std::make_unique<Tile> (
            key, images, entry.layer, onHover, [this] (TileLayer code) { OnTileClicked (code); },
            [this] { return processor->IsBypassed(); });
    }
}

void Editor::AddChildren()
{
    const auto add = [this] (juce::Component& c) {
        c.setVisible (true);
        addChildComponent (c);
    };
    // Later children draw above earlier ones. The order is background tiles, then screens, then
    // the other tiles, then the status label, then the knobs, with the dialogs on top.
    for (auto& [key, tile] : tiles)
        if (tile->layer == kTileBackground)
            add (*tile);
    const bool reduced = ReadSettings (errors)->gfx_reduce;
    for (auto& [key, screen] : screens)
    {
        add (*screen);
        // The overlay is turned off when the reduced-graphics setting is on.
        screen->overlay = ! reduced;
    }
    for (auto& [key, tile] : tiles)
        if (tile->layer != kTileBackground)
            add (*tile);
    add (*statusLabel);
    for (auto& [key, knob] : knobs)
        add (*knob);
    // The dialogs are added without being made visible, so they stay hidden until opened.
    for (PluginDialog* page : std::initializer_list<PluginDialog*> { settingsDialog.get(), aboutDialog.get(), presetsDialog.get() })
        if (page != nullptr)
            addChildComponent (*page);
}

bool Editor::FirstRunOfVersion()
{
    // One access reads and stores, so no other instance writes in between.
    stillwater::SettingsAccess access;
    GlobalSettings::FileOptions (access, errors);
    GlobalSettings record (errors);
    record.Load (access);
    // The version counts as first-run when the stored last version is below the current packed
    // version. An equal value means this version has already run.
    const bool firstRun = record.last_version_run <= kVersionPacked - 1;
    // The current version is stored through the same access that read the record.
    GlobalSettings::SetAndSave (access, "last_version_run", kVersionPacked);
    if (firstRun && aboutDialog != nullptr)
        aboutDialog->setVisible (true);
    return firstRun;
}
} // namespace stillwater
