#pragma once
// The pixels a shown window has on the X display, read back from the server:
// what the user sees, not a fresh paint of the components.
#include <juce_gui_basics/juce_gui_basics.h>

namespace filigree::test
{
// area in the peer's pixels; a null image when the server gives none.
juce::Image ReadWindowPixels (juce::ComponentPeer& peer, juce::Rectangle<int> area);

// Pixels that differ between two images of the same size.
int DifferingPixels (const juce::Image& a, const juce::Image& b);
} // namespace filigree::test
