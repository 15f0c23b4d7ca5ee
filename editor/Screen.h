#pragma once
// One of the device's animated screens: a toggle button that paints a live
// drawing of its unit and lays the screen's own piece of the background
// picture, with its title, over it.
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "framework/Assets.h"

class Screen : public juce::Button
{
public:
    using HoverCallback = std::function<void (const std::string&, bool)>;
    using UpdateCallback = std::function<bool (bool)>;
    using PaintCallback = std::function<void (juce::Graphics&, juce::Rectangle<int>, bool)>;
    using Clock = std::function<int64_t()>;

    Screen();
    ~Screen() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintButton (juce::Graphics& g, bool over, bool down) override;

    // Where the screen image of the current resolution lands, in the
    // screen's own coordinates; identity for a missing or empty image.
    juce::AffineTransform ImageTransform (const juce::Image* image) const;
    // The area the live drawing gets: the whole screen, or inset by a pixel
    // when the image is drawn at a scale whose edges would not meet it.
    juce::Rectangle<int> ContentArea() const;
    // Whether the frame tick should pass hovered to the update.
    bool IsHoveredOrDown() const { return getState() != buttonNormal; }

    std::unordered_map<stillwater::Resolution, juce::Image> images;
    int resolution = 99;
    std::string name;
    std::string title;
    bool clickable = false;
    juce::Rectangle<float> imageArea;
    HoverCallback onHover;
    UpdateCallback onUpdate;
    PaintCallback onPaint;
    bool overlay = true;
    int64_t lastPaintMs = 0;
    // Milliseconds for lastPaintMs; the editor hands in its own clock.
    Clock clock = [] { return juce::Time::currentTimeMillis(); };

private:
    const juce::Image* CurrentImage() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Screen)
};
