#pragma once
// Runs filigree-host on the freshly built bundle in a child process (which
// inherits the test's temporary HOME and XDG folders) and parses its
// key=value lines.
#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

namespace filigree::test
{
struct host_run_t
{
    int exitCode = -1;
    std::string output;
    std::map<std::string, std::string> values;

    bool Has (const std::string& key) const { return values.count (key) != 0; }
    std::string Text (const std::string& key) const;
    double Number (const std::string& key) const; // NaN when missing or not a number
};

// Arguments after the program name; the bundle is not added.
host_run_t RunHost (const std::vector<std::string>& args);
// The same with the built bundle as the first argument.
host_run_t RunHostOnBundle (const std::vector<std::string>& args);

std::string BundlePath();
} // namespace filigree::test
