/*
 * A JUCE button that paints a live drawing through onPaint and then, when overlay is set, lays the
 * image for its current resolution over it, scaled into imageArea. ContentArea and ImageTransform
 * work from the same transform, paint stamps lastPaintMs from the injectable clock, and hover
 * changes are reported with the screen's name.
 */
#include "editor/Screen.h"

#include <cmath>

Screen::Screen() : juce::Button (juce::String())
{
    setOpaque (false);
}

Screen::~Screen() = default;

const juce::Image* Screen::CurrentImage() const
{
    // A resolution the screen has no image for (the editor may pick one the
    // backgrounds lacked) draws the content alone.
    const auto it = images.find ((stillwater::Resolution) resolution);
    return it != images.end() ? &it->second : nullptr;
}

juce::AffineTransform Screen::ImageTransform (const juce::Image* image) const
{
    if (image == nullptr || ! image->isValid() || image->getWidth() <= 0 || image->getHeight() <= 0)
        return {};
    // imageArea is in parent coordinates, hence the shift by the screen's own position; an image
    // 200 px wide in an area 100 wide scales by 0.5.
    return juce::AffineTransform::scale (imageArea.getWidth() / (float) image->getWidth(),
                                         imageArea.getHeight() / (float) image->getHeight())
        .translated (imageArea.getX() - (float) getX(), imageArea.getY() - (float) getY());
}

juce::Rectangle<int> Screen::ContentArea() const
{
    const auto t = ImageTransform (CurrentImage());
    const float det = t.mat00 * t.mat11;
    const auto near = [det] (float v) { return std::abs (det - v) < 0.00001f; };
    // At scales 0.5 by 0.5 the product is 0.25 and the drawing gets the full bounds; at 0.75 by
    // 0.75 it is 0.5625 and the drawing is inset by one pixel. A missing image gives the identity,
    // product 1, and full bounds.
    if (overlay && ! near (0.25f) && ! near (0.5f) && ! near (1.0f))
        return { 1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0) };
    return getLocalBounds();
}

void Screen::paint (juce::Graphics& g)
{
    juce::Button::paint (g);
    lastPaintMs = clock();
}

void Screen::paintButton (juce::Graphics& g, bool, bool)
{
    const auto* image = CurrentImage();
    if (onPaint)
        onPaint (g, ContentArea(), isMouseOver (false));
    g.setOpacity (1.0f);
    if (overlay && image != nullptr)
        g.drawImageTransformed (*image, ImageTransform (image), false);
}

void Screen::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    if (onHover)
        onHover (name, true);
}

void Screen::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    if (onHover)
        onHover (name, false);
}
