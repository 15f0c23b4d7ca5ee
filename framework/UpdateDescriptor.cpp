/*
 * Turns the body of a downloaded update descriptor into a ParsedRemoteStatus, and that into the
 * status the user sees. ParseRemoteStatus accepts only UTF-8 text, parses it through
 * ParseXmlSafely, and then takes the first current news item and the highest packed version among
 * the root's children. Without either it returns the all-zero result. MakeRemoteStatus ranks a
 * newer version above news, and news above nothing.
 */
#include "framework/UpdateDescriptor.h"

#include "framework/ProductInfo.h"
#include "framework/SafeXml.h"

#include <cstdlib>
#include <fmt/format.h>

namespace stillwater
{
namespace
{
// Like atoi (blanks, sign, leading digits; anything else 0) but without the
// undefined result of an out-of-range number: strtoll saturates instead.
uint32_t LowByteOfPart (const juce::String& part)
{
    // The mask keeps the low eight bits even of a negative value: "257" gives 1 and "-1" gives
    // 255.
    const long long value = std::strtoll (part.toRawUTF8(), nullptr, 10);
    return (uint32_t) (value & 0xFF);
}

std::string Capped (const juce::String& text, int maxChars)
{
    return text.substring (0, maxChars).toStdString();
}

bool IsCurrent (const juce::XmlElement& news, juce::Time now)
{
    const auto expires = news.getStringAttribute ("expires");
    if (expires.isEmpty())
        return false;
    // An item without an expiry, or with one that reads as the zero Time, is never current; one
    // that expires exactly now still is.
    const auto when = juce::Time::fromISO8601 (expires);
    if (when == juce::Time())
        return false;
    return ! (when < now);
}
} // namespace

uint32_t PackVersionId (const juce::String& id)
{
    juce::StringArray parts;
    parts.addTokens (id, ".", "");
    if (parts.size() != 3)
        return 0;
    // For example, "1.2.3" packs to 0x010203, while "1.2" packs to 0.
    return LowByteOfPart (parts[0]) << 16 | LowByteOfPart (parts[1]) << 8 | LowByteOfPart (parts[2]);
}

ParsedRemoteStatus ParseRemoteStatus (const std::string& body, juce::Time now)
{
    // The text ends at the first NUL; bytes that are not UTF-8 make the whole
    // descriptor unusable rather than being guessed at.
    const std::string text (body.c_str());
    if (text.empty() || ! juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()))
        return {};

    const auto root = ParseXmlSafely (juce::String::fromUTF8 (text.data(), (int) text.size()));
    if (root == nullptr)
        return {};

    ParsedRemoteStatus result;
    bool newsFound = false;
    for (auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("news"))
            continue;
        // Any news element counts as content, even an expired one, so such a descriptor is valid
        // without showing anything.
        result.valid = true;
        if (! newsFound && IsCurrent (*child, now))
        {
            // The first current item wins, even when its text is empty.
            newsFound = true;
            result.newsText = Capped (child->getAllSubText(), kMaxNewsChars);
        }
    }

    for (auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("version"))
            continue;
        result.valid = true;
        const auto id = child->getStringAttribute ("id");
        const auto packed = PackVersionId (id);
        // The comparison is strict and starts from 0, so an id that packs to 0 is never kept, and
        // on a tie the earlier element stays.
        if (packed > result.packedVersion)
        {
            result.packedVersion = packed;
            result.versionId = Capped (id, kMaxVersionIdChars);
        }
    }

    if (! result.valid)
        return {};
    return result;
}

RemoteStatus MakeRemoteStatus (const ParsedRemoteStatus& parsed)
{
    if (! parsed.valid)
        return { kRemoteFailed, {} };
    // Packing leaves the top byte zero, so the cast cannot go negative; only a version above this
    // build's own counts as new.
    if ((int32_t) parsed.packedVersion >= kVersionPacked + 1)
        return { kRemoteNewVersion, fmt::format ("Update available.\nClick to download: v{}", parsed.versionId) };
    if (! parsed.newsText.empty())
        return { kRemoteNews, parsed.newsText };
    return { kRemoteNothing, {} };
}
} // namespace stillwater
