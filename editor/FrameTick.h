#pragma once
// The editor's frame tick: thins display refreshes out to the frame rate,
// steps each screen at its own rate (slower while many editors are open and
// the mouse is elsewhere) and decides when the bypass tile must blink.
// The clock is handed in, so the timing can be tested without a display.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "editor/Screen.h"

namespace stillwater
{
// Whole milliseconds between two steps at rate per second (60: 16, 30: 33).
int IntervalMs (float rate) noexcept;

// 1 with up to two editors or the mouse over this one; else 0.9 for three
// editors, 0.8 for four, down to 0.5 for seven or more.
float SlowDownFactor (int openEditors, bool mouseOverEditor) noexcept;

// Asks the screen for a change once its interval has passed since its last
// change and a quarter of it since its last paint; repaints it on a change.
// Returns whether it changed.
bool StepScreenAt (Screen& screen, int64_t& lastUpdateMs, int64_t now, float rate);

// The bypass tile repaints when its bypass state flips, and while bypassed
// whenever the 1024-ms blink phase differs from the one it painted.
bool BypassTileNeedsRepaint (bool bypassNow, bool paintedBypassed, bool paintedBlinkOn, int64_t now) noexcept;
inline bool BlinkOnAt (int64_t ms) noexcept { return ((ms % 2048) + 2048) % 2048 < 1024; }

struct bypass_tile_hooks_t
{
    std::function<bool()> query;        // the processor's bypass state now
    std::function<bool()> paintedBypassed;
    std::function<bool()> paintedBlinkOn;
    std::function<void()> repaint;
};

struct frame_screen_t
{
    Screen* screen;
    float rate;
};

// One display refresh on the editor's own records: returns whether the tick
// did its work. mouseOverEditor is asked only with three or more editors.
bool TickFrame (int fps, const std::function<int64_t()>& clock, int64_t& lastFrameMs,
                std::map<std::string, int64_t>& lastUpdateMs, bool showing, int openEditors,
                const std::function<bool()>& mouseOverEditor, const std::map<std::string, frame_screen_t>& screens,
                const bypass_tile_hooks_t* bypassTile);

// The same with records of its own (tests).
class FrameTick
{
public:
    using Clock = std::function<int64_t()>;

    explicit FrameTick (Clock clockToUse);

    // One display refresh. Returns whether the tick did its work.
    bool OnFrame (int fps, bool showing, int openEditors, bool mouseOverEditor,
                  const std::map<std::string, frame_screen_t>& screens, const bypass_tile_hooks_t* bypassTile);

    Clock clock;
    int64_t lastFrameMs;
    std::map<std::string, int64_t> lastUpdateMs;
};
} // namespace stillwater
