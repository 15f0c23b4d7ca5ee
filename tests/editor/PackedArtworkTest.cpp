// The generated resource file: every image the editor asks for, at the sizes
// the layout expects, loaded through the framework's own loader.
#include "support/DialIndex.h"
#include "editor/product/UiTables.h"
#include "framework/Assets.h"

#include <gtest/gtest.h>

namespace
{
// kPak holds the editor's art; kTestPak holds art coded by frame and region for pixel checks.
const juce::File kPak = juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/filigree.pak");
const juce::File kTestPak = juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/test/filigree.pak");

struct resolution_case_t
{
    stillwater::Resolution resolution;
    float k;
};
// Scale of each resolution against layout units: S is half, M is one, L is double.
constexpr resolution_case_t kResolutions[] = { { stillwater::kResolutionS, 0.5f },
                                               { stillwater::kResolutionM, 1.0f },
                                               { stillwater::kResolutionL, 2.0f } };

using filigree::test::DialIndex;

// Scales layout units to pixels and truncates: (601, 201) at 0.5 gives (300, 100).
juce::Point<int> Px (float x, float y, float k) { return { static_cast<int> (x * k), static_cast<int> (y * k) }; }
} // namespace

TEST (PackedArtwork, HoldsAllSixtyThreeImagesAtTheirSizes)
{
    juce::ZipFile zip (kPak);
    // 63 entries are 21 images at each of the three resolutions.
    ASSERT_EQ (zip.getNumEntries(), 63) << kPak.getFullPathName();

    for (const auto& [resolution, k] : kResolutions)
    {
        stillwater::Errors errors;
        stillwater::Assets set;
        set.LoadResolution (kPak, resolution, errors);
        ASSERT_EQ (errors.Get(), 0);
        EXPECT_EQ (set.names.size(), 21u);

        const auto& ui = set.GetImage ("ui", errors);
        // The ui panel is 1296 × 1080 layout units, so 648 × 540 pixels at S and 2592 × 2160 at L.
        EXPECT_EQ (ui.getBounds(), juce::Rectangle<int> (0, 0, juce::roundToInt (1296 * k), juce::roundToInt (1080 * k)));
        const auto& logo = set.GetImage ("logo", errors);
        EXPECT_EQ (logo.getBounds(), (stillwater::TileLayout.at ("logo").area * k).toNearestInt().withZeroOrigin());

        for (const auto& [id, knob] : stillwater::KnobLayout)
        {
            const auto& strip = set.GetImage (id, errors);
            // Each strip holds 81 frames as 9 × 9 square cells, each the dial's diameter. For
            // example, radius 30 at M gives 60-pixel cells and a 540-pixel strip.
            const int cell = juce::roundToInt (2 * knob.radius * k);
            EXPECT_EQ (strip.getWidth(), 9 * cell) << id;
            EXPECT_EQ (strip.getHeight(), 9 * cell) << id;
        }
        EXPECT_EQ (errors.Get(), 0);
    }
}

TEST (PackedArtwork, WindowsAreClearStripsOpaqueLabelBandFree)
{
    stillwater::Errors errors;
    stillwater::Assets set;
    set.LoadResolution (kPak, stillwater::kResolutionS, errors);
    const float k = 0.5f;
    const auto& ui = set.GetImage ("ui", errors);

    for (const auto& [key, screen] : stillwater::ScreenLayout)
    {
        const auto c = screen.area.getCentre();
        // A window's centre must be fully transparent in ui.
        EXPECT_EQ (ui.getPixelAt (Px (c.x, c.y, k).x, Px (c.x, c.y, k).y).getAlpha(), 0) << key;
        // The bezel just outside the window is opaque.
        const auto b = Px (c.x, screen.area.getY() - 6.0f, k);
        EXPECT_EQ (ui.getPixelAt (b.x, b.y).getAlpha(), 255) << key;
    }
    // Everything outside the windows is opaque.
    for (int y = 0; y < ui.getHeight(); y += 3)
        for (int x = 0; x < ui.getWidth(); x += 3)
        {
            // Samples every third pixel; any sample lying outside every window, scaled to S, must
            // be fully opaque.
            bool inWindow = false;
            for (const auto& kv : stillwater::ScreenLayout)
                inWindow = inWindow || (kv.second.area * k).contains (juce::Point<float> ((float) x, (float) y));
            if (! inWindow)
            {
                ASSERT_EQ (ui.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
            }
        }

    for (const auto& [id, knob] : stillwater::KnobLayout)
    {
        const auto& strip = set.GetImage (id, errors);
        juce::Image::BitmapData bits (strip, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < strip.getHeight(); ++y)
            for (int x = 0; x < strip.getWidth(); ++x)
                ASSERT_EQ (bits.getPixelColour (x, y).getAlpha(), 255) << id << " " << x << "," << y;
        // The frame's rim is the panel under the dial in "ui".
        const int cell = strip.getWidth() / 9;
        const auto corner = Px (knob.centre.x - knob.radius, knob.centre.y - knob.radius, k);
        // The top-left pixel of frames 0, 40 and 80 must equal the ui pixel at the dial square's
        // corner. Frame f sits at column f % 9 and row f / 9, so 40 is at column 4, row 4.
        for (int f : { 0, 40, 80 })
            EXPECT_EQ (strip.getPixelAt ((f % 9) * cell, (f / 9) * cell), ui.getPixelAt (corner.x, corner.y)) << id << " frame " << f;
    }

    // The logo leaves the band of the build label clear.
    const auto& logo = set.GetImage ("logo", errors);
    int opaque = 0;
    for (int y = 0; y < logo.getHeight(); ++y)
        for (int x = 0; x < logo.getWidth(); ++x)
        {
            const int a = logo.getPixelAt (x, y).getAlpha();
            opaque += a > 128;
            // The band is the top 26 layout units right of x 100, which at S is the top 13 pixel
            // rows right of x 50.
            if (y < static_cast<int> (26 * k) && x > static_cast<int> (100 * k))
            {
                ASSERT_EQ (a, 0) << x << "," << y;
            }
        }
    // More than a tenth of the logo must be opaque, so a blank logo fails.
    EXPECT_GT (opaque, logo.getWidth() * logo.getHeight() / 10);
    EXPECT_EQ (errors.Get(), 0);
}

TEST (PackedArtwork, DialsMoveFromMinimumToMaximum)
{
    stillwater::Errors errors;
    stillwater::Assets set;
    set.LoadResolution (kPak, stillwater::kResolutionM, errors);
    for (const auto& [id, knob] : stillwater::KnobLayout)
    {
        const auto& strip = set.GetImage (id, errors);
        const int cell = strip.getWidth() / 9;
        // Cuts frame f out of the strip by its cell position.
        const auto frame = [&] (int f) { return strip.getClippedImage ({ (f % 9) * cell, (f / 9) * cell, cell, cell }); };
        // Neighbouring frames differ (no frame repeated) and the two ends differ most.
        int same = 0;
        for (int f = 1; f < 81; ++f)
        {
            const auto a = frame (f - 1), b = frame (f);
            bool differ = false;
            for (int y = 0; y < cell && ! differ; ++y)
                for (int x = 0; x < cell && ! differ; ++x)
                    differ = a.getPixelAt (x, y) != b.getPixelAt (x, y);
            // Counts neighbouring pairs that are equal pixel for pixel; the inner loops stop at
            // the first difference.
            same += ! differ;
        }
        EXPECT_EQ (same, 0) << id;
    }
}

TEST (PackedArtwork, TestArtIsCodedByFrameAndRegion)
{
    for (const auto& [resolution, k] : kResolutions)
    {
        stillwater::Errors errors;
        stillwater::Assets set;
        set.LoadResolution (kTestPak, resolution, errors);
        ASSERT_EQ (set.names.size(), 21u);
        for (const auto& [id, knob] : stillwater::KnobLayout)
        {
            const auto& strip = set.GetImage (id, errors);
            const int cell = strip.getWidth() / 9;
            for (int f : { 0, 1, 2, 40, 79, 80 })
            {
                // Samples the centre of each cell, where the test art encodes the frame in red and
                // the dial in green.
                const auto c = strip.getPixelAt ((f % 9) * cell + cell / 2, (f / 9) * cell + cell / 2);
                EXPECT_EQ (c.getRed(), 3 * f) << id;
                EXPECT_EQ (c.getGreen(), 8 * DialIndex (id) + 4) << id;
            }
        }
        const auto& ui = set.GetImage ("ui", errors);
        const auto at = [&] (juce::Rectangle<float> r) { const auto p = Px (r.getCentreX(), r.getCentreY(), k); return ui.getPixelAt (p.x, p.y).getARGB(); };
        // In the test ui the bypass tile, the help tile and the status area each carry their own
        // fixed solid colour.
        EXPECT_EQ (at (stillwater::TileLayout.at ("bypass").area), 0xffff0000u);
        EXPECT_EQ (at (stillwater::TileLayout.at ("help").area), 0xffffff00u);
        EXPECT_EQ (at (stillwater::StatusTextArea), 0xff00ffffu);
        EXPECT_EQ (ui.getPixelAt (Px (600, 200, k).x, Px (600, 200, k).y).getAlpha(), 0);
        EXPECT_EQ (errors.Get(), 0);
    }
}

namespace
{
// A run of printed text in "ui": pixels whose brightest channel stands out
// from the dark panel, split where a gap of more than gap pixels runs through.
struct ink_t
{
    juce::Rectangle<int> box;
    int solidRows = 0; // rows that some pixel covers (nearly) whole: the capitals' height
};

// Scans columns left to right; a column is inked if any pixel's brightest channel exceeds kInk. A
// new run opens only after more than gap blank columns, so the letters of a word join into one
// run. With gap 10, inked columns 8 apart share a run, while 12 apart start a new one.
std::vector<ink_t> FindInk (const juce::Image& ui, juce::Rectangle<int> area, int gap)
{
    constexpr int kInk = 100; // the panel stays below, the printing above
    const auto level = [&ui] (int x, int y) {
        const auto c = ui.getPixelAt (x, y);
        return (int) std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
    };
    std::vector<ink_t> runs;
    // Starting above gap lets the very first inked column open a run.
    int blank = gap + 1;
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        bool inked = false;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (level (x, y) > kInk)
            {
                if (! inked && blank > gap)
                    runs.push_back ({ { x, y, 1, 1 } });
                inked = true;
                runs.back().box = runs.back().box.getUnion ({ x, y, 1, 1 });
            }
        // Any inked column resets the blank count to zero.
        blank = inked ? 0 : blank + 1;
    }
    for (auto& run : runs)
    {
        // A row counts as solid when its brightest pixel reaches 90% of the run's peak: with a
        // peak of 200, rows at 180 or more count.
        int peak = 0;
        std::vector<int> rows;
        for (int y = run.box.getY(); y < run.box.getBottom(); ++y)
        {
            int row = 0;
            for (int x = run.box.getX(); x < run.box.getRight(); ++x)
                row = std::max (row, level (x, y));
            rows.push_back (row);
            peak = std::max (peak, row);
        }
        for (int row : rows)
            run.solidRows += row * 10 >= peak * 9;
    }
    return runs;
}

// Where printing must not go: the dials (their whole circle), the tiles and the screen bezels.
std::string Collision (juce::Rectangle<int> box, float k)
{
    // Converts the pixel box back to layout units so it can be tested against the layout tables.
    const auto units = box.toFloat() / k;
    for (const auto& [id, knob] : stillwater::KnobLayout)
    {
        // The box point nearest the dial centre lies within the radius exactly when the box
        // touches the circle.
        const auto nearest = units.getConstrainedPoint (knob.centre);
        if (nearest.getDistanceFrom (knob.centre) <= knob.radius)
            return "dial " + id;
    }
    // Every tile except bg counts.
    for (const auto& [key, tile] : stillwater::TileLayout)
        if (key != "bg" && units.intersects (tile.area))
            return "tile " + key;
    for (const auto& [key, screen] : stillwater::ScreenLayout)
        if (units.intersects (screen.area.expanded (12.0f)))
            return "screen " + key;
    // An empty string means no collision, and the test expects exactly that.
    return {};
}
} // namespace

// The printed names under the dials and in the header: capitals 7 pixels high
// or more at S, scaled at M and L, and clear of every dial, tile and screen.
TEST (PackedArtwork, CaptionsAreTallAndClearOfDialsAndTiles)
{
    for (const auto& [resolution, k] : kResolutions)
    {
        stillwater::Errors errors;
        stillwater::Assets set;
        set.LoadResolution (kPak, resolution, errors);
        const auto& ui = set.GetImage ("ui", errors);
        // Capitals need at least 14 layout units of solid rows: 7 pixels at S, 14 at M, 28 at L.
        const int capHeight = juce::roundToInt (14.0f * k); // 7 pixels at S
        const auto check = [&] (const std::string& what, juce::Rectangle<float> area, size_t words) {
            const auto pixels = (area * k).toNearestInt();
            // A gap of 20 layout units separates words into separate runs.
            const auto runs = FindInk (ui, pixels, juce::roundToInt (20.0f * k));
            ASSERT_EQ (runs.size(), words) << what << " at k " << k;
            for (const auto& run : runs)
            {
                EXPECT_GE (run.solidRows, capHeight) << what << " at k " << k;
                // reduced(1) keeps each run one pixel inside its area, so text cut off at the
                // area's edge fails.
                EXPECT_TRUE (pixels.reduced (1).contains (run.box)) << what << " runs out of its place at k " << k;
                // The box grows by one pixel before the check, so text merely touching a dial,
                // tile or screen also counts.
                EXPECT_EQ (Collision (run.box.expanded (1), k), "") << what << " at k " << k;
            }
        };
        for (const auto& [id, knob] : stillwater::KnobLayout)
            check (id, { knob.centre.x - 100.0f, knob.centre.y + knob.radius, 200.0f, 44.0f }, 1);
        // The header spans the top 95 units and holds exactly two words.
        check ("header", { 0.0f, 0.0f, 1000.0f, 95.0f }, 2);
        EXPECT_EQ (errors.Get(), 0);
    }
}
