// The editor's screens and dials, and the frame tick that animates them.
#include "editor/Editor.h"

#include "editor/FrameTick.h"
#include "editor/ScreenBuild.h"
#include "editor/product/ScreenGraphics.h"
#include "engine/FiligreeAudioProcessor.h"

namespace stillwater
{
void Editor::BuildScreens (FiligreeAudioProcessor* p, const ImageMap& backgrounds,
                           const std::unordered_map<Resolution, float>& designUnits)
{
    // MakeScreen takes only each resolution's width, copied out of the editor sizes.
    std::map<Resolution, float> widths;
    for (const auto& [resolution, size] : editorSizes)
        widths[resolution] = size.getWidth();
    auto& tree = p->GetValueTreeState();

    for (const auto& [name, def] : *screenLayout)
    {
        const auto param = screenParams->find (name);
        const std::string paramId = param != screenParams->end() ? param->second : std::string();
        const bool forwarded = ScreenClickForwards.count (name) > 0;

        // A screen is clickable when it drives a parameter or forwards its clicks.
        auto made = MakeScreen (name, def, ! paramId.empty() || forwarded, p, backgrounds, widths, designUnits, onHover);
        // The screen calls through the editor's clock each time, so a clock put in later, as tests
        // do, still reaches it.
        made->clock = [this] { return clock(); };
        auto& screen = *made;
        screens[name] = std::move (made);

        // An id naming no parameter in the tree falls through to the forward check, so such a
        // screen forwards its clicks only if it is listed there.
        if (! paramId.empty() && tree.getParameter (paramId) != nullptr)
        {
            buttonAttachments[paramId] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, paramId, screen);
        }
        else if (forwarded)
        {
            // screenListeners owns each listener, and the screen holds only a pointer to it.
            screenListeners.push_back (std::make_unique<CatchallButtonListener> ([p, name = name] { p->OnScreenClicked (name); }));
            screen.addListener (screenListeners.back().get());
        }
    }
}

void Editor::BuildKnobs()
{
    auto& tree = processor->GetValueTreeState();
    for (const auto& [id, def] : *knobLayout)
    {
        auto made = std::make_unique<ImgKnob> (id, FindImages (id), &onHover);
        auto& knob = *made;
        knobs[id] = std::move (made);
        // Knobs with no matching parameter are still built, but stay unattached.
        if (tree.getParameter (id) != nullptr)
            sliderAttachments[id] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, id, knob);
    }
}

void Editor::ConfigureKnobDrag (std::map<std::string, std::unique_ptr<ImgKnob>>& dials)
{
    for (auto& [id, knob] : dials)
        ImgKnob::ConfigureDrag (*knob);
}

void Editor::OnFrame (int fps, double)
{
    // Only screens that have both a graphics entry and a built screen take part, each at its own
    // rate.
    std::map<std::string, frame_screen_t> steps;
    for (const auto& [id, gfx] : ScreenGraphics)
    {
        const auto screen = screens.find (id);
        if (screen != screens.end())
            steps[id] = { screen->second.get(), gfx.rate };
    }

    bypass_tile_hooks_t hooks;
    const bypass_tile_hooks_t* bypassTile = nullptr;
    const auto tile = tiles.find ("bypass");
    // The hooks are built only for a tile named bypass on the bypass layer; otherwise the tick
    // skips the blink.
    if (tile != tiles.end() && tile->second->layer == kTileBypass)
    {
        auto* t = tile->second.get();
        // The hooks read the tile's fields afresh on each call, and a missing bypass query counts
        // as not bypassed.
        hooks = { [t] { return t->bypassQuery != nullptr && t->bypassQuery(); }, [t] { return t->bypassed; },
                  [t] { return t->blinkOn; }, [t] { t->repaint(); } };
        bypassTile = &hooks;
    }

    // The mouse test goes in as a callback because TickFrame calls it only when three or more
    // editors are open.
    TickFrame (fps, clock, lastFrameMs, lastUpdateMs, isShowing() && isVisible(), open_editor_count.load(),
               [this] { return isMouseOverOrDragging (true); }, steps, bypassTile);
}

void Editor::StepScreen (const std::string& name, int64_t now, float rate)
{
    const auto screen = screens.find (name);
    if (screen != screens.end())
        StepScreenAt (*screen->second, lastUpdateMs[name], now, rate);
}
} // namespace stillwater
