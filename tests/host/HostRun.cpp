/*
 * Starts the host executable as a child process with its stdout captured, and turns what it prints
 * into a host_run_t: the exit code, the full text, and a map built from its key=value lines. Text
 * and Number read that map. RunHostOnBundle only puts the bundle path in front of the arguments.
 */
#include "host/HostRun.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace filigree::test
{
std::string host_run_t::Text (const std::string& key) const
{
    auto it = values.find (key);
    // A missing key reads as an empty string.
    return it == values.end() ? std::string() : it->second;
}

double host_run_t::Number (const std::string& key) const
{
    const auto text = Text (key);
    if (text.empty())
        return std::numeric_limits<double>::quiet_NaN();
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    // Only text that strtod reads to its end counts: "12.5" gives 12.5, while "12.5x" gives NaN,
    // which then fails any comparison.
    return end == text.c_str() + text.size() ? value : std::numeric_limits<double>::quiet_NaN();
}

host_run_t RunHost (const std::vector<std::string>& args)
{
    juce::StringArray command;
    command.add (FILIGREE_HOST_EXE);
    for (const auto& a : args)
        command.add (a);

    host_run_t run;
    juce::ChildProcess child;
    // If the start fails, exitCode stays -1 and there is no output.
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return run;
    run.output = child.readAllProcessOutput().toStdString();
    // A host still running after 120000 ms (two minutes) is killed. The run keeps exitCode -1 and
    // no parsed values.
    if (! child.waitForProcessToFinish (120000))
    {
        child.kill();
        return run;
    }
    run.exitCode = (int) child.getExitCode();

    juce::StringArray lines;
    lines.addLines (run.output);
    for (const auto& line : lines)
    {
        // eq > 0 skips lines without '=' and lines that start with it. The split is at the first
        // '=', so a value may itself hold '='. A repeated key keeps its last value.
        const int eq = line.indexOfChar ('=');
        if (eq > 0)
            run.values[line.substring (0, eq).toStdString()] = line.substring (eq + 1).toStdString();
    }
    return run;
}

host_run_t RunHostOnBundle (const std::vector<std::string>& args)
{
    std::vector<std::string> all { BundlePath() };
    all.insert (all.end(), args.begin(), args.end());
    return RunHost (all);
}

std::string BundlePath() { return FILIGREE_VST3_BUNDLE; }
} // namespace filigree::test
