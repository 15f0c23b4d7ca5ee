// Host state through the real VST3 path: get, set, get is byte-identical,
// and a saved state restores the parameters in a fresh host process.
#include "host/HostRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using filigree::test::RunHostOnBundle;

// The empty setting checks the defaults. For each setting, "--roundtrip" is appended and the host
// must report "identical" and a state size above zero.
TEST (HostState, RoundTripIsByteIdentical)
{
    const std::vector<std::vector<std::string>> settings = {
        {},
        { "--set", "reverb.size=12.5", "--set", "phaser.overdrive=1", "--set", "level=-37.25" },
        { "--set", "bypass=1", "--set", "chorus.halo=7.5" },
    };
    for (const auto& set : settings)
    {
        auto args = set;
        args.push_back ("--roundtrip");
        const auto run = RunHostOnBundle (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.Text ("state.roundtrip"), "identical");
        EXPECT_GT (run.Number ("state.bytes"), 0.0);
    }
}

// Two separate host processes share only the state file in the temporary home. The first sets
// three parameters and saves; the second loads, lists and round-trips.
TEST (HostState, SavedStateRestoresInAFreshProcess)
{
    filigree::test::TempHome home;
    const auto file = home.Root().getChildFile ("state.bin").getFullPathName().toStdString();

    const auto saved = RunHostOnBundle ({ "--set", "reverb.size=12.5", "--set", "phaser.overdrive=1",
                                          "--set", "level=-37.25", "--save-state", file });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    const auto restored = RunHostOnBundle ({ "--load-state", file, "--list", "--roundtrip" });
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    // The count of bytes loaded must equal the count saved, so the file reached the plug-in whole.
    EXPECT_EQ (restored.Text ("state.loaded_bytes"), saved.Text ("state.saved_bytes"));
    // The param.N keys follow the parameter order, as the trailing comments name them. Any change
    // to that order needs new indices here.
    EXPECT_NEAR (restored.Number ("param.15.value"), 12.5, 1e-5);  // reverb.size
    EXPECT_NEAR (restored.Number ("param.6.value"), 1.0, 1e-5);    // phaser.overdrive
    EXPECT_NEAR (restored.Number ("param.20.value"), -37.25, 1e-4); // level
    // This parameter was never set, so it must come back at 50: loading did not disturb the
    // untouched values.
    EXPECT_NEAR (restored.Number ("param.1.value"), 50.0, 1e-5);   // zoomer.speed untouched
    EXPECT_EQ (restored.Text ("state.roundtrip"), "identical");
}
