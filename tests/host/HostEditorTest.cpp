// The hosted editor opened and closed 20 times while another thread processes
// audio, with the software renderer and with "gfx_renderer" 2.
#include "host/HostRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <cstdlib>

using filigree::test::RunHostOnBundle;

TEST (HostEditor, OpensAndClosesWhileAudioRuns)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    for (const int renderer : { 0, 2 })
    {
        filigree::test::TempHome home;
        juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/test/filigree.pak")
            .copyFileTo (home.ResourceFolder().getChildFile ("filigree.pak"));
        home.DataFolder().createDirectory();
        home.DataFolder().getChildFile ("filigree.xml").replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"gfx_renderer\" val=\""
            + juce::String (renderer) + "\"/></PROPERTIES>\n");

        const auto run = RunHostOnBundle ({ "--editor", "20" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.Number ("editor.cycles"), 20.0) << renderer;
        EXPECT_GT (run.Number ("editor.blocks"), 20.0) << renderer;
        EXPECT_EQ (run.Number ("editor.nonfinite"), 0.0) << renderer;
        // The editor ran: it stored this build as the last one run.
        EXPECT_TRUE (home.DataFolder().getChildFile ("filigree.xml").loadFileAsString().contains (
            "name=\"last_version_run\" val=\"2386\""))
            << renderer;
    }
}

TEST (HostEditor, CountMustBePositive)
{
    EXPECT_EQ (RunHostOnBundle ({ "--editor", "0" }).exitCode, 2);
    EXPECT_EQ (RunHostOnBundle ({ "--editor", "x" }).exitCode, 2);
}
