// Side by side: filigree (in-process and through its VST3 bundle, per
// quality) and peer effects from Debian's packages, hosted through JUCE's own
// formats in this one process and timed on the same input. Prints Markdown.
//
// Usage: filigree_compare_bench [--seconds S] [--only WORD] [--vst3 BUNDLE] [--pak FILE] [--list]
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "BenchHome.h"
#include "Lines.h"
#include "Memory.h"
#include "Signals.h"
#include "Timing.h"

using namespace filigree::bench;

namespace
{
constexpr double kRate = 48000.0;
// A fixed seed gives every run and every line the same input.
constexpr uint32_t kSeed = 0x5eed1234u;

struct options_t
{
    double seconds = 20.0;
    std::string only;
    // The bundle and archive paths default to compile-time macros and can be overridden with
    // --vst3 and --pak.
    std::string bundle = FILIGREE_VST3_BUNDLE;
    std::string pak = FILIGREE_PAK_FILE;
    bool list = false;
    bool memory = true;
};

// A flag that needs a value consumes the next argument only if one exists; otherwise it falls to
// the final branch and parsing fails, as does any unknown argument.
bool Parse (int argc, char** argv, options_t& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seconds" && hasValue)
            o.seconds = std::atof (argv[++i]);
        else if (a == "--only" && hasValue)
            o.only = argv[++i];
        else if (a == "--vst3" && hasValue)
            o.bundle = argv[++i];
        else if (a == "--pak" && hasValue)
            o.pak = argv[++i];
        else if (a == "--list")
            o.list = true;
        else if (a == "--no-memory")
            o.memory = false;
        else
            return false;
    }
    // A non-numeric --seconds reads as 0 through atof and is rejected here along with anything up
    // to 0.5.
    return o.seconds > 0.5;
}

// ran separates lines that were timed from lines that were never built; ok starts true and is set
// by Check.
struct outcome_t
{
    line_result_t r;
    bool ran = false;
    bool ok = true;
};

std::string Check (const line_t& line, const line_result_t& r, bool& ok)
{
    // Peers only have to give finite output; filigree lines must also be audible and free of
    // pending errors. A peer reporting an error still leaves ok true.
    ok = r.finite && (! line.filigree || (r.audible && r.errorFree));
    if (! r.finite)
        return "NON-FINITE OUTPUT";
    if (! r.errorFree)
        return "ERROR PENDING";
    if (! r.audible)
        return line.filigree ? "SILENT" : "silent (peer)";
    return "ok";
}

// Prints filigree's best-window ns per frame over the peer chain's; for example 120.0 against
// 300.0 gives 0.40, cheaper. The row is skipped if either line was not timed at this block size.
void PrintRatio (const std::map<std::pair<std::string, int>, outcome_t>& results, const std::string& ours, int block)
{
    const auto a = results.find ({ ours, block });
    const auto b = results.find ({ kPeerChainName, block });
    if (a == results.end() || b == results.end() || ! a->second.ran || ! b->second.ran)
        return;
    std::printf ("| %s | %d | %.1f | %.1f | %.2f |\n", ours.c_str(), block, a->second.r.bestNsPerFrame,
                 b->second.r.bestNsPerFrame, a->second.r.bestNsPerFrame / b->second.r.bestNsPerFrame);
}
} // namespace

int main (int argc, char** argv)
{
    options_t o;
    if (! Parse (argc, argv, o))
    {
        std::fprintf (stderr, "usage: %s [--seconds S] [--only WORD] [--vst3 BUNDLE] [--pak FILE] [--list] [--no-memory]\n", argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    // The home is installed before the loader and any processor exist, so they all read the
    // redirected environment; the presets file is looked for beside the archive.
    if (! InstallBenchHome (juce::File (o.pak), juce::File (o.pak).getSiblingFile ("filigree.presets")))
    {
        std::fprintf (stderr, "cannot set up the temporary home (archive %s)\n", o.pak.c_str());
        return 2;
    }
    PluginLoader loader;

    if (o.list)
    {
        for (auto* file : { "/usr/lib/ladspa/caps.so", "/usr/lib/ladspa/tap_chorusflanger.so", "/usr/lib/ladspa/tap_reverb.so" })
            for (const auto& n : loader.Names (PluginFormat::ladspa, file))
                std::printf ("%s: %s\n", file, n.toRawUTF8());
        // --list only prints what each LADSPA library offers and exits without timing.
        RemoveBenchHome();
        return 0;
    }

    int status = 0;
    // Memory is measured before any line is loaded, as MeasureMemory requires.
    if (o.memory)
    {
        const auto m = MeasureMemory();
        std::printf ("## Memory (in-process, 48 kHz, quality 1, resident)\n\n");
        std::printf ("| what | resident |\n|---|---:|\n");
        std::printf ("| first instance, after construction (shared image sets included) | %s |\n", Mebibytes (m.firstConstructed).c_str());
        std::printf ("| first instance, after preparation | %s |\n", Mebibytes (m.firstPrepared).c_str());
        std::printf ("| shared image sets, decoded (once per process) | %s |\n", Mebibytes (m.imageBytes).c_str());
        std::printf ("| each further instance, after construction | %s |\n", Mebibytes (m.furtherConstructed).c_str());
        std::printf ("| each further instance, after preparation | %s |\n", Mebibytes (m.furtherPrepared).c_str());
        std::printf ("| 16 prepared instances in one process | %s |\n\n", Mebibytes (m.sixteenTotal).c_str());
        std::fflush (stdout);
    }

    // One input buffer serves every line and both block sizes.
    const auto input = MakeBenchInput (kRate, o.seconds, kSeed);
    auto lines = FiligreeLines (loader, o.bundle);
    for (auto& peer : PeerLines (loader))
        lines.push_back (std::move (peer));

    std::map<std::pair<std::string, int>, outcome_t> results;
    std::map<std::string, std::string> notLoaded;
    std::printf ("## Speed (48 kHz, stereo, %.0f s of seeded noise and sweep per line)\n\n", o.seconds);
    // Every line is rebuilt for each block size, so its instances are always prepared at the block
    // size being timed.
    for (int block : { 64, 512 })
    {
        std::printf ("### Block %d\n\n", block);
        std::printf ("| line | x real-time | ns/frame | ns/frame, best 0.25 s | worst block (us) | 99.9%% block (us) | worst block, CPU (us) | check |\n");
        std::printf ("|---|---:|---:|---:|---:|---:|---:|---|\n");
        for (const auto& line : lines)
        {
            // --only keeps lines whose name contains the word as a substring.
            if (! o.only.empty() && line.name.find (o.only) == std::string::npos)
                continue;
            std::string error;
            auto subject = line.make (kRate, block, error);
            if (subject == nullptr)
            {
                notLoaded[line.name] = error;
                // A filigree line that cannot be built fails the run; a peer that cannot be built
                // is only listed under "Not run".
                if (line.filigree)
                    status = 1;
                continue;
            }
            outcome_t out;
            out.r = TimeSubject (*subject, input, kRate, block);
            out.ran = true;
            const auto check = Check (line, out.r, out.ok);
            if (! out.ok)
                status = 1;
            // The subject is destroyed before the next line is built, so no two timed lines'
            // instances are alive together.
            subject.reset();
            // Results keyed by name and block size feed the comparison tables below.
            results[{ line.name, block }] = out;
            std::printf ("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %s |\n", line.name.c_str(), out.r.realtime,
                         out.r.nsPerFrame, out.r.bestNsPerFrame, out.r.worstUs, out.r.p999Us, out.r.worstCpuUs, check.c_str());
            std::fflush (stdout);
        }
        std::printf ("\n");
    }

    std::printf ("## Whole chain against the peer chain (ns per frame, best 0.25 s of each line; below 1 is cheaper)\n\n");
    std::printf ("| filigree line | block | filigree | peer chain | ratio |\n|---|---:|---:|---:|---:|\n");
    for (int block : { 64, 512 })
        for (const auto& line : lines)
            if (line.filigree && line.unit == "chain")
                PrintRatio (results, line.name, block);
    // This literal name must match what FiligreeLines builds for hosted quality 0 and the chain
    // config.
    const auto head = results.find ({ "filigree VST3 q0 whole chain + sparkle", 512 });
    const auto peers = results.find ({ kPeerChainName, 512 });
    if (head != results.end() && peers != results.end())
        std::printf ("\nRatio (filigree VST3 quality 0 whole chain / peer chain, block 512): %.2f\n\n",
                     head->second.r.bestNsPerFrame / peers->second.r.bestNsPerFrame);

    std::printf ("## Each unit against its closest peer (VST3, quality 0; ns per frame, best 0.25 s of each line)\n\n");
    std::printf ("| unit | block | filigree | closest peer | peer | filigree / peer |\n|---|---:|---:|---|---:|---:|\n");
    for (int block : { 64, 512 })
        for (const auto& line : lines)
        {
            // The per-unit table compares only hosted, quality 0, single-unit lines.
            if (! line.filigree || ! line.hosted || line.quality != 0 || line.unit == "chain")
                continue;
            const auto ours = results.find ({ line.name, block });
            bool any = false;
            for (const auto& peer : lines)
                if (peer.closest && peer.unit == line.unit)
                {
                    const auto theirs = results.find ({ peer.name, block });
                    // The continue skips just this peer, so another closest peer of the same unit
                    // can still be printed.
                    if (ours == results.end() || theirs == results.end())
                        continue;
                    any = true;
                    std::printf ("| %s | %d | %.1f | %s | %.1f | %.2f |\n", line.unit.c_str(), block, ours->second.r.bestNsPerFrame,
                                 peer.name.c_str(), theirs->second.r.bestNsPerFrame,
                                 ours->second.r.bestNsPerFrame / theirs->second.r.bestNsPerFrame);
                }
            // A unit with no timed closest peer still gets a row with its own figure.
            if (! any && ours != results.end())
                std::printf ("| %s | %d | %.1f | (no peer) | | |\n", line.unit.c_str(), block, ours->second.r.bestNsPerFrame);
        }

    if (! notLoaded.empty())
    {
        std::printf ("\n## Not run\n\n");
        for (const auto& [name, why] : notLoaded)
            std::printf ("- %s: %s\n", name.c_str(), why.c_str());
    }
    RemoveBenchHome();
    // status is 1 when a filigree line failed to build or any line failed its check; setup errors
    // above return 2.
    return status;
}
