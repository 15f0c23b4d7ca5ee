// Test entry point: a JUCE GUI initialiser for the whole run, X errors made
// non-fatal (JUCE installs its handlers only for applications), and every
// folder the plug-in may touch pointed at a temporary home.
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include "editor/WebPages.h"
#include "framework/UpdateCheck.h"
#include "support/TempHome.h"

namespace
{
int IgnoreXError (Display*, XErrorEvent*) { return 0; }
int IgnoreXIOError (Display*) { return 0; }
} // namespace

int main (int argc, char** argv)
{
    XSetErrorHandler (IgnoreXError);
    XSetIOErrorHandler (IgnoreXIOError);

    filigree::test::TempHome::InstallProcessHome();
    // Processors built by tests must not reach the maker's server.
    stillwater::remote_fetch = [] (stillwater::DownloadCancel&) { return std::string(); };
    // Nor open a browser.
    stillwater::page_opener = [] (const std::string&) {};
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
