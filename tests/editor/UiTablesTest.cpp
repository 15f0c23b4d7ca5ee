/*
 * Checks the editor's layout and text tables against the engine's parameter list and the design
 * grid. Dials must match the non-switch parameters one to one, and screens must map to switch
 * parameters. Tiles must carry their expected image and layer. Every hoverable control must have a
 * tooltip, and the product description must split into three paragraphs.
 */
#include "editor/product/UiTables.h"
#include "engine/Parameters.h"

#include <gtest/gtest.h>

namespace
{
// Keys come back in the map's own iteration order, so each expected list below is written in that
// order.
template <typename Map>
std::vector<std::string> Keys (const Map& m)
{
    std::vector<std::string> keys;
    for (const auto& kv : m)
        keys.push_back (kv.first);
    return keys;
}

// Linear search; returns a pointer into kParameterLayout itself, or nullptr when no entry has the
// id.
const filigree::parameter_spec_t* FindParameter (const std::string& id)
{
    for (const auto& p : filigree::kParameterLayout)
        if (id == p.id)
            return &p;
    return nullptr;
}

bool InsideGrid (const juce::Rectangle<float>& r)
{
    // JUCE's contains accepts a rectangle that reaches exactly to the right or bottom edge, so a
    // full-size background still passes.
    return juce::Rectangle<float> (0, 0, stillwater::kDesignWidth, stillwater::kDesignHeight).contains (r);
}
} // namespace

TEST (UiTables, EveryDialIsAFloatParameterAndEverySwitchHasNone)
{
    ASSERT_EQ (stillwater::KnobLayout.size(), 19u);
    for (const auto& [id, knob] : stillwater::KnobLayout)
    {
        const auto* p = FindParameter (id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_FALSE (p->isSwitch) << id;
        const float r = knob.radius;
        // The dial's bounding square, e.g. centre (100, 100) and radius 30 give (70, 70, 60, 60).
        EXPECT_TRUE (InsideGrid ({ knob.centre.x - r, knob.centre.y - r, 2 * r, 2 * r })) << id;
    }
    // The reverse check: together with the loop above it, dials and non-switch parameters
    // correspond one to one.
    for (const auto& p : filigree::kParameterLayout)
        EXPECT_EQ (stillwater::KnobLayout.count (p.id) == 1, ! p.isSwitch) << p.id;

    // The first and last keys pin the map's ordering.
    EXPECT_EQ (stillwater::KnobLayout.begin()->first, "chorus.halo");
    EXPECT_EQ (stillwater::KnobLayout.rbegin()->first, "zoomer.speed");
    EXPECT_EQ (stillwater::KnobLayout.at ("zoomer.mix").colour.getARGB(), 0xFEE4D080u);
    EXPECT_EQ (stillwater::KnobLayout.at ("zoomer.speed").colour.getAlpha(), 0xFE);
    EXPECT_EQ (stillwater::KnobLayout.at ("reverb.mix").colour.getARGB(), 0xFF7A5E65u);
}

TEST (UiTables, ScreensTogglesAndTiles)
{
    EXPECT_EQ (Keys (stillwater::ScreenLayout), Keys (stillwater::ScreenParams));
    EXPECT_EQ (Keys (stillwater::ScreenLayout), (std::vector<std::string> { "ensemble.s", "phaser.s", "reverb.s" }));
    for (const auto& [screen, param] : stillwater::ScreenParams)
    {
        const auto* p = FindParameter (param);
        ASSERT_NE (p, nullptr) << param;
        EXPECT_TRUE (p->isSwitch) << param;
        EXPECT_TRUE (InsideGrid (stillwater::ScreenLayout.at (screen).area));
    }
    EXPECT_EQ (stillwater::ScreenLayout.at ("phaser.s").title, "phaser");
    EXPECT_TRUE (stillwater::ScreenClickForwards.empty());

    EXPECT_EQ (Keys (stillwater::TileLayout),
               (std::vector<std::string> { "bg", "bypass", "help", "logo", "presets", "settings" }));
    const std::map<std::string, std::pair<std::string, int>> expected {
        { "bg", { "ui", 0 } }, { "bypass", { "", 7 } }, { "help", { "", 4 } },
        { "logo", { "logo", 2 } }, { "presets", { "", 5 } }, { "settings", { "", 3 } },
    };
    for (const auto& [key, tile] : stillwater::TileLayout)
    {
        EXPECT_EQ (tile.image, expected.at (key).first) << key;
        EXPECT_EQ (static_cast<int> (tile.layer), expected.at (key).second) << key;
        EXPECT_TRUE (InsideGrid (tile.area)) << key;
    }
    EXPECT_EQ (stillwater::TileLayout.at ("bg").area, juce::Rectangle<float> (0, 0, 1296, 1080));
    EXPECT_EQ (stillwater::TileLayout.at ("logo").area, juce::Rectangle<float> (912, 984, 384, 96));
    EXPECT_EQ (stillwater::StatusTextArea, juce::Rectangle<float> (12, 900, 420, 168));
}

TEST (UiTables, EveryHoveringControlHasHelpText)
{
    std::set<std::string> controls;
    for (const auto& [key, tile] : stillwater::TileLayout)
        if (tile.layer >= stillwater::kTileLogo)
            controls.insert (key);
    for (const auto& kv : stillwater::KnobLayout)
        controls.insert (kv.first);
    for (const auto& kv : stillwater::ScreenLayout)
        controls.insert (kv.first);

    // 27 is 19 dials plus 3 screens plus the 5 tiles that pass the layer test.
    EXPECT_EQ (controls.size(), 27u);
    const auto tips = Keys (stillwater::Tooltips);
    EXPECT_EQ (std::set<std::string> (tips.begin(), tips.end()), controls);
    EXPECT_EQ (stillwater::Tooltips.count ("bg"), 0u);
    EXPECT_EQ (stillwater::Tooltips.at ("ensemble.s").back(), ' ');
    EXPECT_EQ (stillwater::Tooltips.at ("level"), "Controls overall volume of the unit.");
}

TEST (UiTables, AboutTexts)
{
    const auto& d = stillwater::ProductDescription;
    // rfind from position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ (d.rfind ("FILIGREE is a powerful", 0), 0u);
    EXPECT_NE (d.back(), '\n');
    int paragraphs = 1;
    // Each "\n\n" adds one paragraph, and the search resumes two characters past a match. A run of
    // three newlines would count once, so the check below rules such runs out.
    for (size_t p = d.find ("\n\n"); p != std::string::npos; p = d.find ("\n\n", p + 2))
        ++paragraphs;
    EXPECT_EQ (paragraphs, 3);
    EXPECT_EQ (d.find ("\n\n\n"), std::string::npos);
    EXPECT_EQ (stillwater::ShowAllDialsText, "please let me see all the dials");
}
