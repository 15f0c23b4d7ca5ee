/*
 * Draws the left screen. LayOutPhaser turns the cached phaser and zoomer values into two circles
 * with modulation rings, two flanking dials whose hands follow the processor's display values, and
 * their colours. UpdatePhaser copies the values from the processor and reports whether they
 * changed. PaintPhaser lays out the picture, steps the particles once and draws. The particles and
 * the random state live in ScreenDrawings, so PaintPhaser is not const, and particle motion
 * advances once per paint rather than per unit of time.
 */
#include "editor/product/PhaserScreen.h"

#include "editor/product/ScreenDrawing.h"
#include "engine/FiligreeAudioProcessor.h"

#include <cmath>

namespace filigree
{
namespace
{
using P = FiligreeAudioProcessor;
constexpr float kTwoPi = 6.28318530717958647692f;

juce::Point<float> Hand (juce::Point<float> c, float length, float turns)
{
    // The hand turns clockwise from twelve o'clock, with screen y pointing down. For example,
    // turns = 0.25 points right.
    return c + juce::Point<float> (length * std::sin (kTwoPi * turns), -length * std::cos (kTwoPi * turns));
}
} // namespace

phaser_picture_t LayOutPhaser (const phaser_cache_t& c, const juce::Rectangle<int>& area, bool hovered)
{
    phaser_picture_t p {};
    const float x = (float) area.getX(), w = (float) area.getWidth();
    const float W = (float) area.getWidth(), H = (float) area.getHeight();
    p.bg = stillwater::ScreenBackground (hovered);
    p.fg = juce::Colour (c.overdrive ? 0xffbfffdf : 0xffd0d0d0);
    // Hovering alone brings the picture back, even when both mixes are off.
    p.drawn = c.phaserMix >= 0.00001f || c.zoomerMix >= 0.00001f || hovered;
    p.cx = 0.5f * W;
    p.cy = H / 1.86f;
    p.particlesOn = p.drawn && ! c.reducedMovement && c.zoomerMix >= 0.00001f;

    // The maximum circle size falls from W / 1.9 at width 0 to 0.9 × W / 1.9 at width 1. The size
    // L then rises from W / 64 at mix 0 up to that maximum at mix 1.
    const float lMax = W / 1.9f + (0.899999976f * W / 1.9f - W / 1.9f) * c.width;
    p.L = W / 64.0f + (lMax - W / 64.0f) * c.phaserMix;
    // The offset runs from 0.2L at width 0 to cx − W / 3 at width 1. For W = 320 that is 160 −
    // 106.7 = 53.3 pixels each side of centre.
    p.o = 0.2f * p.L + (p.cx - W / 3.0f - 0.2f * p.L) * c.width;
    p.boxes[0] = { p.cx - p.o - p.L / 2.0f, p.cy - p.L / 2.0f, p.L, p.L };
    p.boxes[1] = { p.cx + p.o - p.L / 2.0f, p.cy - p.L / 2.0f, p.L, p.L };

    p.ringsOn = ! c.reducedMovement && c.speed < 0.8f;
    p.ringOpacity = c.phaserMix * (1.0f - c.speed / 0.8f);
    p.ringThickness = H / 72.0f;
    for (size_t n = 0; n < 2; ++n)
    {
        const float d = c.display[n];
        // A display value of 0 shrinks the ring to 2% of L. A value of 1 gives a negative inset,
        // so the ring grows 1% of L past the circle on each side.
        p.rings[n] = p.boxes[n].reduced (0.5f * p.L * (0.98f - d * d));
        // As the speed rises, the fill brightness moves from following the display value toward a
        // fixed 0.45 + 0.1d; reduced movement pins it at 0.5.
        const float b = c.reducedMovement ? 0.5f : d + (0.5f - d) * 0.9f * c.speed;
        // The blend amount depends on the mix, while withAlpha fixes every fill's alpha at the
        // same byte.
        p.fills[n] = p.bg.interpolatedWith (p.fg, (0.8f + 0.19999999f * b) * c.phaserMix).withAlpha ((juce::uint8) 0x26);
    }

    // The dials have radius 0.075H, with centres two radii in from the left and right edges, on
    // the circles' centre line.
    const float R = 0.075f * H;
    const float hands[2][2] = { { c.display[4], c.display[2] }, { c.display[5], c.display[3] } };
    const juce::Point<float> centres[2] = { { x + 2.0f * R, p.cy }, { x + w - 2.0f * R, p.cy } };
    for (size_t n = 0; n < 2; ++n)
    {
        auto& dial = p.dials[n];
        dial.centre = centres[n];
        dial.box = { centres[n].x - R, p.cy - R, 2.0f * R, 2.0f * R };
        dial.longEnd = Hand (dial.centre, R - 1.0f, hands[n][0]);
        dial.shortEnd = Hand (dial.centre, 0.7f * (R - 1.0f), hands[n][1]);
    }
    // Hand opacity reaches its cap of 0.5 at a phaser mix of 0.25.
    p.handOpacity = juce::jmin (0.5f, 2.0f * c.phaserMix);
    return p;
}
} // namespace filigree

float filigree::ScreenDrawings::NextRandom() noexcept
{
    constexpr uint64_t kMask = (uint64_t (1) << 48) - 1;
    // 48-bit linear congruential step; masking keeps only the low 48 bits.
    randomState = (randomState * 0x5DEECE66DULL + 11) & kMask;
    const auto bits = (uint32_t) (randomState >> 16);
    // The top 32 of the 48 bits are scaled into [0, 1). Rounding to float can reach 1.0 for the
    // largest values, so the result is clamped just below 1.
    const float u = (float) bits * 2.32830644e-10f;
    return juce::jmin (u, 0.99999988f);
}

void filigree::ScreenDrawings::StepParticles (float W, float cx, float cy) noexcept
{
    // This draw happens on every call and gives a birth with probability 0.4 × zoomerMix. For
    // example, a mix of 0.5 gives a 20% chance per paint.
    const int spawn = (int) juce::jmin (1.0f, juce::jmax (0.0f, 0.4f * phaser.zoomerMix + NextRandom()));
    // Acceleration is scaled from 0.04 at zoomer speed 0 to 0.44 at speed 1.
    const float zs = 0.4f * phaser.zoomerSpeed + 0.04f;
    int born = 0;
    for (auto& q : particles)
    {
        if (q.active)
        {
            q.speed += q.acceleration * zs;
            q.x += q.speed * q.dirX;
            q.y -= q.speed * q.dirY;
        }
        else if (born < spawn)
        {
            // Only the first free slot gets the birth. With all 16 slots active, nothing is born
            // even though a random value was drawn.
            ++born;
            const float theta = kTwoPi * NextRandom();
            // A new particle starts 0.3 to 0.8 of a quarter-width from the centre, at a random
            // angle, with its speed equal to its acceleration, between 0.1 and 1.2.
            const float distance = (0.3f + 0.5f * NextRandom()) * W / 4.0f;
            const float a = 0.1f + 1.1f * NextRandom();
            q.speed = a;
            q.acceleration = a;
            q.dirX = std::cos (theta);
            q.dirY = std::sin (theta);
            q.x = cx + distance * q.dirX;
            q.y = cy - distance * q.dirY;
            q.active = true;
        }
        else
        {
            continue;
        }
        // Positions are kept inside [0, W) × [0, 2cy). The negated comparisons also free a
        // particle whose coordinates became NaN. New particles are checked too.
        if (q.x < 0.0f || ! (q.x < W) || q.y < 0.0f || ! (q.y < 2.0f * cy))
            q.active = false;
    }
}

bool filigree::ScreenDrawings::UpdatePhaser (FiligreeAudioProcessor* processor, bool hovered)
{
    const auto v = [processor] (P::RawIndex k) { return processor->raw[(size_t) k]->load (std::memory_order_relaxed); };
    phaser_cache_t n;
    n.phaserMix = v (P::kPhaserMix) * 0.01f;
    n.width = v (P::kPhaserWidth) * 0.01f;
    n.speed = v (P::kPhaserSpeed) * 0.01f;
    n.zoomerMix = v (P::kZoomerMix) * 0.01f;
    n.zoomerSpeed = v (P::kZoomerSpeed) * 0.01f;
    n.reducedMovement = processor->settings.gfx_reduce.load (std::memory_order_relaxed);
    // Display values are read only while the phaser is on; otherwise they stay at the cache's zero
    // default.
    if (n.phaserMix > 0.00001f)
        for (size_t k = 0; k < n.display.size(); ++k)
            n.display[k] = processor->phaserDisplay[k].load (std::memory_order_relaxed);
    n.overdrive = v (P::kPhaserOverdrive) > 0.00001f;
    n.hovered = hovered;

    // Particles move on every paint: while the zoomer is on, always repaint.
    const auto& c = phaser;
    const bool changed = n.zoomerMix > 0.00001f || Moved (c.display[0], n.display[0]) || Moved (c.display[1], n.display[1])
                         || Moved (c.phaserMix, n.phaserMix) || Moved (c.width, n.width) || Moved (c.speed, n.speed)
                         || Moved (c.zoomerMix, n.zoomerMix) || Moved (c.zoomerSpeed, n.zoomerSpeed)
                         || c.overdrive != n.overdrive || c.hovered != n.hovered;
    if (changed)
        phaser = n;
    return changed;
}

void filigree::ScreenDrawings::PaintPhaser (juce::Graphics& g, const juce::Rectangle<int>& area, bool hovered)
{
    const auto& c = phaser;
    const auto p = LayOutPhaser (c, area, hovered);
    stillwater::PaintScreenBackground (g, area, hovered);

    if (p.drawn)
    {
        if (p.particlesOn)
        {
            // Particles move only when painted with the zoomer visible, so they pause while the
            // screen is not repainted.
            StepParticles ((float) area.getWidth(), p.cx, p.cy);
            g.setColour (juce::Colours::white);
            for (const auto& q : particles)
                if (q.active)
                    g.drawVerticalLine ((int) q.x, q.y, q.y + 1.0f);
        }

        // Drawing order: particles, rings, circle fills, then dials on top.
        if (p.ringsOn)
        {
            g.setColour (juce::Colours::white);
            g.setOpacity (p.ringOpacity);
            for (const auto& ring : p.rings)
                g.drawEllipse (ring, p.ringThickness);
        }
        for (size_t n = 0; n < 2; ++n)
        {
            g.setColour (p.fills[n]);
            g.fillEllipse (p.boxes[n]);
        }

        for (const auto& dial : p.dials)
        {
            // Each dial gets a half-opacity background disc first, so its hands stand out over the
            // circles.
            g.setColour (p.bg);
            g.setOpacity (0.5f);
            g.fillEllipse (dial.box);
            g.setColour (p.fg);
            g.setOpacity (p.handOpacity);
            g.drawLine ({ dial.centre, dial.longEnd }, 1.0f);
            g.drawLine ({ dial.centre, dial.shortEnd }, 1.0f);
            g.drawEllipse (dial.box, 1.0f);
        }
    }

    stillwater::PaintCaptionAndSwitch (g, area, hovered, "clean", "crunchy", c.overdrive);
}
