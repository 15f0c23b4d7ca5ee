#pragma once
// The product's UI definition tables: where every tile, screen and dial sits
// on the 1296 x 1080 design grid, what the screens toggle, the help texts.
// Built once at load time, never changed afterwards.
#include <juce_graphics/juce_graphics.h>
#include <map>
#include <set>
#include <string>

namespace stillwater
{
// The action code a tile reports on a click.
enum TileLayer : int32_t
{
    kTileBackground = 0,
    kTilePassive = 1,
    kTileLogo = 2,
    kTileSettings = 3,
    kTileHelp = 4,
    kTilePresets = 5,
    kTileBypass = 7,
    kTileClearErrors = 99,
};

struct tile_def_t
{
    std::string image; // empty: a hot spot over the background image
    juce::Rectangle<float> area;
    TileLayer layer;
};

struct screen_def_t
{
    std::string title;
    juce::Rectangle<float> area;
};

struct knob_def_t
{
    juce::Point<float> centre;
    float radius;
    juce::Colour colour;
};

inline constexpr float kDesignWidth = 1296.0f;
inline constexpr float kDesignHeight = 1080.0f;

extern const std::string ProductDescription;
extern const std::string ShowAllDialsText;
extern const juce::Rectangle<float> StatusTextArea;
extern const std::map<std::string, screen_def_t> ScreenLayout;
extern const std::map<std::string, std::string> ScreenParams;
extern const std::map<std::string, tile_def_t> TileLayout;
extern const std::map<std::string, std::string> Tooltips;
extern const std::map<std::string, knob_def_t> KnobLayout;
extern const std::set<std::string> ScreenClickForwards;
} // namespace stillwater
