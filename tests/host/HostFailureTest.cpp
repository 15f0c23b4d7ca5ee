// The host refuses what it cannot do and says so with a non-zero exit.
#include "host/HostRun.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using filigree::test::RunHost;
using filigree::test::RunHostOnBundle;

// Three bad paths are tried (one never created, an empty directory, a plain text file), and each
// must end with exit 1, "result=fail" and an "error" key.
TEST (HostFailure, BadBundlesFailToLoad)
{
    filigree::test::TempHome home;
    const auto emptyBundle = home.Root().getChildFile ("empty.vst3");
    emptyBundle.createDirectory();
    const auto notABundle = home.Root().getChildFile ("text.vst3");
    notABundle.replaceWithText ("not a plug-in");

    // The path itself is the first argument, so RunHost is used; RunHostOnBundle would put the
    // built bundle in front of it.
    for (const auto& path : { home.Root().getChildFile ("missing.vst3"), emptyBundle, notABundle })
    {
        SCOPED_TRACE (path.getFullPathName());
        const auto run = RunHost ({ path.getFullPathName().toStdString(), "--list" });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.Text ("result"), "fail");
        EXPECT_TRUE (run.Has ("error"));
        // With no "param.count" key the host printed no listing, so the failure comes before any
        // parameter is read.
        EXPECT_FALSE (run.Has ("param.count"));
    }
}

// Each request gets past argument parsing (a usage error would exit 2) and is refused only once
// the bundle is loaded: an unknown name, a non-numeric value, "nan", program 99, and state and
// input files that do not exist.
TEST (HostFailure, RefusedRequestsOnALoadedBundle)
{
    filigree::test::TempHome home;
    // The file is only named and never written, so loading it must fail.
    const auto missingState = home.Root().getChildFile ("none.bin").getFullPathName().toStdString();
    const std::vector<std::vector<std::string>> requests = {
        { "--set", "no.such.parameter=1" },
        { "--set", "reverb.size=loud" },
        { "--set", "reverb.size=nan" },
        { "--program", "99" },
        { "--load-state", missingState },
        { "--input", home.Root().getChildFile ("none.wav").getFullPathName().toStdString() },
    };
    for (const auto& request : requests)
    {
        // Every request has exactly two elements, so request[1] is always in range.
        SCOPED_TRACE (request[0] + " " + request[1]);
        const auto run = RunHostOnBundle (request);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.Has ("error"));
    }
}

// Exit 2 marks a command line the host rejects as malformed. "x.vst3" does not exist, and a
// missing bundle alone gives 1 (see above), so these are judged before any load.
TEST (HostFailure, UsageErrorsExitWithTwo)
{
    const std::vector<std::vector<std::string>> usages = {
        {},
        { "--bogus" },
        { "a.vst3", "b.vst3" },
        { "x.vst3", "--block", "0" },
        { "x.vst3", "--block", "random:0" },
        { "x.vst3", "--layout", "surround" },
        { "x.vst3", "--rate", "0" },
        { "x.vst3", "--signal", "square" },
        { "x.vst3", "--output", "out.wav" },
        { "x.vst3", "--set", "=3" },
        { "x.vst3", "--seconds" },
    };
    for (const auto& usage : usages)
    {
        const auto run = RunHost (usage);
        // The empty case has no back(), so it is labelled "(none)".
        EXPECT_EQ (run.exitCode, 2) << (usage.empty() ? std::string ("(none)") : usage.back());
    }
    EXPECT_EQ (RunHost ({ "--help" }).exitCode, 0);
}

// The pak goes into a "res" folder the test never creates. It must open as a zip with at least one
// entry, and no entry may end in png or jpg.
TEST (HostFailure, MinimalPakIsAZipWithoutImages)
{
    filigree::test::TempHome home;
    const auto pak = home.Root().getChildFile ("res/filigree.pak");
    const auto run = RunHost ({ "--make-minimal-pak", pak.getFullPathName().toStdString() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::ZipFile zip (pak);
    ASSERT_GE (zip.getNumEntries(), 1);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        // Lower-casing makes ".PNG" and ".JPG" count too.
        const auto name = zip.getEntry (i)->filename.toLowerCase();
        EXPECT_FALSE (name.endsWith ("png") || name.endsWith ("jpg")) << name;
    }
}
