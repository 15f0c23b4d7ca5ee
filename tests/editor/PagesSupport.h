#pragma once
// Helpers for the page tests: pumping JUCE's message queue after a click,
// a recorded page opener, and a synthetic mouse event.
#include <juce_gui_basics/juce_gui_basics.h>
#include <string>
#include <vector>

#include "editor/WebPages.h"

namespace filigree::test
{
// Button clicks and some repaints arrive as messages.
inline void PumpMessages (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

inline void Click (juce::Button& b)
{
    b.triggerClick();
    PumpMessages();
}

// Records every address the editor would open; restores the previous opener.
struct RecordedOpener
{
    std::vector<std::string> addresses;
    stillwater::PageOpener saved = stillwater::page_opener;
    RecordedOpener()
    {
        stillwater::page_opener = [this] (const std::string& a) { addresses.push_back (a); };
    }
    ~RecordedOpener() { stillwater::page_opener = saved; }
};

inline juce::MouseEvent MouseAt (juce::Component& c, juce::Point<float> pos)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now, 1, false);
}

inline int Ink (const juce::Image& img, juce::Rectangle<int> area, juce::Colour background)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += img.getPixelAt (x, y) != background;
    return n;
}
} // namespace filigree::test
