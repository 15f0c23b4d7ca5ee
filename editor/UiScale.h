#pragma once
// The UI scale and image resolution the editor uses, chosen from the main
// display and the sizes of the "ui" background images.
#include <cstdint>
#include <juce_graphics/juce_graphics.h>
#include <map>
#include <string>
#include <utility>

#include "framework/Assets.h"
#include "framework/Errors.h"

namespace stillwater
{
struct UiScaleState
{
    float logicalWidth = 0, logicalHeight = 0;
    float physicalWidth = 0, physicalHeight = 0;
    float scale = 0;
    int32_t resolution = 0;
    // Width and height of each loaded resolution's "ui" image.
    std::map<Resolution, std::pair<float, float>> uiSizes;

    void ResetToEmpty() { *this = UiScaleState {}; }
};

// What the choice needs of the main display.
struct display_t
{
    float scale = 1.0f;
    float logicalWidth = 1920.0f;
    float logicalHeight = 1080.0f;
};

// The main display as JUCE reports it. With no display (a headless host, CI)
// or off the message thread before one was seen: scale 1 and 1920 x 1080.
display_t MainDisplay();

// Snaps a physical size to a common screen size less than 2 away, else rounds it.
float SnapScreenSize (float size);

// The largest resolution whose "ui" image is smaller than three quarters of
// the physical size in both dimensions; 0 when none is.
int32_t PickResolution (const UiScaleState& state);

void ChooseUiScale (UiScaleState& state, const std::map<Resolution, Assets>& images, int32_t scaling, Errors& errors);
// The same with the display given (tests, and the call above).
void ChooseUiScale (UiScaleState& state, const std::map<Resolution, Assets>& images, int32_t scaling, Errors& errors,
                    const display_t& display);
} // namespace stillwater

namespace stillwater
{
// The scale of the first display flagged as main; 1 when there is none (or
// its scale is not a positive number).
float GetDisplayScale();

// A table area (design grid) times scale; the empty rectangle for a name the
// table lacks.
juce::Rectangle<float> LookupLayoutRect (const std::string& name, float scale);
juce::Rectangle<float> LookupScreenRect (const std::string& name, float scale);
} // namespace stillwater
