// The device panel "ui": header with the four tile buttons, screen bezels,
// module dividers, dial wells with their scales and printed names, the status
// window and the band that carries the build label.
#include "editor/Fonts.h"
#include "tools/artwork/Art.h"

namespace artwork
{
namespace
{
using juce::Colour;
using juce::Rectangle;

constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kSweepStart = -0.75f * kPi; // dial minimum, clockwise from 12 o'clock
// A 270° sweep, so the dial range ends at +0.75π, mirroring kSweepStart across 12 o'clock.
constexpr float kSweep = 1.5f * kPi;

// Cap heights of the printed text, in design units: at S (half a pixel per
// unit) no capital is less than 7 pixels high.
constexpr float kCaptionCap = 14.0f;
// Dials of radius 60 or more print their names at this height; smaller dials use kCaptionCap.
constexpr float kBigCaptionCap = 16.0f;
// Also the height of the rule between maker and kind, so the rule spans exactly the capitals.
constexpr float kMakerCap = 16.0f;
constexpr float kHeaderBaseline = 56.0f;

// Angle 0 points up and grows clockwise, the convention kSweepStart uses; e.g. Polar(c, r, 0) is r
// units straight above c.
juce::Point<float> Polar (juce::Point<float> c, float radius, float angle)
{
    return c.getPointOnCircumference (radius, angle);
}

// A recessed rounded area: darker inside, shadow at its upper lip, light at its lower lip.
void Recess (juce::Graphics& g, Rectangle<float> r, float corner, Colour fill)
{
    // Paint order matters. A faint light shape 1.5 units lower goes first, the black lip covers
    // all but its bottom edge, and the fill goes on top, so only the lower lip shows light.
    g.setColour (Colour (0x40ffffff).withAlpha (0.07f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f).expanded (1.0f), corner + 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (r.expanded (1.0f), corner + 1.0f);
    // The gradient spans only the top 18 units, so the upper part is darker and the rest is plain
    // fill.
    g.setGradientFill (juce::ColourGradient (fill.darker (0.35f), r.getX(), r.getY(), fill, r.getX(), r.getY() + 18.0f, false));
    g.fillRoundedRectangle (r, corner);
}

// A raised rounded button face lit from above.
void RaisedFace (juce::Graphics& g, Rectangle<float> r, float corner)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The drop shadow sits 2 units lower and 1 wider, so it shows only under the face.
    g.fillRoundedRectangle (r.translated (0.0f, 2.0f).expanded (1.0f), corner + 1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff45484e), r.getX(), r.getY(), Colour (0xff2a2c30), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    // The white outline fades to nothing by half height, so only the upper half of the rim is lit.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), r.getX(), r.getY(),
                                             juce::Colours::white.withAlpha (0.0f), r.getX(), r.getY() + r.getHeight() * 0.5f, false));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
}

void DrawPowerIcon (juce::Graphics& g, juce::Point<float> c)
{
    juce::Path arc;
    // The arc runs clockwise from 0.22π to 1.78π, leaving a gap of 0.44π (about 79°) centred at
    // the top.
    arc.addCentredArc (c.x, c.y, 11.0f, 11.0f, 0.0f, 0.22f * kPi, 1.78f * kPi, true);
    g.strokePath (arc, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The bar runs from 14 units above the centre to 2 above, through the arc's gap.
    g.drawLine ({ c.x, c.y - 14.0f, c.x, c.y - 2.0f }, 3.2f);
}

void DrawListIcon (juce::Graphics& g, juce::Point<float> c)
{
    // Three rows at 8 units above, on and below the centre, each a dot with a bar to its right.
    for (int i = -1; i <= 1; ++i)
    {
        const float y = c.y + 8.0f * static_cast<float> (i);
        g.fillEllipse (c.x - 13.0f, y - 2.0f, 4.0f, 4.0f);
        g.fillRoundedRectangle (c.x - 5.0f, y - 1.6f, 18.0f, 3.2f, 1.6f);
    }
}

void DrawGearIcon (juce::Graphics& g, juce::Point<float> c)
{
    juce::Path gear;
    const int teeth = 8;
    // 8 teeth of 4 vertices each. In each group of four, vertices 1 and 2 sit on radius 14 and
    // vertices 0 and 3 on 10.5, giving flat-topped teeth.
    for (int i = 0; i < teeth * 4; ++i)
    {
        // Subtracting π/32 shifts every vertex back half a step, so each tooth's outer pair sits
        // symmetrically around angle (2j + 1)π/16 for tooth j.
        const float a = 2.0f * kPi * static_cast<float> (i) / static_cast<float> (teeth * 4) - kPi / (teeth * 4);
        const bool outer = (i % 4) == 1 || (i % 4) == 2;
        const auto p = Polar (c, outer ? 14.0f : 10.5f, a);
        if (i == 0)
            gear.startNewSubPath (p);
        else
            gear.lineTo (p);
    }
    gear.closeSubPath();
    gear.addEllipse (c.x - 4.5f, c.y - 4.5f, 9.0f, 9.0f);
    // Even-odd filling makes the inner circle a hole instead of part of the gear.
    gear.setUsingNonZeroWinding (false);
    g.fillPath (gear);
}

void DrawHelpIcon (juce::Graphics& g, juce::Point<float> c)
{
    g.setFont (stillwater::OnestBoldFont.withHeight (30.0f));
    // The ? is centred in a 40 × 34 box around the tile centre.
    g.drawText ("?", Rectangle<float> (c.x - 20.0f, c.y - 17.0f, 40.0f, 34.0f), juce::Justification::centred, false);
}

void DrawHeader (juce::Graphics& g, float k)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff1c1d20), 0, 0, Colour (0xff27282c), 0, 96, false));
    // Header background in design units 0–96; the dark line at 95 and light line at 96 below form
    // its bottom edge.
    g.fillRect (0.0f, 0.0f, stillwater::kDesignWidth, 96.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0.0f, 95.0f, stillwater::kDesignWidth, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (0.0f, 96.0f, stillwater::kDesignWidth, 1.0f);

    // Maker and kind share one baseline; the rule between them spans the capitals.
    const caption_t maker { "STILLWATER", stillwater::OnestBoldFont, kMakerCap, 0.18f, { 28.0f, kHeaderBaseline }, juce::Justification::left };
    g.setColour (palette::engraving.withAlpha (0.7f));
    DrawCaption (g, maker, k);
    // The rule's x is rounded in pixels and converted back to units, so it falls on a whole pixel
    // column at each k. E.g. at k 0.5, 151 units is 75.5 px, rounds to 76 px, and the rule sits at
    // 152 units.
    const float rule = std::round ((28.0f + CaptionWidth (maker, k) + 16.0f) * k) / k; // on a pixel column
    g.setColour (palette::engraving.withAlpha (0.25f));
    // Width max(1, 1/k) keeps the rule at least one pixel wide: 2 units at S, 1 unit at M and L.
    g.fillRect (rule, kHeaderBaseline - kMakerCap, std::max (1.0f, 1.0f / k), kMakerCap);
    g.setColour (palette::engraving.withAlpha (0.55f));
    // The kind caption starts 16 units right of the rule, the same gap as on its left, on the
    // shared baseline.
    DrawCaption (g, { "modulation multi-effect", stillwater::OnestBoldFont, kCaptionCap, 0.06f, { rule + 16.0f, kHeaderBaseline }, juce::Justification::left }, k);

    for (const auto& [key, tile] : stillwater::TileLayout)
    {
        // Tiles that carry their own image get no painted face or icon here.
        if (! tile.image.empty())
            continue;
        const auto r = tile.area.reduced (3.0f);
        RaisedFace (g, r, 9.0f);
        const auto c = r.getCentre();
        // The bypass icon is drawn brighter than the other three.
        g.setColour (key == "bypass" ? Colour (0xffe8e9eb) : palette::engraving);
        if (tile.layer == stillwater::kTileBypass)
            DrawPowerIcon (g, c);
        else if (tile.layer == stillwater::kTilePresets)
            DrawListIcon (g, c);
        else if (tile.layer == stillwater::kTileSettings)
            DrawGearIcon (g, c);
        else if (tile.layer == stillwater::kTileHelp)
            DrawHelpIcon (g, c);
    }
}

void DrawScreenBezels (juce::Graphics& g)
{
    for (const auto& [key, screen] : stillwater::ScreenLayout)
    {
        const auto inner = screen.area;
        // The bezel is a 12-unit frame around the glass; its 18-unit corner radius is the glass's
        // 9 plus the frame width less the 3-unit rim.
        const auto outer = inner.expanded (12.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // Shadow 3 units lower, 1.5 wider, under the bezel.
        g.fillRoundedRectangle (outer.translated (0.0f, 3.0f).expanded (1.5f), 19.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff2b2d31), outer.getX(), outer.getY(),
                                                 Colour (0xff141518), outer.getX(), outer.getBottom(), false));
        g.fillRoundedRectangle (outer, 18.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), outer.getX(), outer.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), outer.getX(), outer.getY() + 40.0f, false));
        g.drawRoundedRectangle (outer.reduced (0.5f), 18.0f, 1.0f);
        // The glass sits in a dark rim; the rim's lower lip catches the light.
        g.setColour (Colour (0xff050506));
        // A 3-unit dark rim around the glass. Its radius 11 is the glass's 9 widened, which keeps
        // the corners concentric.
        g.fillRoundedRectangle (inner.expanded (3.0f), 11.0f);
        // Transparent until 30 units above the glass bottom, rising to 0.12 at the rim's lower
        // edge, so only the lower lip is lit.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.0f), inner.getX(), inner.getBottom() - 30.0f,
                                                 juce::Colours::white.withAlpha (0.12f), inner.getX(), inner.getBottom() + 3.0f, false));
        g.drawRoundedRectangle (inner.expanded (3.0f), 11.0f, 1.2f);
        g.setColour (Colour (0xff08090a));
        // Glass area. CutScreenWindows later makes this same rounded rectangle, radius 9,
        // transparent.
        g.fillRoundedRectangle (inner, 9.0f);
    }
}

void DrawDividers (juce::Graphics& g)
{
    // Five dividers 216 units apart. Each is a dark line at x − 1 beside a light line at x,
    // spanning y 440–860.
    for (float x : { 216.0f, 432.0f, 648.0f, 864.0f, 1080.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (x - 1.0f, 440.0f, 1.0f, 420.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRect (x, 440.0f, 1.0f, 420.0f);
    }
}

void DrawDialSeat (juce::Graphics& g, const std::string& id, const stillwater::knob_def_t& knob, float k)
{
    const auto c = knob.centre;
    const float r = knob.radius;
    const auto accent = LabelColour (knob.colour);

    // The well the dial sits in.
    const float well = 0.97f * r;
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // A light disc 1 unit lower shows only as a crescent below the dark well drawn over it.
    g.fillEllipse (c.x - well, c.y - well + 1.0f, 2.0f * well, 2.0f * well);
    g.setGradientFill (juce::ColourGradient (Colour (0xff0b0c0d), c.x, c.y - well, Colour (0xff1b1c1f), c.x, c.y + well, false));
    g.fillEllipse (c.x - well, c.y - well, 2.0f * well, 2.0f * well);

    // Track of the value ring and the scale.
    const float ring = 0.845f * r;
    // The ring is at least 2 units wide, so small dials keep a visible track.
    const float width = std::max (2.0f, 0.07f * r);
    // chorus.halo gets no track arc; it gets the dots below instead of ticks.
    if (id != "chorus.halo")
    {
        juce::Path track;
        track.addCentredArc (c.x, c.y, ring, ring, 0.0f, kSweepStart, kSweepStart + kSweep, true);
        g.setColour (accent.withAlpha (0.16f));
        g.strokePath (track, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    // 11 ticks give 10 steps of 27° over the 270° sweep; halo's 9 dots give steps of 33.75°.
    const int ticks = id == "chorus.halo" ? 9 : 11;
    for (int i = 0; i < ticks; ++i)
    {
        const float a = kSweepStart + kSweep * static_cast<float> (i) / static_cast<float> (ticks - 1);
        if (id == "chorus.halo")
        {
            const auto p = Polar (c, ring, a);
            const float d = std::max (2.2f, 0.09f * r);
            g.setColour (accent.withAlpha (0.22f));
            g.fillEllipse (p.x - d, p.y - d, 2.0f * d, 2.0f * d);
        }
        else
        {
            // The end ticks are major, and for "level" the middle one too: i = 5 lands at angle 0,
            // 12 o'clock.
            const bool major = i == 0 || i == ticks - 1 || (id == "level" && i == ticks / 2);
            // Major ticks start at 0.9r, minor ones at 0.925r; both end at 0.955r, so major ticks
            // are longer inward.
            const float outer = 0.955f * r, inner = major ? 0.9f * r : 0.925f * r;
            g.setColour (palette::engraving.withAlpha (major ? 0.55f : 0.28f));
            g.drawLine ({ Polar (c, inner, a), Polar (c, outer, a) }, std::max (1.0f, 0.025f * r));
        }
    }

    // The printed name, a little below the dial's square so that it clears the ring at every size.
    const float cap = r >= 60.0f ? kBigCaptionCap : kCaptionCap;
    g.setColour (accent);
    // The baseline is c.y + r + 10 + cap, so the top of the capitals sits 10 units below the
    // dial's square, centred on c.x.
    DrawCaption (g, { DialLabel (id), stillwater::OnestBoldFont, cap, 0.12f, { c.x, c.y + r + 10.0f + cap }, juce::Justification::horizontallyCentred }, k);
}

void DrawStatusWindow (juce::Graphics& g)
{
    const auto area = stillwater::StatusTextArea;
    Recess (g, area, 10.0f, palette::recess);
    g.setColour (juce::Colours::white.withAlpha (0.035f));
    g.drawRoundedRectangle (area.reduced (4.0f), 7.0f, 1.0f);
}

void DrawBuildLabelBand (juce::Graphics& g)
{
    // The editor writes the build label at the logo's top right: (524, 988, 768, 19.2).
    Recess (g, { 852.0f, 985.0f, 440.0f, 25.0f }, 5.0f, Colour (0xff111214));
}

void DrawBase (juce::Graphics& g)
{
    const float w = stillwater::kDesignWidth, h = stillwater::kDesignHeight;
    g.setGradientFill (juce::ColourGradient (palette::panelTop, 0, 96, palette::panelBottom, 0, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    // Fine horizontal brushing, the same on every run.
    juce::Random random (1296);
    // Stripes every 1.5 units, 0.75 thick, from just below the header; each is randomly white or
    // black at alpha 0.012–0.03.
    for (float y = 97.0f; y < h; y += 1.5f)
    {
        const float a = 0.012f + 0.018f * random.nextFloat();
        g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (a));
        g.fillRect (0.0f, y, w, 0.75f);
    }
    // Soft light from above.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), w * 0.5f, 100.0f,
                                             juce::Colours::white.withAlpha (0.0f), w * 0.5f, 700.0f, true));
    g.fillRect (0.0f, 96.0f, w, h - 96.0f);
    // Edges of the plate.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // A 2-unit dark edge inside the plate bounds, with a 1-unit light line just inside it.
    g.drawRect (0.0f, 0.0f, w, h, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawRect (2.0f, 2.0f, w - 4.0f, h - 4.0f, 1.0f);
}
} // namespace

juce::Colour LabelColour (juce::Colour knobColour)
{
    const auto c = knobColour.withAlpha (1.0f);
    // Colours with perceived brightness below 0.62 are lifted to brightness 0.86 with 80%
    // saturation; brighter ones are returned as is, always opaque.
    return c.getPerceivedBrightness() < 0.62f ? c.withBrightness (0.86f).withMultipliedSaturation (0.8f) : c;
}

std::string DialLabel (const std::string& id)
{
    const auto dot = id.find ('.');
    // Examples: "level" gives "LEVEL", "chorus.halo" gives "HALO", and "chorus.mix" gives
    // "CHORUS", the prefix, since "MIX" alone would not say which module.
    std::string word = dot == std::string::npos ? id : (id.substr (dot + 1) == "mix" ? id.substr (0, dot) : id.substr (dot + 1));
    for (auto& ch : word)
        ch = static_cast<char> (std::toupper (static_cast<unsigned char> (ch)));
    return word;
}

juce::Image DrawPanel (float k)
{
    // The image starts transparent; every drawing call below is in design units scaled by k.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (stillwater::kDesignWidth * k),
                       juce::roundToInt (stillwater::kDesignHeight * k), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (k));
    // Order matters because each step paints over the last: plate, header, bezels, dividers, dial
    // seats, status window, then the label band.
    DrawBase (g);
    DrawHeader (g, k);
    DrawScreenBezels (g);
    DrawDividers (g);
    for (const auto& [id, knob] : stillwater::KnobLayout)
        DrawDialSeat (g, id, knob, k);
    DrawStatusWindow (g);
    DrawBuildLabelBand (g);
    return image;
}

void CutScreenWindows (juce::Image& panel, float k)
{
    // A mask of the windows, anti-aliased, then alpha times (1 - mask).
    juce::Image mask (juce::Image::SingleChannel, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        g.addTransform (juce::AffineTransform::scale (k));
        g.setColour (juce::Colours::white);
        for (const auto& [key, screen] : stillwater::ScreenLayout)
            g.fillRoundedRectangle (screen.area, 9.0f);
    }
    juce::Image::BitmapData m (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData p (panel, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const auto cover = *m.getPixelPointer (x, y);
            // Uncovered pixels are left untouched.
            if (cover == 0)
                continue;
            auto* px = reinterpret_cast<juce::PixelARGB*> (p.getPixelPointer (x, y));
            // Full cover 255 leaves alpha 0; an anti-aliased edge with cover 128 keeps about half
            // its alpha.
            px->multiplyAlpha (255 - cover); // premultiplied: colour scales with alpha
        }
}
} // namespace artwork
