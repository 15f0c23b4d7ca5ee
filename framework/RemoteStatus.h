#pragma once
// The update-check status seen by the editor.
#include <cstdint>
#include <string>

namespace stillwater
{
enum RemoteStatusCode : int32_t
{
    kRemoteNotStarted = 0,
    kRemoteRunning = 1,
    kRemoteFailed = 2,
    kRemoteNothing = 3,
    kRemoteNewVersion = 4,
    kRemoteNews = 5,
};

struct RemoteStatus
{
    RemoteStatusCode code = kRemoteNotStarted;
    std::string text;
};

// The check itself, its mutex and its future: framework/UpdateCheck.h.
} // namespace stillwater
