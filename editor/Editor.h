#pragma once
// The plug-in window: builds every widget and page of the device picture,
// owns them, sizes itself for the chosen image resolution and lays them out.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/AboutDialog.h"
#include "editor/PluginSettings.h"
#include "editor/PresetsDialog.h"
#include "editor/ImgKnob.h"
#include "editor/Screen.h"
#include "editor/Tile.h"
#include "editor/UiScale.h"
#include "editor/product/UiTables.h"
#include "framework/Assets.h"
#include "framework/Errors.h"
#include "framework/PresetBank.h"

class FiligreeAudioProcessor;

namespace stillwater
{
// Editors alive in the host process, across all plug-in instances.
extern std::atomic<int> open_editor_count;

// Forwards any click of the buttons it listens to.
class CatchallButtonListener : public juce::Button::Listener
{
public:
    explicit CatchallButtonListener (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}
    ~CatchallButtonListener() override = default;
    void buttonClicked (juce::Button*) override
    {
        if (callback)
            callback();
    }

    std::function<void()> callback;
};

class Processor;

class Editor : public juce::AudioProcessorEditor
{
public:
    Editor (FiligreeAudioProcessor& processor, Errors* errors, UiScaleState* uiScale, PresetBank* presets);
    ~Editor() override;

    ImageMap FindImages (const std::string& name) const;
    void OnDialogClosed() {}
    void setScaleFactor (float) override {}

    // Layout (EditorLayout.cpp).
    void resized() override;
    void ApplyEditorSize (int resolution);
    void ApplyResolution (int resolution);
    void OnSettingsChanged();
    // Editor width over 1296 at the resolution's own size.
    float LayoutFactor (int resolution) const;
    // The target size of a resolution in image pixels.
    juce::Rectangle<float> EditorSizeFor (int resolution) const;

    // Tile actions and the status line (EditorActions.cpp).
    void OnTileClicked (TileLayer code);
    void ShowStatusText (const std::string& id, bool entering);
    void mouseUp (const juce::MouseEvent&) override;
    static void OpenStatusLink (Processor& processor);

    // The pages (EditorPages.cpp).
    void BuildDialogs (FiligreeAudioProcessor& processor, PresetBank* presets);
    void ToggleDialog (PluginDialog& page);
    void PlaceDialogs();
    // Layout step for the pages: scale f, centred in the current size.
    void LayoutDialogs (float f);

    // Screens and dials (EditorWidgets.cpp).
    void BuildScreens (FiligreeAudioProcessor* processor, const ImageMap& backgrounds,
                       const std::unordered_map<Resolution, float>& designUnits);
    void ConfigureKnobDrag (std::map<std::string, std::unique_ptr<ImgKnob>>& dials);
    // The frame tick (EditorWidgets.cpp); the display's timestamp is not used.
    void OnFrame (int fps, double timestamp);
    void StepScreen (const std::string& name, int64_t now, float rate);

    // Wall-clock milliseconds for the frame tick and the screens' paint
    // times; tests put in their own.
    std::function<int64_t()> clock;

    // Declaration order is destruction order in reverse: attachments go
    // before the widgets they listen to, pages and widgets before the editor.
    std::unique_ptr<juce::VBlankAttachment> vblank;
    int64_t lastFrameMs = 0;
    std::map<std::string, std::unique_ptr<ImgKnob>> knobs;
    std::map<std::string, std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::map<std::string, std::unique_ptr<Screen>> screens;
    std::map<std::string, std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<CatchallButtonListener>> screenListeners;
    std::unordered_map<std::string, std::unique_ptr<Tile>> tiles;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<PluginSettings> settingsDialog;
    std::unique_ptr<AboutDialog> aboutDialog;
    std::unique_ptr<PresetsDialog> presetsDialog;
    std::map<Resolution, juce::Rectangle<float>> editorSizes;
    FiligreeAudioProcessor* processor = nullptr;
    Errors* errors = nullptr;
    UiScaleState* uiScale = nullptr;
    const std::map<Resolution, Assets>* resolutionAssets = nullptr;
    bool statusClickable = false;
    bool sizePending = true;
    const std::map<std::string, tile_def_t>* tileLayout = nullptr;
    const std::map<std::string, screen_def_t>* screenLayout = nullptr;
    const std::map<std::string, knob_def_t>* knobLayout = nullptr;
    const std::map<std::string, std::string>* screenParams = nullptr;
    std::function<void (const std::string&, bool)> onHover;
    std::function<void()> onSettingsChanged;
    std::function<void (int)> onProgramSelected;
    std::function<void()> onDialogClosed;
    std::map<std::string, int64_t> lastUpdateMs;
    std::unique_ptr<juce::OpenGLContext> openGLContext;

    // Design units per "ui" image pixel of each resolution, for the screens;
    // a "ui" without pixels has no entry.
    std::unordered_map<Resolution, float> designUnitsPerPixel;
    // The first run of this build asked for the About page.
    bool aboutRequested = false;
    // "gfx_60fps" as read for the frame tick: 60 or 30.
    int frameRate = 60;

private:
    void BuildTiles();
    void BuildKnobs();
    void AddChildren();
    bool FirstRunOfVersion();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace stillwater
