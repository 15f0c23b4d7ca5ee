/*
 * Maps each screen's name to its update call, its paint call and its update rate, so the editor
 * can drive any screen through one record. Update and paint both receive the processor's
 * screen-drawing state. Update also receives the processor and the hover flag.
 */
#include "editor/product/ScreenGraphics.h"

namespace stillwater
{
namespace
{
using G = FiligreeAudioProcessor::Graphics;

// This turns a member-function pointer into a plain function with the shape the update field of
// screen_gfx_t expects.
template <bool (G::*Update) (FiligreeAudioProcessor*, bool)>
bool CallUpdate (G* graphics, FiligreeAudioProcessor* processor, bool hovered)
{
    return (graphics->*Update) (processor, hovered);
}
} // namespace

// Lookup keys are the same screen names used in ScreenLayout and ScreenParams. The ensemble and
// reverb screens update 60 times a second, and the phaser 30.
const std::unordered_map<std::string, screen_gfx_t> ScreenGraphics {
    { "ensemble.s",
      { CallUpdate<&G::UpdateEnsemble>,
        [] (G* gfx, juce::Graphics& g, juce::Rectangle<int> area, bool hovered) { gfx->PaintEnsemble (g, area, hovered); },
        60.0f } },
    { "reverb.s",
      { CallUpdate<&G::UpdateReverb>,
        [] (G* gfx, juce::Graphics& g, juce::Rectangle<int> area, bool hovered) { gfx->PaintReverb (g, area, hovered); },
        60.0f } },
    // The phaser's paint moves its particles: a non-const member.
    { "phaser.s",
      { CallUpdate<&G::UpdatePhaser>,
        [] (G* gfx, juce::Graphics& g, juce::Rectangle<int> area, bool hovered) { gfx->PaintPhaser (g, area, hovered); },
        30.0f } },
};
} // namespace stillwater
