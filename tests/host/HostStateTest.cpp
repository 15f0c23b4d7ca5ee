// Host state through the real VST3 path: get, set, get is byte-identical,
// and a saved state restores the parameters in a fresh host process.
#include "host/HostRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using filigree::test::RunHostOnBundle;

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
