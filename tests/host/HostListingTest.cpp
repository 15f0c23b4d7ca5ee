// The built bundle as a real VST3 host sees it: identity, the 23 parameters
// with their ranges and defaults, the host's bypass switch and the tail.
#include "host/HostRun.h"

#include "engine/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>

using filigree::test::RunHostOnBundle;

namespace
{
std::string Key (size_t index, const char* field) { return "param." + std::to_string (index) + "." + field; }
} // namespace

TEST (HostListing, IdentityAndParameterLayoutThroughVst3)
{
    const auto run = RunHostOnBundle ({ "--list" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.Text ("plugin.name"), "filigree");
    EXPECT_EQ (run.Text ("plugin.vendor"), "stillwater");
    EXPECT_EQ (run.Text ("plugin.version"), "0.9.82");
    EXPECT_EQ (run.Text ("plugin.category"), "Fx|Modulation|Reverb");
    EXPECT_EQ (run.Text ("plugin.classes"), "1");

    ASSERT_EQ (run.Text ("param.count"), "23");
    int bypassFlags = 0;
    for (size_t i = 0; i < filigree::kParameterLayout.size(); ++i)
    {
        const auto& spec = filigree::kParameterLayout[i];
        SCOPED_TRACE (spec.id);
        EXPECT_EQ (run.Text (Key (i, "name")), spec.id);
        EXPECT_EQ (run.Text (Key (i, "kind")), spec.isSwitch ? "switch" : "continuous");
        EXPECT_EQ (run.Text (Key (i, "automatable")), "1");
        // Plain values come back through the plug-in's own value text.
        EXPECT_NEAR (run.Number (Key (i, "min")), spec.min, 1e-5);
        EXPECT_NEAR (run.Number (Key (i, "max")), spec.max, 1e-5);
        EXPECT_NEAR (run.Number (Key (i, "default")), spec.defaultValue, 1e-5);
        EXPECT_NEAR (run.Number (Key (i, "value")), spec.defaultValue, 1e-5);
        bypassFlags += run.Text (Key (i, "bypass")) == "1" ? 1 : 0;
    }
    EXPECT_EQ (bypassFlags, 1);
    EXPECT_EQ (run.Text ("bypass.name"), "bypass");
    EXPECT_EQ (run.Text ("bypass.index"), "22");

    EXPECT_EQ (run.Text ("plugin.tail"), "inf");
    EXPECT_GE (run.Number ("plugin.latency"), 0.0);
    EXPECT_EQ (run.Text ("result"), "ok");
}

TEST (HostListing, SettingParametersByNameTakesPlainValues)
{
    struct case_t
    {
        const char* assignment;
        const char* reported; // the "set.*" key
        double plain;
    };
    const case_t cases[] = {
        { "reverb.size=12.5", "set.reverb.size", 12.5 },
        { "level=-100", "set.level", -100.0 },
        { "chorus.halo=8", "set.chorus.halo", 8.0 },
        { "zoomer.mix=150", "set.zoomer.mix", 100.0 }, // clamped to the range
        { "phaser.overdrive=on", "set.phaser.overdrive", 1.0 },
        { "bypass=1", "set.bypass", 1.0 },
        { "bypass=off", "set.bypass", 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        const auto run = RunHostOnBundle ({ "--set", c.assignment });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_NEAR (run.Number (c.reported), c.plain, 1e-5);
    }
}

// The plug-in announces a new latency asynchronously: from its own message
// thread to the host's, where the host's wrapper takes it. With no message
// ever delivered the listing still shows the latency the processor reports.
TEST (HostListing, LatencyNeedsNoNoticeFromThePlugIn)
{
    struct case_t
    {
        const char* rate;
        int latency; // quality 0: a 2x stage below 88.2 kHz, two below 44.1 kHz
    };
    const case_t cases[] = { { "22050", 4 }, { "44100", 3 }, { "96000", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto run = RunHostOnBundle ({ "--rate", c.rate, "--no-message-pump" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.Number ("plugin.latency"), c.latency);
    }
}
