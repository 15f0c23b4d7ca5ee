/*
 * Timing for the editor's animation. TickFrame drops display refreshes that arrive sooner than the
 * frame interval or while the editor is hidden. It then steps each screen through StepScreenAt at
 * that screen's rate, scaled by SlowDownFactor, and repaints the bypass tile when its state or
 * blink phase has changed. The last frame time and the per-screen update times live in records the
 * caller owns, either the editor's fields or a FrameTick object.
 */
#include "editor/FrameTick.h"

namespace stillwater
{
int IntervalMs (float rate) noexcept
{
    // E.g. 60 gives 16.67, truncated to 16; 30 gives 33.
    const float ms = 1000.0f / rate;
    // A rate of 0 or NaN never steps; huge intervals are capped rather than overflowing.
    if (! (ms < 1.0e9f))
        return 1000000000;
    return (int) ms;
}

float SlowDownFactor (int openEditors, bool mouseOverEditor) noexcept
{
    if (openEditors < 3 || mouseOverEditor)
        return 1.0f;
    // E.g. five editors give 1 - 0.3 = 0.7; the clamp holds it at 0.5 from seven editors on.
    return juce::jmin (1.0f, juce::jmax (0.5f, 1.0f - 0.1f * (float) (openEditors - 2)));
}

bool StepScreenAt (Screen& screen, int64_t& lastUpdateMs, int64_t now, float rate)
{
    const int interval = IntervalMs (rate);
    if (now - lastUpdateMs < interval)
        return false;
    // A screen painted less than a quarter interval ago waits, so a fresh paint is not followed at
    // once by another; at rate 60 that is 4 ms.
    if (now - screen.lastPaintMs < interval / 4)
        return false;
    // A screen with no update callback, or whose callback reports no change, keeps its old update
    // time and is asked again on the next tick.
    if (! screen.onUpdate || ! screen.onUpdate (screen.IsHoveredOrDown()))
        return false;
    lastUpdateMs = now;
    screen.repaint();
    return true;
}

bool BypassTileNeedsRepaint (bool bypassNow, bool paintedBypassed, bool paintedBlinkOn, int64_t now) noexcept
{
    if (bypassNow != paintedBypassed)
        return true;
    return bypassNow && paintedBlinkOn != BlinkOnAt (now);
}

// Starting 10 ms ahead means the first tick waits until that moment plus one interval.
FrameTick::FrameTick (Clock clockToUse) : clock (std::move (clockToUse)), lastFrameMs (clock() + 10) {}

bool TickFrame (int fps, const std::function<int64_t()>& clock, int64_t& lastFrameMs,
                std::map<std::string, int64_t>& lastUpdateMs, bool showing, int openEditors,
                const std::function<bool()>& mouseOverEditor, const std::map<std::string, frame_screen_t>& screens,
                const bypass_tile_hooks_t* bypassTile)
{
    const int interval = IntervalMs ((float) fps);
    const int64_t now = clock();
    if (now - lastFrameMs < interval)
        return false;
    if (! showing)
        return false;

    // The mouse is asked only with three or more editors, since SlowDownFactor ignores it below
    // three.
    const float k = SlowDownFactor (openEditors, openEditors >= 3 && mouseOverEditor != nullptr && mouseOverEditor());
    for (const auto& [id, entry] : screens)
        if (entry.screen != nullptr)
            StepScreenAt (*entry.screen, lastUpdateMs[id], now, entry.rate * k);

    if (bypassTile != nullptr)
    {
        const bool b = bypassTile->query();
        // The clock is read again for the blink phase.
        if (b != bypassTile->paintedBypassed() || (b && BypassTileNeedsRepaint (b, b, bypassTile->paintedBlinkOn(), clock())))
            bypassTile->repaint();
    }
    // The frame time moves only on a tick that did its work, so skipped refreshes do not push the
    // next tick back.
    lastFrameMs = now;
    return true;
}

bool FrameTick::OnFrame (int fps, bool showing, int openEditors, bool mouseOverEditor,
                         const std::map<std::string, frame_screen_t>& screens, const bypass_tile_hooks_t* bypassTile)
{
    return TickFrame (fps, clock, lastFrameMs, lastUpdateMs, showing, openEditors, [mouseOverEditor] { return mouseOverEditor; },
                      screens, bypassTile);
}
} // namespace stillwater
