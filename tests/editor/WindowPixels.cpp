#include "WindowPixels.h"

// After JUCE: Xlib's macros (None, Status, ...) must not reach its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace filigree::test
{
juce::Image ReadWindowPixels (juce::ComponentPeer& peer, juce::Rectangle<int> area)
{
    // A connection of our own: JUCE's is not reachable, and the server holds
    // the window's contents for any client.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    XImage* x = XGetImage (display, window, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                           (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    juce::Image image;
    if (x != nullptr && x->red_mask == 0xff0000 && x->green_mask == 0xff00 && x->blue_mask == 0xff)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        for (int y = 0; y < area.getHeight(); ++y)
            for (int column = 0; column < area.getWidth(); ++column)
                image.setPixelAt (column, y, juce::Colour ((juce::uint32) (0xff000000 | (XGetPixel (x, column, y) & 0xffffff))));
    }
    if (x != nullptr)
        XDestroyImage (x);
    XCloseDisplay (display);
    return image;
}

int DifferingPixels (const juce::Image& a, const juce::Image& b)
{
    jassert (a.getBounds() == b.getBounds());
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    return n;
}
} // namespace filigree::test
