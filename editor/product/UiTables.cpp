/*
 * Defines the fixed UI data on the 1296 by 1080 design grid. It holds the product text, where each
 * screen, tile and dial sits, which parameter each screen's click toggles, and the tooltip for
 * each control. Screens, tiles, dials, parameters and tooltips are all keyed by the same name
 * strings. A name added to one table generally needs matching entries in the others.
 */
#include "editor/product/UiTables.h"

namespace stillwater
{
// One translation unit, so the tables are built in this order.
const std::string ProductDescription =
    "FILIGREE is a powerful circuit-modelled multi-effect, designed to be the ultimate modulation tool for synth, "
    "strings and vocals.\n\n"
    "The big dials are the most interesting ones! Maybe start there first (or try one of the presets).\n\n"
    "Please see docs for license and legal information, or email support@stillwater-audio.example for assistance. "
    "Thanks!";

// This is a fixed phrase compared or shown as it stands, so its exact wording matters.
const std::string ShowAllDialsText = "please let me see all the dials";

// The area runs from x 12 to 432 and y 900 to 1068, which is within the design grid's bottom-left
// region.
const juce::Rectangle<float> StatusTextArea { 12.0f, 900.0f, 420.0f, 168.0f };

// The three screens are each 384 by 288 at y 120. They sit at x 24, 456 and 888, with 48 units
// between them.
const std::map<std::string, screen_def_t> ScreenLayout {
    { "ensemble.s", { "ensemble", { 456.0f, 120.0f, 384.0f, 288.0f } } },
    { "phaser.s", { "phaser", { 24.0f, 120.0f, 384.0f, 288.0f } } },
    { "reverb.s", { "reverb", { 888.0f, 120.0f, 384.0f, 288.0f } } },
};

// This is the parameter each screen toggles when clicked. The names must exist in the parameter
// layout.
const std::map<std::string, std::string> ScreenParams {
    { "ensemble.s", "chorus.invertedmono" },
    { "phaser.s", "phaser.overdrive" },
    { "reverb.s", "reverb.percmode" },
};

// The background tile covers the whole design grid. Tiles with an empty image are 48 by 48 hot
// spots at y 24, spaced 72 apart from x 1008 to 1224. The logo's right and bottom edges lie
// exactly on the grid's 1296 and 1080 edges.
const std::map<std::string, tile_def_t> TileLayout {
    { "bg", { "ui", { 0.0f, 0.0f, 1296.0f, 1080.0f }, kTileBackground } },
    { "bypass", { "", { 1008.0f, 24.0f, 48.0f, 48.0f }, kTileBypass } },
    { "help", { "", { 1224.0f, 24.0f, 48.0f, 48.0f }, kTileHelp } },
    { "logo", { "logo", { 912.0f, 984.0f, 384.0f, 96.0f }, kTileLogo } },
    { "presets", { "", { 1080.0f, 24.0f, 48.0f, 48.0f }, kTilePresets } },
    { "settings", { "", { 1152.0f, 24.0f, 48.0f, 48.0f }, kTileSettings } },
};

// Each key matches a dial, tile or screen name used elsewhere in these tables.
const std::map<std::string, std::string> Tooltips {
    { "bypass", "Toggles plugin processing on/off." },
    { "chorus.halo", "Crossfades between chorus algorithms. Models are inspired by classic 1970s synths. Shift-drag to snap to single model." },
    { "chorus.mix", "Controls intensity of an ensemble chorus effect. Usually sounds best at 100%." },
    { "chorus.tone", "Controls tonal balance of chorus effect." },
    { "ensemble.s", "Formant and ensemble chorus effects. Interactive with 'grit' control. Click to toggle a 'faulty stereo output jack' mode in the ensemble model. " },
    { "grit", "Controls saturation, noise and circuit imperfections. Interacts with phaser, chorus and formant modules. Low values change phaser feedback network." },
    { "help", "Opens 'Help' page (external)." },
    { "level", "Controls overall volume of the unit." },
    { "logo", "Opens 'About' page." },
    { "phaser.depth", "Controls phaser character and depth of the phaser modulation. Modulation control signal saturates at top of range. Interactive with grit control." },
    { "phaser.mix", "Controls intensity of a vintage optical phaser effect. Modulation depth and phaser feedback change across the mix range. Sounds best at 40% and 100%." },
    { "phaser.s", "Phaser and flange effects. Click screen to toggle additional gain and improved overdrive, feedback and opto model in the phaser emulation. Interactive with 'grit' control." },
    { "phaser.speed", "Controls speed of the phaser effect. Resonance increases at lower speeds." },
    { "phaser.width", "Controls stereo spread of the phaser effect." },
    { "presets", "Opens 'Presets' page." },
    { "reverb.mix", "Controls send level and mix of a modulated reverb effect optimized for synth sounds. The reverb has a ducking effect which increases intensity at low values." },
    { "reverb.s", "Reverb and shimmer effects. Chorus/slapback delay at lowest size. Click to toggle a tighter 'percussion' mode with shorter delays and reduced detuning." },
    { "reverb.shape", "Controls reverb 'shape'. Low values model weird, connected spaces. High values model brighter, cleaner rooms." },
    { "reverb.size", "Controls delay/reverb size and tone. Sweeps from 'radioactive vocal booth' to 'executive bathroom' to 'alien cathedral'. Low values activate an alternate chorus/delay mode." },
    { "reverb.tone", "Controls tone of reverb effects." },
    { "settings", "Opens 'Settings' page." },
    { "sparkle", "Adds 'octave up' granular processing to the reverb. Sounds best at 50% with evolving synth sounds." },
    { "voice.mix", "Controls intensity of a vocal formant effect." },
    { "voice.tone", "Changes the tonal balance of the formant filter." },
    { "voice.vowel", "Changes the formant filter 'vowels'." },
    { "zoomer.mix", "Controls intensity of a delay-based 'disco' flanger." },
    { "zoomer.speed", "Controls speed of the flanger effect." },
};

// Dials sit in columns at x 120, 312, 552, 744, 984 and 1176, mostly on rows at y 504, 672 and
// 792. The mix dials are the largest (radius 60 or 72), and grit and level share the bottom row at
// y 984. Dials that belong to one effect share a colour.
const std::map<std::string, knob_def_t> KnobLayout {
    { "chorus.halo", { { 744.0f, 672.0f }, 36.0f, juce::Colour (0xFF41C5E9) } },
    { "chorus.mix", { { 744.0f, 504.0f }, 72.0f, juce::Colour (0xFF41C5E9) } },
    { "chorus.tone", { { 744.0f, 792.0f }, 36.0f, juce::Colour (0xFF41C5E9) } },
    { "grit", { { 504.0f, 984.0f }, 48.0f, juce::Colour (0xFF642818) } },
    { "level", { { 792.0f, 984.0f }, 48.0f, juce::Colour (0xFFD0D3D4) } },
    { "phaser.depth", { { 312.0f, 792.0f }, 36.0f, juce::Colour (0xFF6BBC89) } },
    { "phaser.mix", { { 312.0f, 504.0f }, 72.0f, juce::Colour (0xFF6BBC89) } },
    { "phaser.speed", { { 312.0f, 672.0f }, 36.0f, juce::Colour (0xFF6BBC89) } },
    { "phaser.width", { { 120.0f, 792.0f }, 36.0f, juce::Colour (0xFF6BBC89) } },
    { "reverb.mix", { { 1176.0f, 504.0f }, 72.0f, juce::Colour (0xFF7A5E65) } },
    { "reverb.shape", { { 984.0f, 672.0f }, 36.0f, juce::Colour (0xFF7A5E65) } },
    { "reverb.size", { { 984.0f, 504.0f }, 48.0f, juce::Colour (0xFF7A5E65) } },
    { "reverb.tone", { { 984.0f, 792.0f }, 36.0f, juce::Colour (0xFF7A5E65) } },
    { "sparkle", { { 1176.0f, 720.0f }, 48.0f, juce::Colour (0xFF5A2E45) } },
    { "voice.mix", { { 552.0f, 504.0f }, 60.0f, juce::Colour (0xFFA9912C) } },
    { "voice.tone", { { 552.0f, 792.0f }, 36.0f, juce::Colour (0xFFA9912C) } },
    { "voice.vowel", { { 552.0f, 672.0f }, 36.0f, juce::Colour (0xFFA9912C) } },
    // The two zoomer dials carry alpha 0xFE.
    { "zoomer.mix", { { 120.0f, 504.0f }, 60.0f, juce::Colour (0xFEE4D080) } },
    { "zoomer.speed", { { 120.0f, 672.0f }, 36.0f, juce::Colour (0xFEE4D080) } },
};

// The set is empty, so a lookup in it finds no screen.
const std::set<std::string> ScreenClickForwards {};
} // namespace stillwater
