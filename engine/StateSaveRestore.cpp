// The host's state chunk: the parameter tree as XML inside JUCE's binary block
// ("VC2!", a little-endian byte count, the UTF-8 text, a zero byte).
#include "engine/FiligreeAudioProcessor.h"

#include "framework/SafeXml.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kMagic = 0x21324356; // "VC2!"

// Strict UTF-8: JUCE's decoder reads past the end of a truncated sequence.
bool IsValidUtf8 (const unsigned char* s, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const unsigned c = s[i];
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        else if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        const uint32_t minimum[] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The XML text of a state block, or an empty string when the block is not one.
juce::String TextOfBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return {};
    const auto count = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (count <= 0)
        return {};
    const auto* text = bytes + 8;
    const auto available = (size_t) std::min (sizeInBytes - 8, count);
    // The text ends at the block's zero byte when the count runs past it.
    const auto* end = static_cast<const unsigned char*> (std::memchr (text, 0, available));
    const auto length = end != nullptr ? (size_t) (end - text) : available;
    if (length == 0 || ! IsValidUtf8 (text, length))
        return {};
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) length);
}

// A value JUCE would read as NaN or infinity becomes the parameter's default,
// so a damaged chunk cannot put a non-finite number into the signal chain.
void ReplaceNonFiniteValues (juce::XmlElement& root, juce::AudioProcessorValueTreeState& tree)
{
    for (auto* child : root.getChildIterator())
    {
        auto* parameter = tree.getParameter (child->getStringAttribute ("id"));
        if (parameter == nullptr || ! child->hasAttribute ("value"))
            continue;
        const auto value = (float) child->getStringAttribute ("value").getDoubleValue();
        if (! std::isfinite (value))
            child->setAttribute ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }
}
} // namespace

void FiligreeAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = GetValueTreeState().copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void FiligreeAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto& tree = GetValueTreeState();
    const auto xml = stillwater::ParseXmlSafely (TextOfBlock (data, sizeInBytes));
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (tree.state.getType().toString()))
        return;
    ReplaceNonFiniteValues (*xml, tree);
    tree.replaceState (juce::ValueTree::fromXml (*xml));
}
