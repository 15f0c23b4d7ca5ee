/*
 * An ImageComponent whose behaviour follows its layer: the background is opaque and carries the
 * build label, passive tiles only show an image, and the others take clicks, repaint on hover and
 * report hover and clicks through callbacks. SetResolution picks the tile's image from its map.
 * paint scales that image into imageArea, then adds the label, the bypass blink and the hover
 * highlight.
 */
#include "editor/Tile.h"

#include "editor/Fonts.h"
#include "editor/WallClock.h"
#include "framework/Log.h"
#include "framework/ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <fmt/format.h>

std::optional<build_label_t> BuildLabelLayout (float c)
{
    const auto logo = stillwater::TileLayout.find ("logo");
    if (logo == stillwater::TileLayout.end())
        return std::nullopt;
    const auto& a = logo->second.area;
    build_label_t label;
    label.fontEntry = stillwater::FontTableIndex (28.8f * c);
    // The box spans twice the logo's width and ends 4 design units short of the logo's right edge;
    // at c 1 a logo at (100, 50, 40, 20) gives the box (56, 54, 80, 19).
    const int w = juce::roundToInt (2.0f * a.getWidth() * c);
    const int h = juce::roundToInt (19.2f * c);
    const int x = juce::roundToInt ((a.getX() - a.getWidth() - 4.0f) * c);
    const int y = juce::roundToInt ((a.getY() + 4.0f) * c);
    label.box = { (float) x, (float) y, (float) w, (float) h };
    label.fontHeight = (float) h;
    return label;
}

std::string BuildLabelText()
{
    const bool vst3 = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST3;
    // Outside VST3 the text ends with a trailing blank.
    return fmt::format ("{} {}", stillwater::kBuildId, vst3 ? "VST3" : "");
}

Tile::Tile (const std::string& name, const stillwater::ImageMap& imagesToShow, stillwater::TileLayer tileLayer,
            const HoverCallback& hover, const ClickCallback& click, const BypassQuery& query)
    : images (imagesToShow), layer (tileLayer), onHover (hover), onClick (click), bypassQuery (query)
{
    setName (name);
    if (layer == stillwater::kTileBackground)
    {
        setOpaque (true);
    }
    else if (layer != stillwater::kTilePassive)
    {
        // Clicks go to the tile itself, not to children; mouse activity repaints so the hover
        // highlight follows the pointer.
        setInterceptsMouseClicks (true, false);
        setRepaintsOnMouseActivity (true);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
}

Tile::~Tile() = default;

void Tile::SetResolution (float newUiScale, int newResolution)
{
    uiScale = newUiScale;
    if (newResolution == resolution)
        return;
    // The new resolution is recorded before the lookup, so a later call with the same number
    // returns above even when no image was found now.
    resolution = newResolution;
    if (images.empty())
        return;

    const auto found = images.find (static_cast<stillwater::Resolution> (newResolution));
    if (found == images.end() || found->second == nullptr)
        return;

    if (layer != stillwater::kTileBackground)
    {
        if (getImage() != *found->second)
            setImage (*found->second);
        return;
    }

    // The label is drawn at paint time, over the shared image: drawing it into
    // the image set's pixels would darken it with every editor that opens.
    background = *found->second;
    // c is image pixels per design unit; a uiScale further than 0.001 from it is only logged.
    const float c = (float) background.getWidth() / stillwater::kDesignWidth;
    if (std::abs (uiScale - c) > 0.001f)
        stillwater::Log (fmt::format ("res: {}, raw: [{},{}], img size: [{},{}], img bounds: [{},{}], ui_mult={:.3f}, "
                                      "calced={:.3f}",
                                      resolution, 1296, 1080, background.getWidth(), background.getHeight(), getWidth(),
                                      getHeight(), uiScale, c));
    if (getImage() != background)
        setImage (background);
}

juce::AffineTransform Tile::ImageTransform (const juce::Image& picture) const
{
    if (! picture.isValid() || picture.getWidth() <= 0 || picture.getHeight() <= 0)
        return {};
    return juce::AffineTransform::scale (imageArea.getWidth() / (float) picture.getWidth(),
                                         imageArea.getHeight() / (float) picture.getHeight())
        .translated (imageArea.getX() - (float) getX(), imageArea.getY() - (float) getY());
}

void Tile::PaintBuildLabel (juce::Graphics& g)
{
    if (! background.isValid() || background.getWidth() <= 0)
        return;
    const float c = (float) background.getWidth() / stillwater::kDesignWidth;
    const auto label = BuildLabelLayout (c);
    if (! label)
        return;
    const auto transform = ImageTransform (background);
    // The box is in image pixels; mapped to tile coordinates it lets a repaint that misses the
    // label skip the text.
    if (! g.clipRegionIntersects (label->box.transformedBy (transform).getSmallestIntegerContainer()))
        return;

    // Restores transform, colour and font on scope exit, so the bypass and hover fills that follow
    // are drawn untransformed.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (transform);
    g.setColour (juce::Colour (0xbfffffff));
    g.setFont (stillwater::FontTable[label->fontEntry].withHeight (label->fontHeight));
    g.drawText (BuildLabelText(), label->box, juce::Justification::centredRight, false);
}

void Tile::paint (juce::Graphics& g)
{
    const auto& shown = getImage();
    if (shown.isValid() && shown.getWidth() > 0 && shown.getHeight() > 0)
        g.drawImageTransformed (shown, ImageTransform (shown), false);

    // shown equals background only after SetResolution has set a background image, so no label is
    // drawn before that.
    if (layer == stillwater::kTileBackground && shown.isValid() && shown == background)
        PaintBuildLabel (g);

    if (layer == stillwater::kTileBypass)
    {
        // The bypass state is asked on every paint, and the phase comes from the shared wall clock
        // so open editors blink in step: 3000 ms is 952 into the 2048 ms period, the lighter fill.
        bypassed = bypassQuery != nullptr && bypassQuery();
        if (bypassed)
        {
            blinkOn = BlinkPhase (stillwater::WallClockMs());
            g.fillAll (juce::Colour (blinkOn ? 0x40ff0000u : 0xa6ff0000u));
        }
    }

    const bool hotSpot = layer == stillwater::kTileSettings || layer == stillwater::kTileHelp
                         || layer == stillwater::kTilePresets || layer == stillwater::kTileBypass;
    if (hotSpot && isMouseOver (false))
    {
        g.setColour (juce::Colours::white);
        g.setOpacity (0.2f);
        g.fillAll();
    }
}

void Tile::mouseEnter (const juce::MouseEvent&)
{
    if (layer >= stillwater::kTileLogo && onHover)
        onHover (getName().toStdString(), true);
}

void Tile::mouseExit (const juce::MouseEvent&)
{
    if (layer >= stillwater::kTileLogo && onHover)
        onHover (getName().toStdString(), false);
}

void Tile::mouseUp (const juce::MouseEvent& e)
{
    if (layer < stillwater::kTileLogo || e.getNumberOfClicks() == 0 || ! onClick)
        return;
    // A shift-click on the logo sends kTileClearErrors in place of the logo's own layer.
    const bool clearErrors = layer == stillwater::kTileLogo && e.mods.isShiftDown();
    onClick (clearErrors ? stillwater::kTileClearErrors : layer);
}
