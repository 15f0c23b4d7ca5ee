#pragma once
// The update-check status seen by the editor.
#include <cstdint>
#include <mutex>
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

// Guards the one update check of the process; never held with instance_mutex.
extern std::mutex remote_status_mutex;

// Starts the process's update check in the background. Caller holds remote_status_mutex.
void StartRemoteStatusCheck();
// Lets go of the check, waiting for one still running. Caller holds remote_status_mutex.
void ReleaseRemoteStatusCheck();
} // namespace stillwater
