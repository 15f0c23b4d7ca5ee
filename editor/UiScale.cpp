#include "editor/UiScale.h"

namespace stillwater
{
void ChooseUiScale (UiScaleState& state, std::map<Resolution, Assets>&, int32_t, Errors&)
{
    // Headless default until the display layer lands.
    state.displayScale = 1.0f;
    state.logicalWidth = state.physicalWidth = 1920.0f;
    state.logicalHeight = state.physicalHeight = 1080.0f;
}
} // namespace stillwater
