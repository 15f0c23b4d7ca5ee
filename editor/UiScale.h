#pragma once
// The UI scale and image resolution the editor uses, chosen from the display
// and the sizes of the "ui" images.
#include <map>

#include "framework/Assets.h"
#include "framework/Errors.h"

namespace stillwater
{
struct UiScaleState
{
    float logicalWidth = 0, logicalHeight = 0;
    float physicalWidth = 0, physicalHeight = 0;
    float displayScale = 0;
    int32_t resolution = 0;
    std::map<Resolution, std::pair<float, float>> sizes;

    void ResetToEmpty() { *this = UiScaleState {}; }
};

void ChooseUiScale (UiScaleState& state, std::map<Resolution, Assets>& sets, int32_t scaling, Errors& errors);
} // namespace stillwater
