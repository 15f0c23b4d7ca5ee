#pragma once
// The background update check: one per host process, started by the first
// processor, polled without blocking by the editors, released by the last
// processor.
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "framework/Download.h"
#include "framework/RemoteStatus.h"
#include "framework/UpdateDescriptor.h"

namespace stillwater
{
// Returns the descriptor's body, or an empty string when the download failed
// or was cancelled. It ends promptly once `cancel` is cancelled.
using RemoteFetch = std::function<std::string (DownloadCancel& cancel)>;

inline constexpr int kUpdateTimeoutMs = 3000;
inline constexpr size_t kUpdateMaxBytes = 64 * 1024;

// Guards every access to remote_status_future, remote_status_cancel and
// remote_fetch.
extern std::mutex remote_status_mutex;
extern std::shared_future<ParsedRemoteStatus> remote_status_future;
// Ends the download of the check that remote_status_future holds.
extern std::shared_ptr<DownloadCancel> remote_status_cancel;
// What StartRemoteStatusCheck() fetches with: the real download. Test
// programs replace it so that no processor they build reaches the network.
extern RemoteFetch remote_fetch;

// The fixed https address of this build's descriptor.
std::string RemoteDescriptorAddress();
// The real download of that address (3 s, 64 KiB).
std::string DownloadRemoteDescriptor (DownloadCancel& cancel);

// The worker: download and parse against the current time.
ParsedRemoteStatus FetchRemoteStatus();

// Launch the worker on its own thread and keep its future, cancelling and
// releasing what the future held. The caller holds remote_status_mutex.
void StartRemoteStatusCheck();
void StartRemoteStatusCheck (RemoteFetch fetch);

// Code 0 without a check, 1 while it runs, else the result's status. Never
// waits. The caller holds remote_status_mutex.
RemoteStatus PollRemoteStatus();

// For the processor: the constructor of the first instance and the destructor
// of the last one. Each takes remote_status_mutex itself. The release cancels
// a running check and joins its thread, so it returns promptly and leaves no
// thread of ours behind.
void LockAndStartRemoteStatusCheck();
void ReleaseRemoteStatus();
} // namespace stillwater
