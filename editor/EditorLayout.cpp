// Sizing the editor for a resolution and placing its children on the design grid.
#include "editor/Editor.h"

#include "editor/Fonts.h"
#include "framework/GlobalSettings.h"

#include <cmath>

namespace stillwater
{
namespace
{
// The smallest integer rectangle around a float area.
juce::Rectangle<int> Enclosing (juce::Rectangle<float> area)
{
    // Flooring the top-left and ceiling the bottom-right covers the whole fractional area; e.g. x
    // from 10.4 to 20.6 gives left 10 and width 11.
    const int left = (int) std::floor (area.getX());
    const int top = (int) std::floor (area.getY());
    const int right = (int) std::ceil (area.getRight());
    const int bottom = (int) std::ceil (area.getBottom());
    return { left, top, right - left, bottom - top };
}

// A zero, negative, infinite or NaN scale falls back to 1, so the divisions by it below stay
// finite.
float UsableScale (const UiScaleState& state) { return state.scale > 0.0f && std::isfinite (state.scale) ? state.scale : 1.0f; }
} // namespace

juce::Rectangle<float> Editor::EditorSizeFor (int resolution) const
{
    const auto found = editorSizes.find (static_cast<Resolution> (resolution));
    // A resolution without a usable "ui" lays out as the bare design grid:
    // a zero size would hide the editor, and with it the error it shows.
    if (found == editorSizes.end() || ! (found->second.getWidth() > 0.0f) || ! (found->second.getHeight() > 0.0f))
        return { 0.0f, 0.0f, kDesignWidth, kDesignHeight };
    return found->second;
}

float Editor::LayoutFactor (int resolution) const
{
    // E.g. a width of twice kDesignWidth gives factor 2 at scale 1, and factor 1 at scale 2.
    return EditorSizeFor (resolution).getWidth() / (kDesignWidth * UsableScale (*uiScale));
}

void Editor::ApplyEditorSize (int resolution)
{
    const auto r = EditorSizeFor (resolution);
    const float s = UsableScale (*uiScale);
    // Image-pixel sizes are divided by the UI scale to give component pixels, e.g. 2592 wide at
    // scale 2 sets a width of 1296.
    const juce::Rectangle<int> target (juce::roundToInt (r.getX() / s), juce::roundToInt (r.getY() / s),
                                       juce::roundToInt (r.getWidth() / s), juce::roundToInt (r.getHeight() / s));
    if (target != getBounds())
        setBounds (target);
}

void Editor::ApplyResolution (int resolution)
{
    // The factor sizes the status font, 28.8 design units high; e.g. a factor of 0.5 gives 14.4,
    // which is table entry 14.
    const float f = LayoutFactor (resolution);
    const auto& font = FontForHeight (28.8f * f);
    if (statusLabel != nullptr && statusLabel->getFont() != font)
        statusLabel->setFont (font);
    // Knobs and screens already on this resolution are left alone, and a screen repaints only when
    // its resolution changes.
    for (auto& [key, knob] : knobs)
        if (knob->resolution != resolution)
        {
            knob->resolution = resolution;
            knob->uiScale = f;
        }
    for (auto& [key, screen] : screens)
        if (screen->resolution != resolution)
        {
            screen->resolution = resolution;
            screen->repaint();
        }
    for (auto& [key, tile] : tiles)
        tile->SetResolution (f, resolution);
    // Sizing comes last, so the layout it may cause finds every child already on the new
    // resolution.
    ApplyEditorSize (resolution);
}

void Editor::resized()
{
    if (uiScale == nullptr)
        return;
    const int resolution = uiScale->resolution;
    // While sizePending holds, the first layout whose bounds differ from the resolution's target
    // snaps the editor to that target and clears the flag; layouts that already match leave the
    // flag set.
    if (sizePending)
    {
        const auto r = EditorSizeFor (resolution);
        const float s = UsableScale (*uiScale);
        const juce::Rectangle<int> target (juce::roundToInt (r.getX() / s), juce::roundToInt (r.getY() / s),
                                           juce::roundToInt (r.getWidth() / s), juce::roundToInt (r.getHeight() / s));
        if (target != getBounds())
        {
            sizePending = false;
            ApplyEditorSize (resolution);
        }
    }

    const float f = LayoutFactor (resolution);
    if (statusLabel != nullptr)
    {
        // Each edge is rounded on its own and the width is taken from the rounded edges.
        const auto a = StatusTextArea * f;
        const int left = juce::roundToInt (a.getX());
        const int top = juce::roundToInt (a.getY());
        statusLabel->setBounds (left, top, juce::roundToInt (a.getRight()) - left, juce::roundToInt (a.getBottom()) - top);
    }
    for (auto& [id, knob] : knobs)
    {
        const auto entry = knobLayout->find (id);
        // A knob without a layout entry keeps its previous bounds.
        if (entry == knobLayout->end())
            continue;
        const auto& k = entry->second;
        // The area is the square around the dial's centre; a negative radius yields an empty
        // square.
        const juce::Rectangle<float> area ((k.centre.x - k.radius) * f, (k.centre.y - k.radius) * f,
                                           juce::jmax (0.0f, 2.0f * k.radius * f), juce::jmax (0.0f, 2.0f * k.radius * f));
        const auto bounds = Enclosing (area);
        knob->setBounds (bounds);
        knob->imageArea = area;
        const auto near = [] (float a, int b) { return std::abs (a - (float) b) < 0.00001f; };
        // A knob is opaque only when its image area lies on whole pixels, within 0.00001, so the
        // frame fills its bounds exactly; otherwise the parent paints the fringe.
        const bool opaque = near (area.getX(), bounds.getX()) && near (area.getY(), bounds.getY())
                            && near (area.getWidth(), bounds.getWidth()) && near (area.getHeight(), bounds.getHeight());
        if (opaque != knob->isOpaque())
            knob->setOpaque (opaque);
    }
    for (auto& [name, screen] : screens)
    {
        // Screens and tiles keep the fractional area for drawing and take the enclosing integer
        // rectangle as their bounds.
        const auto area = LookupScreenRect (name, f);
        screen->setBounds (Enclosing (area));
        screen->imageArea = area;
    }
    for (auto& [key, tile] : tiles)
    {
        const auto area = LookupLayoutRect (key, f);
        tile->setBounds (Enclosing (area));
        tile->imageArea = area;
    }
    // The pages are placed last, centred in the size just applied.
    LayoutDialogs (f);
}

void Editor::OnSettingsChanged()
{
    // The old resolution is kept so that only a change of resolution reapplies everything; knob
    // drag is reconfigured on every call.
    const int old = uiScale->resolution;
    GlobalSettings settings (errors);
    // Reload re-reads the settings, so the scaling just chosen is the one used below.
    settings.Reload();
    ConfigureKnobDrag (knobs);
    ChooseUiScale (*uiScale, *resolutionAssets, settings.scaling, *errors);
    if (uiScale->resolution != old)
        ApplyResolution (uiScale->resolution);
}
} // namespace stillwater
