// The plug-in state as a host keeps it: a round trip over randomised
// parameters, damaged chunks, and a state set from a background thread while
// the audio thread processes.
#include "Validate.h"

#include "ProcessingThread.h"

#include <thread>

namespace filigree::host
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// The plug-in's own chunk inside the host's state, and back.
bool ComponentChunk (const juce::MemoryBlock& hostState, juce::MemoryBlock& component)
{
    // The host state is XML in JUCE's binary wrapper, and the plug-in's bytes are the base64 text
    // of its IComponent child. Missing XML, a missing child or bad base64 each return false.
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* child = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    return child != nullptr && component.fromBase64Encoding (child->getAllSubText());
}

// The inverse of ComponentChunk: any block, damaged or not, is wrapped as the only child of a new
// VST3PluginState element, so the damage reaches the plug-in inside a well-formed host wrapper.
juce::MemoryBlock HostStateWith (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

// Every byte comes from random, so the content follows from the generator state. A size of 0 gives
// an empty block.
juce::MemoryBlock RandomBytes (size_t size, std::mt19937& random)
{
    juce::MemoryBlock block (size);
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (random() & 0xff);
    return block;
}

// By default this processes 8 blocks of 512 samples, about 85 ms at 48 kHz, reusing one buffer in
// place.
output_check_t RenderNoise (HostedPlugin& plugin, std::mt19937& random, int blocks = 8)
{
    juce::AudioBuffer<float> audio (2, kBlock);
    output_check_t out;
    for (int b = 0; b < blocks; ++b)
    {
        FillNoise (audio, 2, 0, kBlock, random, 0.25f);
        plugin.Process (audio);
        out.Add (audio, 2);
    }
    return out;
}

// Random parameters, some audio through them, then the host's state.
juce::MemoryBlock RandomisedState (HostedPlugin& plugin, std::mt19937& random)
{
    RandomiseParameters (plugin, random);
    // The rendered output is dropped. The audio only runs the plug-in on the new values before the
    // state is read.
    RenderNoise (plugin, random);
    return plugin.GetState();
}

// Two randomised states are taken, then the first is set again, read back, and must match byte for
// byte. The randomise check backs this up, since if randomising changed nothing, a match would
// prove nothing.
void RoundTrip (validation_t& v, HostedPlugin& plugin, std::mt19937& random)
{
    const auto first = RandomisedState (plugin, random);
    const auto changed = RandomisedState (plugin, random);
    plugin.SetState (first);
    const auto second = plugin.GetState();
    v.Expect (! first.isEmpty() && first != changed, "state.randomise", "randomised parameters left the state as it was");
    v.Expect (! first.isEmpty() && first == second, "state.roundtrip",
              fmt::format ("get, randomise, set, get: {} bytes, then {}", first.getSize(), second.getSize()));
}

// Each case starts from the known state before, sets the damaged state, reads the state back and
// renders noise. A case that must be refused fails if the state read back differs from before.
// Every case fails if the audio turns non-finite, subnormal or silent.
void DamagedChunks (validation_t& v, HostedPlugin& plugin, std::mt19937& random)
{
    const auto before = RandomisedState (plugin, random);
    juce::MemoryBlock component;
    // Requiring more than 16 bytes makes n - 8 at least 9 and n / 4 at least 4, so every cut below
    // is shorter than the whole chunk and random() % n has a nonzero divisor.
    if (! v.Expect (ComponentChunk (before, component) && component.getSize() > 16, "state.chunk_found",
                    "no plug-in chunk in the host's state"))
        return;

    struct damaged_t
    {
        std::string what;
        juce::MemoryBlock hostState;
        bool mustBeRefused; // false: a flipped byte may still read as a valid state
    };
    std::vector<damaged_t> cases;
    // Each size gives two cases: raw random bytes as the whole host state, and random bytes
    // wrapped as the plug-in chunk. Size 0 tries an empty host state and an empty plug-in chunk.
    for (const size_t size : { (size_t) 0, (size_t) 1, (size_t) 8, (size_t) 9, (size_t) 64, (size_t) 4096 })
    {
        cases.push_back ({ fmt::format ("host chunk of {} random bytes", size), RandomBytes (size, random), true });
        cases.push_back ({ fmt::format ("plug-in chunk of {} random bytes", size), HostStateWith (RandomBytes (size, random)), true });
    }
    const size_t n = component.getSize();
    // Truncations run from empty up to two bytes short. With n = 100, the cuts are 0, 1, 4, 8, 9,
    // 25, 50, 92 and 98 bytes. std::min keeps each copy within the chunk.
    for (const size_t keep : { (size_t) 0, (size_t) 1, (size_t) 4, (size_t) 8, (size_t) 9, n / 4, n / 2, n - 8, n - 2 })
    {
        juce::MemoryBlock cut (component.getData(), std::min (keep, n));
        cases.push_back ({ fmt::format ("plug-in chunk cut to {} of {} bytes", keep, n), HostStateWith (cut), true });
    }
    for (int i = 0; i < 16; ++i)
    {
        auto flipped = component;
        // Positions are drawn with replacement and a new value may equal the old one, so fewer
        // than three bytes may actually change.
        for (int k = 0; k < 3; ++k)
            flipped[random() % n] = (char) (random() & 0xff);
        cases.push_back ({ "plug-in chunk with 3 random bytes", HostStateWith (flipped), false });
    }

    std::string failures;
    for (const auto& c : cases)
    {
        // Setting before first makes each case start from the same state, whatever the previous
        // case left behind.
        plugin.SetState (before);
        plugin.SetState (c.hostState);
        const auto after = plugin.GetState();
        const auto out = RenderNoise (plugin, random);
        if (c.mustBeRefused && after != before)
            failures += "[" + c.what + ": taken] ";
        if (! out.Clean() || ! out.Audible())
            failures += "[" + c.what + ": " + out.Describe() + "] ";
    }
    plugin.SetState (before);
    // After all the cases, the original state must still set and read back unchanged.
    v.Expect (failures.empty() && plugin.GetState() == before, "state.damaged_chunks", failures);
}

// A setter thread switches between states a and b twenty times, 5 ms apart, while a
// ProcessingThread runs. The last set (i = 19) is b, so b is what GetState must return afterwards.
void BackgroundSet (validation_t& v, HostedPlugin& plugin, std::mt19937& random)
{
    const auto a = RandomisedState (plugin, random);
    const auto b = RandomisedState (plugin, random);

    ProcessingThread audio (plugin, ChannelLayout::stereo, kBlock, random());
    audio.Start();
    std::atomic<bool> done { false };
    std::thread setter ([&] {
        for (int i = 0; i < 20; ++i)
        {
            plugin.SetState (i % 2 == 0 ? a : b);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        done = true;
    });
    // The host side takes the message manager lock: the message thread keeps dispatching.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    // The 30 s deadline is far beyond the roughly 100 ms that twenty sets with their sleeps take.
    while (! done.load() && std::chrono::steady_clock::now() < deadline)
        PumpFor (2);
    const bool finished = done.load();
    if (finished)
        setter.join();
    else
        setter.detach(); // a hang: reported below, the process exits with a failure
    const bool moving = audio.WaitForBlocks (64);
    audio.Stop();
    // same is only checked once the setter has finished, since until then the state can still
    // change.
    const bool same = finished && plugin.GetState() == b;
    v.Expect (finished && moving && same && audio.Output().Clean() && audio.LastPeak() > 1e-6, "state.background_set",
              fmt::format ("{}{}{} blocks: {}, last peak {}", finished ? "" : "the setter hung; ",
                           same ? "" : "the last state set is not the state got; ", audio.Blocks(),
                           audio.Output().Describe(), audio.LastPeak()));
}
} // namespace

// The three parts share one instance and one generator in this order, so each starts from whatever
// state the previous part left.
void ValidateState (validation_t& v)
{
    auto plugin = v.Load ("state", ChannelLayout::stereo, kRate, kBlock);
    if (plugin == nullptr)
        return;
    auto random = v.Random (6);
    RoundTrip (v, *plugin, random);
    DamagedChunks (v, *plugin, random);
    BackgroundSet (v, *plugin, random);
}

// Each program is applied in turn and must give clean, audible output. The state saved before the
// programs must read back identically after it is set again.
void ValidatePrograms (validation_t& v)
{
    auto plugin = v.Load ("programs", ChannelLayout::stereo, kRate, kBlock);
    if (plugin == nullptr)
        return;
    auto random = v.Random (7);
    RandomiseParameters (*plugin, random);
    RenderNoise (*plugin, random);
    const auto before = plugin->GetState();
    const int count = plugin->Instance().getNumPrograms();
    std::string failures;
    for (int i = 0; i < count; ++i)
    {
        std::string error;
        if (! plugin->SetProgram (i, error))
        {
            failures += fmt::format ("[program {}: {}] ", i, error);
            continue;
        }
        const auto out = RenderNoise (*plugin, random);
        if (! out.Clean() || ! out.Audible())
            failures += fmt::format ("[program {} \"{}\": {}] ", i, plugin->Instance().getProgramName (i).toStdString(), out.Describe());
    }
    v.Expect (failures.empty(), "programs.applied", failures);
    plugin->SetState (before);
    // A render between setting and reading requires the restored state to survive processing, not
    // just the set call.
    RenderNoise (*plugin, random);
    v.Expect (plugin->GetState() == before, "programs.state_restored", "the state set after the programs is not the state got");
}
} // namespace filigree::host
