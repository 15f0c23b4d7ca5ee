#pragma once
// A product processor whose parameters a test sets as the host would, and
// pictures rendered from the screens' paint functions.
#include <functional>
#include <memory>

#include "engine/FiligreeAudioProcessor.h"
#include "support/TempHome.h"

namespace filigree::test
{
struct ScreenRig
{
    std::unique_ptr<FiligreeAudioProcessor> p = std::make_unique<FiligreeAudioProcessor>();

    ~ScreenRig() { p.reset(); }

    FiligreeAudioProcessor::Graphics& G() { return p->graphics; }

    // Sets a parameter in its own units through the host's path.
    void Set (const char* id, float value)
    {
        auto* param = p->GetValueTreeState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
};

using paint_fn_t = std::function<void (juce::Graphics&, const juce::Rectangle<int>&)>;

inline juce::Image Render (const paint_fn_t& paint, int w = 384, int h = 288, juce::Colour under = juce::Colour (0xff808080))
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (under);
    paint (g, { 0, 0, w, h });
    return image;
}

inline bool SameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Pixels of the image that are not the colour c.
inline int PixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getARGB() != c.getARGB();
    return n;
}
} // namespace filigree::test
