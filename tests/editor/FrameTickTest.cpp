// The frame tick on a clock the test moves: screen rates, the slow-down with
// many editors, the paint guard, hidden editors and the bypass blink.
#include "editor/FrameTick.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

using namespace stillwater;

namespace
{
// Pairs a FrameTick with a clock the test advances by hand. The lambda reads now through this, so
// a copied Clocked would still read the original's clock.
struct Clocked
{
    int64_t now = 100000;
    FrameTick tick { [this] { return now; } };
};

// A screen whose update always (or never) reports a change, logging when it was asked.
struct CountingScreen
{
    Screen screen;
    std::vector<int64_t> asked;
    bool changes = true;

    explicit CountingScreen (const int64_t& clock)
    {
        // Records the clock at each update, so the gaps between entries are the screen's update
        // interval. The clock is held by reference and must outlive the screen.
        screen.onUpdate = [this, &clock] (bool) {
            asked.push_back (clock);
            return changes;
        };
    }
};

// Differences between consecutive times: n times give n-1 gaps, and fewer than two give none.
std::vector<int64_t> Gaps (const std::vector<int64_t>& times)
{
    std::vector<int64_t> out;
    for (size_t n = 1; n < times.size(); ++n)
        out.push_back (times[n] - times[n - 1]);
    return out;
}
} // namespace

TEST (FrameTick, IntervalsAndSlowDown)
{
    // The interval is 1000 divided by the rate, truncated: 60 gives 16, 30 gives 33 and 54 gives
    // 18. A rate of 0 gives a very large interval instead of a division by zero.
    EXPECT_EQ (IntervalMs (60.0f), 16);
    EXPECT_EQ (IntervalMs (30.0f), 33);
    EXPECT_EQ (IntervalMs (54.0f), 18);
    EXPECT_EQ (IntervalMs (0.0f), 1000000000);

    struct case_t
    {
        int editors;
        bool mouseOver;
        float k;
    };
    // One or two editors, or the mouse over one, keep full speed. The cases fit a drop of 0.1 per
    // editor past two (3 gives 0.9, 4 gives 0.8), held at 0.5 from 7 on.
    const case_t cases[] = { { 1, false, 1.0f }, { 2, false, 1.0f }, { 3, false, 0.9f }, { 3, true, 1.0f },
                             { 4, false, 0.8f }, { 7, false, 0.5f }, { 12, false, 0.5f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (SlowDownFactor (c.editors, c.mouseOver), c.k) << c.editors << " " << c.mouseOver;
}

TEST (FrameTick, EachScreenAtItsRateAndSlowerAmongManyEditors)
{
    struct case_t
    {
        int editors;
        bool mouseOver;
        int64_t ensembleGap, phaserGap; // gap between two updates
    };
    // The expected gaps match IntervalMs of the rate times the slow-down. At 0.9, 60 × 0.9 = 54 Hz
    // gives 18 and 27 Hz gives 37. At 0.5 they give 33 and 66.
    const case_t cases[] = {
        { 1, false, 16, 33 }, { 2, false, 16, 33 }, { 3, true, 16, 33 }, { 3, false, 18, 37 }, { 7, false, 33, 66 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.editors << " editors, mouse over " << c.mouseOver);
        Clocked t;
        CountingScreen ensemble (t.now), phaser (t.now);
        const std::map<std::string, frame_screen_t> screens { { "ensemble.s", { &ensemble.screen, 60.0f } },
                                                              { "phaser.s", { &phaser.screen, 30.0f } } };
        // A frame tick every millisecond for two seconds, so only the screens' own rates show.
        for (int ms = 0; ms < 2000; ++ms, ++t.now)
            t.tick.OnFrame (1000, true, c.editors, c.mouseOver, screens, nullptr);

        for (const auto& [s, gap] : { std::make_pair (&ensemble, c.ensembleGap), std::make_pair (&phaser, c.phaserGap) })
        {
            const auto gaps = Gaps (s->asked);
            ASSERT_GT (gaps.size(), 10u);
            // Minimum and maximum both equal the expected gap, so every update came exactly on
            // schedule, with no jitter.
            EXPECT_EQ (*std::min_element (gaps.begin(), gaps.end()), gap);
            EXPECT_EQ (*std::max_element (gaps.begin(), gaps.end()), gap);
        }
    }
}

TEST (FrameTick, UnchangedScreensAreAskedEveryFrame)
{
    Clocked t;
    CountingScreen s (t.now);
    // With changes false, the 30-rate screen is asked at every frame of the 60-rate tick, 16 ms
    // apart, rather than every 33 ms.
    s.changes = false;
    const std::map<std::string, frame_screen_t> screens { { "phaser.s", { &s.screen, 30.0f } } };
    for (int ms = 0; ms < 1000; ++ms, ++t.now)
        t.tick.OnFrame (60, true, 1, false, screens, nullptr);
    for (auto gap : Gaps (s.asked))
        EXPECT_EQ (gap, 16);
}

TEST (FrameTick, NoUpdateSoonAfterAPaint)
{
    Clocked t;
    CountingScreen s (t.now);
    const std::map<std::string, frame_screen_t> screens { { "ensemble.s", { &s.screen, 60.0f } } };
    // With lastFrameMs at 0, the first call counts as a due frame whatever the clock says.
    t.tick.lastFrameMs = 0;
    t.now += 20;
    s.screen.lastPaintMs = t.now - 3; // a quarter of 16 ms is 4
    // The frame is taken and OnFrame returns true, but the screen is not asked because it painted
    // inside the guard.
    EXPECT_TRUE (t.tick.OnFrame (60, true, 1, false, screens, nullptr));
    EXPECT_TRUE (s.asked.empty());
    t.now += 16;
    // 16 ms later the paint is 19 ms old, so the screen is asked exactly once.
    EXPECT_TRUE (t.tick.OnFrame (60, true, 1, false, screens, nullptr));
    EXPECT_EQ (s.asked.size(), 1u);
}

TEST (FrameTick, HiddenEditorsWaitAndThirtyFramesSkipEverySecondRefresh)
{
    Clocked t;
    CountingScreen s (t.now);
    const std::map<std::string, frame_screen_t> screens { { "ensemble.s", { &s.screen, 60.0f } } };
    t.now += 500;
    const auto before = t.tick.lastFrameMs;
    // While hidden, OnFrame does nothing and leaves lastFrameMs untouched, so the first visible
    // frame runs at once.
    EXPECT_FALSE (t.tick.OnFrame (60, false, 1, false, screens, nullptr));
    EXPECT_EQ (t.tick.lastFrameMs, before);
    EXPECT_TRUE (t.tick.OnFrame (60, true, 1, false, screens, nullptr));
    EXPECT_EQ (s.asked.size(), 1u);

    // A 60 Hz display: 30 fps does its work at every second refresh.
    int work60 = 0, work30 = 0;
    Clocked a, b;
    for (int n = 1; n <= 600; ++n)
    {
        // Both clocks follow the refreshes of a 60 Hz display, truncated to whole ms: 16, 33, 50
        // and so on past the start.
        a.now = b.now = 100000 + (int64_t) (n * 1000.0 / 60.0);
        work60 += a.tick.OnFrame (60, true, 1, false, {}, nullptr);
        work30 += b.tick.OnFrame (30, true, 1, false, {}, nullptr);
    }
    // The 60-fps tick works on all but about one of 600 refreshes, and the 30-fps tick on about
    // half of them, within 2.
    EXPECT_NEAR (work60, 599, 2);
    EXPECT_NEAR (work30, 300, 2);
}

TEST (FrameTick, BypassTileBlinksEvery1024Ms)
{
    Clocked t;
    t.now = 2048 * 100 + 300; // phase 300: on
    bool bypass = false, paintedBypassed = false, paintedBlinkOn = false;
    std::vector<int64_t> repaints;
    // The hooks report the live bypass state and what the tile last painted. The repaint hook logs
    // the time and copies both, so the tick sees the painted state match until bypass or the blink
    // changes.
    const bypass_tile_hooks_t tile { [&] { return bypass; }, [&] { return paintedBypassed; }, [&] { return paintedBlinkOn; },
                                     [&] {
                                         // The tile paints at once with what it sees.
                                         repaints.push_back (t.now);
                                         paintedBypassed = bypass;
                                         paintedBlinkOn = BlinkOnAt (t.now);
                                     } };
    t.tick.lastFrameMs = 0;
    const auto run = [&] (int ms) {
        for (int n = 0; n < ms; ++n, ++t.now)
            t.tick.OnFrame (60, true, 1, false, {}, &tile);
    };

    run (500);
    // Not bypassed and painted as not bypassed: nothing differs, so nothing is repainted.
    EXPECT_TRUE (repaints.empty());

    bypass = true;
    const auto on = t.now;
    run (5000);
    ASSERT_GE (repaints.size(), 5u);
    // Switching bypass on repaints within one 16 ms frame.
    EXPECT_LT (repaints[0] - on, 17);
    // Afterwards one repaint just after every 1024-ms boundary of the wall clock.
    for (size_t n = 1; n < repaints.size(); ++n)
    {
        EXPECT_LT (repaints[n] % 1024, 17) << repaints[n];
        // Consecutive repaints alternate the blink state, so each one paints a real flip.
        EXPECT_NE (BlinkOnAt (repaints[n]), BlinkOnAt (repaints[n - 1]));
    }
    // The count is one for the switch, plus one for each 1024-ms boundary crossed between on and
    // the last tick, within 1.
    EXPECT_NEAR ((double) repaints.size(), 1.0 + (double) ((t.now - 1) / 1024 - on / 1024), 1.0);

    bypass = false;
    repaints.clear();
    run (5000);
    // Turning bypass off needs a single repaint to clear the tile; after that the blink causes no
    // more repaints.
    EXPECT_EQ (repaints.size(), 1u);
}
