#pragma once
// Making the editor's screens: one Screen per screen-table entry with its
// drawing functions bound to the processor and its framed, titled image cut
// from every background resolution.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "editor/Screen.h"
#include "editor/product/UiTables.h"
#include "framework/Assets.h"

class FiligreeAudioProcessor;

namespace stillwater
{
using BackgroundMap = std::unordered_map<Resolution, const juce::Image*>;

// The screen's rectangle r of a background with k design units per pixel,
// cut out at whole pixels, with the title drawn in.
juce::Image MakeScreenImage (const juce::Image* background, const juce::Rectangle<float>& r, float k, const std::string& title);

// Everything of one screen up to its attachment: the update called once so
// its first paint sees current values; clickable when it has a parameter or
// a forward. editorWidths: the "ui" width of each background resolution.
std::unique_ptr<Screen> MakeScreen (const std::string& name, const screen_def_t& def, bool clickable,
                                    FiligreeAudioProcessor* processor, const BackgroundMap& backgrounds,
                                    const std::map<Resolution, float>& editorWidths,
                                    const std::unordered_map<Resolution, float>& designUnitsPerPixel,
                                    const Screen::HoverCallback& onHover);
} // namespace stillwater
