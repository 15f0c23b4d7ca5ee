#pragma once
// The update descriptor served by the maker's download server: its parser (a
// pure function of the body and the current time) and the status it leads to.
#include <juce_core/juce_core.h>
#include <cstdint>
#include <string>

#include "framework/RemoteStatus.h"

namespace stillwater
{
// All-zero (false, 0, empty, empty) stands for a failed download or parse.
struct ParsedRemoteStatus
{
    bool valid = false;
    uint32_t packedVersion = 0;
    std::string versionId;
    std::string newsText;
};

// The descriptor comes from outside and is shown in the status line: longer
// texts are cut (in characters, never inside a UTF-8 sequence).
inline constexpr int kMaxNewsChars = 500;
inline constexpr int kMaxVersionIdChars = 32;

// a.b.c packs to (a & 255) << 16 | (b & 255) << 8 | (c & 255); any other
// number of parts packs to 0.
uint32_t PackVersionId (const juce::String& id);

ParsedRemoteStatus ParseRemoteStatus (const std::string& body, juce::Time now);

RemoteStatus MakeRemoteStatus (const ParsedRemoteStatus& parsed);
} // namespace stillwater
