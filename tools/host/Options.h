#pragma once
// The command line of filigree-host.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BlockPlan.h"
#include "HostedPlugin.h"
#include "Signals.h"

namespace filigree::host
{
struct options_t
{
    std::string bundle;
    bool help = false;
    bool list = false;
    bool roundTrip = false;
    bool offline = false;
    bool allowSilence = false;
    std::optional<double> sampleRate;
    block_plan_t blocks;
    ChannelLayout layout = ChannelLayout::stereo;
    std::string loadState, saveState;
    int program = -1;
    int editorCycles = 0; // open and close the editor this often while audio runs
    std::vector<std::pair<std::string, std::string>> parameters; // id or name, plain value
    std::string inputFile;
    std::optional<signal_spec_t> signal;
    std::string outputFile;
    std::string minimalPak; // hidden: write a minimal resource archive and stop
    // Hidden --no-message-pump: no queued message is ever delivered, so what
    // the plug-in announces asynchronously never reaches the host side.
    bool pumpMessages = true;
    // --validate: the whole validation run instead of the steps above.
    bool validate = false;
    bool seedGiven = false;
    uint32_t validateSeed = 0;
    double longSeconds = 600.0;
    bool skipEditor = false;

    bool Renders() const { return signal.has_value() || ! inputFile.empty(); }
};

// Fills `options` from the arguments after the program name.
bool ParseOptions (const std::vector<std::string>& args, options_t& options, std::string& error);
std::string HelpText();
} // namespace filigree::host
