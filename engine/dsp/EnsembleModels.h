#pragma once
// The process-wide table of the nine ensemble models as the editor's ensemble
// screen shows them: display points and colour, short name and label.
// The engine reads none of it.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "engine/dsp/EnsembleModelNumber.h"

namespace stillwater
{
struct ensemble_display_t
{
    std::array<float, 16> points {}; // four (x, y, z, w) points, w = 1
    juce::Colour colour;
};

struct EnsembleModelTable
{
    std::map<uint32_t, ensemble_display_t> display;
    std::map<uint32_t, std::string> names;
    std::map<uint32_t, std::string> labels;
};

// Built on first use from this file's own constants only, so it is safe to
// reach from any static initialiser; also built once at load time.
const EnsembleModelTable& GetEnsembleModelTable();
} // namespace stillwater
