// The effect chain through the built bundle: each unit audibly changes the
// signal, and with every mix at 0 the output is the input delayed by the
// latency the plug-in reports, at each quality.
#include "host/HostRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using filigree::test::RunHostOnBundle;
using filigree::test::TempHome;

namespace
{
void WriteSettings (const TempHome& home, int quality)
{
    auto folder = home.DataFolder();
    folder.createDirectory();
    // The update check stays off: hosted runs never leave this machine.
    folder.getChildFile ("filigree.xml")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"update_check\" val=\"0\"/>"
                          "<VALUE name=\"quality\" val=\"" + juce::String (quality) + "\"/></PROPERTIES>\n");
}
} // namespace

TEST (HostChain, EachUnitChangesTheSignal)
{
    TempHome home;
    WriteSettings (home, 0);
    for (const char* mix : { "voice.mix", "zoomer.mix", "chorus.mix", "phaser.mix", "reverb.mix" })
    {
        SCOPED_TRACE (mix);
        const auto run = RunHostOnBundle ({ "--set", std::string (mix) + "=100", "--rate", "48000", "--signal", "noise",
                                            "--seed", "11", "--seconds", "0.5" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.Text ("out.nonfinite"), "0");
        EXPECT_EQ (run.Text ("out.silent"), "0");
        EXPECT_GT (run.Number ("diff.peak"), 0.05);
    }
}

TEST (HostChain, DryOutputIsTheInputDelayedByTheReportedLatency)
{
    struct case_t
    {
        int quality;
        const char* rate;
        int latency;
    };
    // A 2x stage while the rate is below 88.2 kHz (quality 0) or 176.4 kHz
    // (quality 1, two at most); none at quality 2.
    const case_t cases[] = {
        { 0, "44100", 3 }, { 0, "96000", 0 }, { 1, "44100", 4 }, { 1, "96000", 3 }, { 2, "44100", 0 }, { 2, "96000", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.quality) + " " + c.rate);
        TempHome home;
        WriteSettings (home, c.quality);
        const auto run = RunHostOnBundle ({ "--rate", c.rate, "--signal", "sine", "--frequency", "100", "--seconds", "0.5" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.Number ("plugin.latency"), c.latency);
        // The half-band filters' latency is fractional: what is left after the
        // whole-sample delay is a small phase error on a low tone, nothing more.
        EXPECT_LT (run.Number ("diff.peak"), c.latency == 0 ? 1e-6 : 0.01);
    }
}
