// Audio through the built bundle in a real host: every supported layout at
// 44.1 and 96 kHz, fixed and random block sizes (0-sample blocks included).
// The output must be finite and not silent: a pending error mutes the
// plug-in, so a muted plug-in can never pass.
#include "host/HostRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>

using filigree::test::RunHostOnBundle;

namespace
{
void ExpectAudible (const filigree::test::host_run_t& run, int channels)
{
    EXPECT_EQ (run.Text ("out.nonfinite"), "0");
    EXPECT_EQ (run.Text ("out.silent"), "0");
    EXPECT_EQ (run.Number ("out.channels"), channels);
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_GT (run.Number ("out.ch" + std::to_string (ch) + ".peak"), 1e-3) << "channel " << ch;
}
} // namespace

TEST (HostRender, LayoutsRatesAndBlockPlansGiveFiniteAudibleOutput)
{
    struct layout_t
    {
        const char* name;
        int outputs;
    };
    const layout_t layouts[] = { { "mono", 1 }, { "mono-stereo", 2 }, { "stereo", 2 } };
    const char* rates[] = { "44100", "96000" };
    const char* plans[] = { "512", "random:777" };

    for (const auto& layout : layouts)
        for (const char* rate : rates)
            for (const char* plan : plans)
            {
                SCOPED_TRACE (std::string (layout.name) + " " + rate + " " + plan);
                const auto run = RunHostOnBundle ({ "--layout", layout.name, "--rate", rate, "--block", plan,
                                                    "--signal", "noise", "--seconds", "0.5", "--seed", "7" });
                ASSERT_EQ (run.exitCode, 0) << run.output;
                ExpectAudible (run, layout.outputs);
                EXPECT_EQ (run.Number ("render.frames"), std::round (std::stod (rate) * 0.5));
                if (std::string (plan).rfind ("random", 0) == 0)
                {
                    EXPECT_GE (run.Number ("render.zero_blocks"), 1.0);
                }
            }
}

TEST (HostRender, EverySignalKindRendersAndTheOutputIsCausal)
{
    const std::vector<std::vector<std::string>> signals = {
        { "--signal", "sine", "--frequency", "1000" },
        { "--signal", "noise", "--seed", "3" },
        { "--signal", "sweep" },
        { "--signal", "impulse", "--impulse-at", "300", "--amplitude", "1" },
        { "--signal", "sine", "--offline" },
        { "--signal", "sine", "--set", "bypass=1" },
    };
    for (const auto& signal : signals)
    {
        SCOPED_TRACE (signal[1] + (signal.size() > 2 ? " " + signal[2] : std::string()));
        const auto run = RunHostOnBundle (signal);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        ExpectAudible (run, 2);
        // Nothing can come out before the first input sample.
        EXPECT_GE (run.Number ("out.first_nonzero"), run.Number ("in.first_nonzero"));
    }
    const auto impulse = RunHostOnBundle ({ "--signal", "impulse", "--impulse-at", "300" });
    EXPECT_EQ (impulse.Text ("in.first_nonzero"), "300");
}

TEST (HostRender, FileInputIsFittedToTheLayout)
{
    filigree::test::TempHome home;
    const auto wav = home.Root().getChildFile ("in.wav").getFullPathName().toStdString();
    const auto mono = RunHostOnBundle ({ "--layout", "mono", "--signal", "sine", "--seconds", "0.25", "--output", wav });
    ASSERT_EQ (mono.exitCode, 0) << mono.output;

    // A mono file feeds both inputs of the stereo layout.
    const auto stereo = RunHostOnBundle ({ "--layout", "stereo", "--input", wav });
    ASSERT_EQ (stereo.exitCode, 0) << stereo.output;
    EXPECT_EQ (stereo.Text ("render.rate"), "44100");
    EXPECT_EQ (stereo.Text ("render.frames"), mono.Text ("render.frames"));
    EXPECT_EQ (stereo.Text ("in.ch1.peak"), mono.Text ("out.ch0.peak"));
    ExpectAudible (stereo, 2);

    // The host does not resample.
    const auto mismatch = RunHostOnBundle ({ "--rate", "96000", "--input", wav });
    EXPECT_EQ (mismatch.exitCode, 1);
    EXPECT_TRUE (mismatch.Has ("error"));
}

TEST (HostRender, MissingResourceFolderMutesTheOutputAndTheHostFails)
{
    // No resource folder: the plug-in records an error and silences itself.
    filigree::test::TempHome home (false);
    const auto run = RunHostOnBundle ({ "--signal", "sine" });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_EQ (run.Text ("out.silent"), "1");
    EXPECT_EQ (run.Text ("result"), "fail");

    const auto allowed = RunHostOnBundle ({ "--signal", "sine", "--allow-silence" });
    EXPECT_EQ (allowed.exitCode, 0) << allowed.output;
}
