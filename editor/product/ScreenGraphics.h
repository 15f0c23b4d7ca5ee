#pragma once
// Which drawing pair and update rate belong to each screen.
#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/FiligreeAudioProcessor.h"

namespace stillwater
{
struct screen_gfx_t
{
    std::function<bool (FiligreeAudioProcessor::Graphics*, FiligreeAudioProcessor*, bool)> update;
    std::function<void (FiligreeAudioProcessor::Graphics*, juce::Graphics&, juce::Rectangle<int>, bool)> paint;
    float rate; // updates per second
};

extern const std::unordered_map<std::string, screen_gfx_t> ScreenGraphics;
} // namespace stillwater
