#include "framework/Processor.h"
#include "framework/UpdateCheck.h"

namespace stillwater
{
RemoteStatus Processor::GetRemoteStatus()
{
    if (! settings.update_check.load())
    {
        remoteStatus = { kRemoteNothing, {} };
        return remoteStatus;
    }
    // Final outcomes are kept: no lock, no poll.
    if (remoteStatus.code >= kRemoteFailed)
        return remoteStatus;

    std::lock_guard<std::mutex> lock (remote_status_mutex);
    remoteStatus = PollRemoteStatus();
    return remoteStatus;
}
} // namespace stillwater
