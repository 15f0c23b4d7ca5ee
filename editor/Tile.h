#pragma once
// An image of the device at the current resolution that may act as a button:
// the background (with the build label), the logo, and the hot spots.
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "editor/product/UiTables.h"
#include "framework/Assets.h"

namespace stillwater
{
// One image per loaded resolution, pointing into the process-wide image sets.
using ImageMap = std::unordered_map<Resolution, const juce::Image*>;
} // namespace stillwater

// Where and how the build label sits in a background image whose pixels per
// design unit are c (image pixels).
struct build_label_t
{
    juce::Rectangle<float> box;
    size_t fontEntry = 0;
    float fontHeight = 0;
};
// Empty when the tile table has no "logo".
std::optional<build_label_t> BuildLabelLayout (float c);
// The build identifier, a blank, and "VST3" when loaded as a VST3.
std::string BuildLabelText();

class Tile : public juce::ImageComponent
{
public:
    using HoverCallback = std::function<void (const std::string&, bool)>;
    using ClickCallback = std::function<void (stillwater::TileLayer)>;
    using BypassQuery = std::function<bool()>;

    Tile (const std::string& name, const stillwater::ImageMap& images, stillwater::TileLayer layer, const HoverCallback& onHover,
          const ClickCallback& onClick, const BypassQuery& bypassQuery);
    ~Tile() override;

    void SetResolution (float uiScale, int resolution);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The bypass fill's phase at a wall-clock time.
    static bool BlinkPhase (int64_t ms) noexcept { return (ms % 2048) < 1024; }

    juce::Rectangle<float> imageArea;
    stillwater::ImageMap images;
    int resolution = 99;
    stillwater::TileLayer layer;
    HoverCallback onHover;
    ClickCallback onClick;
    BypassQuery bypassQuery;
    float uiScale = 1.0f;
    bool bypassed = false;
    bool blinkOn = false;
    juce::Image background;

private:
    juce::AffineTransform ImageTransform (const juce::Image& picture) const;
    void PaintBuildLabel (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tile)
};
