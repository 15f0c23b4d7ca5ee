/*
 * Builds a Screen from a screen-table entry. The entry's design-grid area is scaled to each
 * background's width, and the screen's update and paint functions are bound to the processor. Each
 * background resolution gets an image cut from its background with the title drawn in, and the
 * update runs once before the screen is returned.
 */
#include "editor/ScreenBuild.h"

#include "editor/Fonts.h"
#include "editor/product/ScreenGraphics.h"

namespace stillwater
{
juce::Image MakeScreenImage (const juce::Image* background, const juce::Rectangle<float>& r, float k, const std::string& title)
{
    const int X = juce::roundToInt (r.getX()), Y = juce::roundToInt (r.getY());
    // Each edge is rounded on its own so the cut lands on whole pixels: x 10.4 and width 20.3 give
    // X 10, a right edge of 31 and W 21.
    const int W = juce::roundToInt (r.getRight()) - X, H = juce::roundToInt (r.getBottom()) - Y;
    // A background without pixels gives an empty rectangle: no image.
    if (W <= 0 || H <= 0)
        return {};
    juce::Image image (juce::Image::ARGB, W, H, true);
    juce::Graphics g (image);
    if (background != nullptr && background->isValid())
        g.drawImage (*background, 0, 0, W, H, X, Y, W, H);
    auto font = JuraFont.Get();
    // Heights are given in design units and divided by k: with 2 design units per pixel the title
    // is 14.4 px high, in a box 24 px high.
    font.setHeight (28.8f / k);
    g.setFont (font);
    g.setColour (juce::Colour (0xfff0f0f0));
    g.drawText (juce::String::fromUTF8 (title.c_str()), juce::Rectangle<float> (0.0f, 2.0f, r.getWidth(), 48.0f / k),
                juce::Justification::centred, false);
    return image;
}

std::unique_ptr<Screen> MakeScreen (const std::string& name, const screen_def_t& def, bool clickable,
                                    FiligreeAudioProcessor* processor, const BackgroundMap& backgrounds,
                                    const std::map<Resolution, float>& editorWidths,
                                    const std::unordered_map<Resolution, float>& designUnitsPerPixel,
                                    const Screen::HoverCallback& onHover)
{
    std::map<Resolution, juce::Rectangle<float>> areas;
    for (const auto& [res, image] : backgrounds)
    {
        const auto width = editorWidths.find (res);
        const float w = width != editorWidths.end() ? width->second : 0.0f;
        // The scale works out to w over kDesignWidth, so an editor twice the design width doubles
        // every coordinate of def.area.
        const float scale = 1.0f / (kDesignWidth / w);
        areas[res] = def.area * scale;
    }

    const auto& gfx = ScreenGraphics.at (name);
    auto update = gfx.update;
    auto paint = gfx.paint;
    auto* graphics = &processor->graphics;
    update (graphics, processor, false);

    auto screen = std::make_unique<Screen>();
    screen->name = name;
    screen->title = def.title;
    screen->clickable = clickable;
    screen->onHover = onHover;
    // The lambdas hold the processor and its graphics by raw pointer, so the processor has to
    // outlive the screen.
    screen->onUpdate = [update, graphics, processor] (bool hovered) { return update (graphics, processor, hovered); };
    screen->onPaint = [paint, graphics] (juce::Graphics& g, juce::Rectangle<int> area, bool hovered) {
        paint (graphics, g, area, hovered);
    };
    if (clickable)
    {
        screen->setClickingTogglesState (true);
        screen->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    else
    {
        screen->setClickingTogglesState (false);
        // Disabled as well, so the button does not react to clicks.
        screen->setEnabled (false);
    }

    for (const auto& [res, background] : backgrounds)
    {
        const auto k = designUnitsPerPixel.find (res);
        // areas was filled from the same backgrounds, so at() finds every key; a resolution with
        // no units-per-pixel entry gets an empty image in place of a cut.
        screen->images[res] = k != designUnitsPerPixel.end()
                                  ? MakeScreenImage (background, areas.at (res), k->second, def.title)
                                  : juce::Image();
    }
    return screen;
}
} // namespace stillwater
