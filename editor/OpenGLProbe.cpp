/*
 * Decides whether the editor may attach an OpenGL context. A test override set through
 * SetOpenGLAvailableOverride wins whenever it is 0 or 1. Otherwise Linux and BSD run a GLX probe,
 * and every other platform answers yes. The probe loads libX11 at run time and opens the default
 * display. It reports true only when GLX is present and at least one double-buffered RGBA
 * framebuffer config exists. The probe runs once per process and its answer is cached.
 */
#include "editor/OpenGLProbe.h"

#include <juce_core/juce_core.h>
#include <atomic>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>
 #include <dlfcn.h>
#endif

namespace stillwater
{
namespace
{
// -1 means no override; only 0 and 1 force an answer.
std::atomic<int> probeOverride { -1 };

#if JUCE_LINUX || JUCE_BSD
// libX11 is opened the way JUCE opens it, so the plug-in needs no link to it.
bool ProbeGlx()
{
    // The versioned library name is tried first, then the unversioned one.
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        x11 = dlopen ("libX11.so", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    using OpenFn = Display* (*) (const char*);
    using CloseFn = int (*) (Display*);
    using FreeFn = int (*) (void*);
    auto open = reinterpret_cast<OpenFn> (dlsym (x11, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseFn> (dlsym (x11, "XCloseDisplay"));
    auto release = reinterpret_cast<FreeFn> (dlsym (x11, "XFree"));
    bool usable = false;
    // Without all three X11 entry points the display is never opened and the answer stays false.
    if (open != nullptr && close != nullptr && release != nullptr)
    {
        if (Display* display = open (nullptr))
        {
            int errorBase = 0, eventBase = 0;
            if (glXQueryExtension (display, &errorBase, &eventBase))
            {
                const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, None };
                int count = 0;
                // The config array comes from X11, so it is handed back through XFree, reached via
                // the release pointer.
                if (GLXFBConfig* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count))
                {
                    usable = count > 0;
                    release (configs);
                }
            }
            close (display);
        }
    }
    dlclose (x11);
    return usable;
}
#endif
} // namespace

bool OpenGLAvailable()
{
    // Checked on every call and ahead of the cached probe, so a test can force an answer even
    // after the probe has run.
    const int forced = probeOverride.load();
    if (forced == 0 || forced == 1)
        return forced == 1;
#if JUCE_LINUX || JUCE_BSD
    // Function-local static: the GLX probe runs on the first unforced call only.
    static const bool available = ProbeGlx();
    return available;
#else
    return true;
#endif
}
namespace detail
{
void SetOpenGLAvailableOverride (int answer) { probeOverride = answer; }
} // namespace detail
} // namespace stillwater
