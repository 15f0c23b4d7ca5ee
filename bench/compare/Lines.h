#pragma once
// The lines of the table: filigree in-process and through its VST3 bundle per
// quality, each unit alone and the whole chain, and the peer effects.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PluginLoader.h"
#include "Subject.h"

namespace filigree::bench
{
struct line_t
{
    std::string name;
    std::string unit;    // the filigree unit this line is, or that a peer is closest to ("chain" for chains)
    bool filigree = false;
    int quality = -1;    // filigree lines only
    bool hosted = false; // through the VST3 bundle
    bool closest = false; // the peer that the unit is held against
    // Builds a fresh subject; on failure returns null and says why.
    std::function<std::unique_ptr<Subject> (double rate, int block, std::string& error)> make;
};

// The filigree configurations: each unit alone at mix 100, then the chain.
std::vector<line_t> FiligreeLines (PluginLoader& loader, const std::string& bundle);

// The peers; the last line is the peer chain the ratio is taken against.
std::vector<line_t> PeerLines (PluginLoader& loader);

inline constexpr const char* kPeerChainName = "peer chain: calf multichorus + flanger + phaser + dragonfly plate";
} // namespace filigree::bench
