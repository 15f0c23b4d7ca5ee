/*
 * Describes every table line as a name, some flags and a factory closure that builds a fresh
 * Subject on demand at a given rate and block size. Filigree lines wrap either an in-process
 * FiligreeAudioProcessor or the VST3 bundle loaded through PluginLoader, with hooks that write the
 * quality before preparation and raise the unit's parameters after it. Peer lines load one effect
 * each, and a final peer chain stacks four of them. Nothing is loaded while the lists are built,
 * only when make is called.
 */
#include "Lines.h"

#include <utility>

#include "BenchHome.h"
#include "engine/FiligreeAudioProcessor.h"

namespace filigree::bench
{
namespace
{
struct unit_config_t
{
    const char* unit;
    // Ids are matched against parameter names, not looked up through a parameter tree.
    std::vector<const char*> fullParameters; // set to their maximum (mix 100, sparkle 100)
};

// The "chain" entry raises every mix plus sparkle; each other entry raises a single mix.
const std::vector<unit_config_t> kUnitConfigs {
    { "voice", { "voice.mix" } },
    { "zoomer", { "zoomer.mix" } },
    { "ensemble", { "chorus.mix" } },
    { "phaser", { "phaser.mix" } },
    { "reverb", { "reverb.mix" } },
    { "chain", { "voice.mix", "zoomer.mix", "chorus.mix", "phaser.mix", "reverb.mix", "sparkle" } },
};

// A filigree line: the quality written before each preparation, the unit's
// controls at their maximum after it (parameters are named by their ids, in
// process and through the bundle alike).
std::unique_ptr<Subject> FiligreeSubject (std::unique_ptr<juce::AudioProcessor> plugin, const unit_config_t& config,
                                          int quality, std::string& error)
{
    // The raw pointer is taken before plugin is moved into the subject, which then owns it; the
    // afterPrepare closure is only valid while that subject lives.
    auto* p = plugin.get();
    auto subject = std::make_unique<Subject> ("");
    error = subject->Add (std::move (plugin));
    if (! error.empty())
        return nullptr;
    subject->mustBeAudible = true;
    subject->beforePrepare = [quality] { WriteQuality (quality); };
    // Copying the id list makes the closure independent of the config it was given.
    const auto parameters = config.fullParameters;
    subject->afterPrepare = [p, parameters] {
        // A parameter counts as matched only when getName (1024) equals the id exactly; 1.0f is
        // the top of the normalised range.
        for (auto* param : p->getParameters())
            for (const char* id : parameters)
                if (param->getName (1024) == id)
                    param->setValueNotifyingHost (1.0f);
    };
    return subject;
}

std::unique_ptr<Subject> InProcess (const unit_config_t& config, int quality, std::string& error)
{
    auto processor = std::make_unique<FiligreeAudioProcessor>();
    auto* p = processor.get();
    auto subject = FiligreeSubject (std::move (processor), config, quality, error);
    // Only in-process subjects get an errorFree check, since only here is the processor's error
    // counter at hand.
    if (subject != nullptr)
        subject->errorFree = [p] { return p->errors.Get() == 0; };
    return subject;
}

std::unique_ptr<Subject> Hosted (PluginLoader& loader, const std::string& bundle, const unit_config_t& config,
                                 int quality, double rate, int block, std::string& error)
{
    // An empty name word takes the first plug-in type the bundle offers.
    auto instance = loader.Load (PluginFormat::vst3, bundle, {}, rate, block, error);
    if (instance == nullptr)
        return nullptr;
    return FiligreeSubject (std::move (instance), config, quality, error);
}

struct peer_t
{
    const char* name;
    const char* unit; // the closest filigree unit
    PluginFormat format;
    const char* identifier;
    const char* nameWord;
    // closest marks the peer a unit is set against in the per-unit table; nameWord picks one
    // plug-in out of a library holding several.
    bool closest;
};

// PeerLines builds its chain from positions in this list, so reordering it changes which peers the
// chain contains.
const std::vector<peer_t> kPeers {
    { "calf multichorus (LV2)", "ensemble", PluginFormat::lv2, "http://calf.sourceforge.net/plugins/MultiChorus", "", true },
    { "calf flanger (LV2)", "zoomer", PluginFormat::lv2, "http://calf.sourceforge.net/plugins/Flanger", "", true },
    { "calf phaser (LV2)", "phaser", PluginFormat::lv2, "http://calf.sourceforge.net/plugins/Phaser", "", true },
    { "calf reverb (LV2)", "reverb", PluginFormat::lv2, "http://calf.sourceforge.net/plugins/Reverb", "", false },
    { "dragonfly plate (LV2)", "reverb", PluginFormat::lv2, "urn:dragonfly:plate", "", true },
    { "caps ChorusI (LADSPA, dual mono)", "ensemble", PluginFormat::ladspa, "/usr/lib/ladspa/caps.so", "ChorusI", false },
    { "caps PhaserII (LADSPA, dual mono)", "phaser", PluginFormat::ladspa, "/usr/lib/ladspa/caps.so", "PhaserII", false },
    { "caps Plate (LADSPA)", "reverb", PluginFormat::ladspa, "/usr/lib/ladspa/caps.so", "Plate", false },
    { "tap chorus/flanger (LADSPA)", "zoomer", PluginFormat::ladspa, "/usr/lib/ladspa/tap_chorusflanger.so", "", false },
    { "tap reverberator (LADSPA)", "reverb", PluginFormat::ladspa, "/usr/lib/ladspa/tap_reverb.so", "", false },
};

// Adds one peer to a subject; a mono peer gets a twin for the right channel.
bool AddPeer (Subject& subject, PluginLoader& loader, const peer_t& peer, double rate, int block, std::string& error)
{
    auto first = loader.Load (peer.format, peer.identifier, peer.nameWord, rate, block, error);
    if (first == nullptr)
        return false;
    std::unique_ptr<juce::AudioProcessor> twin;
    // Only a one-in, one-out peer gets a twin, and Subject::Add rejects that layout without one.
    if (first->getTotalNumInputChannels() == 1 && first->getTotalNumOutputChannels() == 1)
    {
        twin = loader.Load (peer.format, peer.identifier, peer.nameWord, rate, block, error);
        if (twin == nullptr)
            return false;
    }
    error = subject.Add (std::move (first), std::move (twin));
    return error.empty();
}
} // namespace

std::vector<line_t> FiligreeLines (PluginLoader& loader, const std::string& bundle)
{
    std::vector<line_t> lines;
    // Hosted lines come first, then in-process, each over qualities 0 to 2 and all six configs: 36
    // lines, named for example "filigree VST3 q0 whole chain + sparkle", a name Main.cpp looks up
    // literally.
    for (bool hosted : { true, false })
        for (int quality : { 0, 1, 2 })
            for (const auto& config : kUnitConfigs)
            {
                line_t line;
                line.name = std::string ("filigree ") + (hosted ? "VST3" : "in-process") + " q" + std::to_string (quality)
                            + " " + (std::string (config.unit) == "chain" ? "whole chain + sparkle" : config.unit);
                line.unit = config.unit;
                line.filigree = true;
                line.quality = quality;
                line.hosted = hosted;
                // The loader is captured by reference and must outlive the returned lines; bundle,
                // config and quality are copied.
                line.make = [&loader, bundle, config, quality, hosted] (double rate, int block, std::string& error) {
                    return hosted ? Hosted (loader, bundle, config, quality, rate, block, error)
                                  : InProcess (config, quality, error);
                };
                lines.push_back (std::move (line));
            }
    return lines;
}

std::vector<line_t> PeerLines (PluginLoader& loader)
{
    std::vector<line_t> lines;
    for (const auto& peer : kPeers)
    {
        line_t line;
        line.name = peer.name;
        line.unit = peer.unit;
        line.closest = peer.closest;
        line.make = [&loader, peer] (double rate, int block, std::string& error) -> std::unique_ptr<Subject> {
            auto subject = std::make_unique<Subject> ("");
            if (! AddPeer (*subject, loader, peer, rate, block, error))
                return nullptr;
            return subject;
        };
        lines.push_back (std::move (line));
    }
    line_t chain;
    chain.name = kPeerChainName;
    chain.unit = "chain";
    chain.make = [&loader] (double rate, int block, std::string& error) -> std::unique_ptr<Subject> {
        auto subject = std::make_unique<Subject> ("");
        // Positions 0, 1, 2 and 4 of kPeers are the four peers named in kPeerChainName, added in
        // that order as stages.
        for (size_t index : { 0u, 1u, 2u, 4u })
            if (! AddPeer (*subject, loader, kPeers[index], rate, block, error))
            {
                // The peer's name is prefixed because the chain's error would otherwise not say
                // which of its four loads failed.
                error = std::string (kPeers[index].name) + ": " + error;
                return nullptr;
            }
        return subject;
    };
    lines.push_back (std::move (chain));
    return lines;
}
} // namespace filigree::bench
