// A picture of the whole device for the documentation: "ui" with every dial
// at its default value, the logo, and plain screen glass with the titles.
#include "editor/Fonts.h"
#include "engine/Parameters.h"
#include "tools/artwork/Art.h"

namespace artwork
{
juce::Image DrawPreview (float k)
{
    // The uncut panel is kept for DrawStrip; only a copy gets its windows cut.
    auto panel = DrawPanel (k);
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    {
        // The scale applies only to the glass drawing; after this scope, images are placed in
        // pixel coordinates.
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (k));
        for (const auto& [key, screen] : stillwater::ScreenLayout)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff10222a), screen.area.getX(), screen.area.getY(),
                                                     juce::Colour (0xff07090c), screen.area.getX(), screen.area.getBottom(), false));
            // Glass and titles go first, so they show through the windows cut in the panel drawn
            // over them.
            g.fillRect (screen.area);
            g.setFont (stillwater::JuraFont.withHeight (28.8f));
            g.setColour (juce::Colour (0xfff0f0f0));
            // Each title is centred in the top 48 units of its screen, 2 units down.
            g.drawText (screen.title, screen.area.withHeight (48.0f).translated (0.0f, 2.0f), juce::Justification::centred, false);
        }
    }
    auto ui = panel.createCopy();
    CutScreenWindows (ui, k);
    g.drawImageAt (ui, 0, 0);
    for (const auto& [id, knob] : stillwater::KnobLayout)
    {
        // Dials with no matching parameter spec show the middle of their range.
        float p = 0.5f;
        for (const auto& spec : filigree::kParameterLayout)
            if (id == spec.id)
                p = (spec.defaultValue - spec.min) / (spec.max - spec.min);
        const auto strip = DrawStrip (panel, id, knob, k);
        // A strip is a kGrid × kGrid square of cells, each holding one frame.
        const int cell = strip.getWidth() / kGrid;
        // With p 0.25, f is 20, clamped to the last frame at most; frame f sits at column f %
        // kGrid and row f / kGrid.
        const int f = juce::jlimit (0, kFrames - 1, static_cast<int> (80.0f * p));
        g.drawImageAt (strip.getClippedImage ({ (f % kGrid) * cell, (f / kGrid) * cell, cell, cell }),
                       juce::roundToInt ((knob.centre.x - knob.radius) * k), juce::roundToInt ((knob.centre.y - knob.radius) * k));
    }
    const auto& logo = stillwater::TileLayout.at ("logo").area;
    g.setFont (stillwater::FontTable[static_cast<size_t> (28.8f * k)].withHeight (static_cast<float> (juce::roundToInt (19.2f * k))));
    g.setColour (juce::Colour (0xbfffffff));
    g.drawText ("0000000000000000000000000000000000000000 VST3",
                juce::Rectangle<float> (static_cast<float> (juce::roundToInt ((logo.getX() - logo.getWidth() - 4) * k)),
                                        static_cast<float> (juce::roundToInt ((logo.getY() + 4) * k)),
                                        static_cast<float> (juce::roundToInt (2 * logo.getWidth() * k)),
                                        static_cast<float> (juce::roundToInt (19.2f * k))),
                juce::Justification::centredRight, false);
    // The logo is drawn last, over the label area.
    g.drawImageAt (DrawLogo (k), juce::roundToInt (logo.getX() * k), juce::roundToInt (logo.getY() * k));
    return image;
}
} // namespace artwork
