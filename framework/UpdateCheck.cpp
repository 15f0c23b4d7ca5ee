#include "framework/UpdateCheck.h"

#include "framework/Download.h"
#include "framework/ProductInfo.h"

#include <chrono>
#include <fmt/format.h>
#include <string_view>

#ifndef FILIGREE_UPDATE_BASE_URL
#error "FILIGREE_UPDATE_BASE_URL must be set by the build"
#endif

namespace stillwater
{
namespace
{
constexpr std::string_view kUpdateBaseUrl = FILIGREE_UPDATE_BASE_URL;
static_assert (kUpdateBaseUrl.substr (0, 8) == "https://", "the update server must be reached over https");

ParsedRemoteStatus RunWorker (const RemoteFetch& fetch, DownloadCancel& cancel) noexcept
{
    // An exception would sit in the future and be thrown at the editor's poll.
    try
    {
        return ParseRemoteStatus (fetch ? fetch (cancel) : std::string(), juce::Time::getCurrentTime());
    }
    catch (...)
    {
        return {};
    }
}
} // namespace

std::mutex remote_status_mutex;
std::shared_future<ParsedRemoteStatus> remote_status_future;
std::shared_ptr<DownloadCancel> remote_status_cancel;
RemoteFetch remote_fetch = DownloadRemoteDescriptor;

std::string RemoteDescriptorAddress()
{
    return fmt::format ("{}/updates_{}.xml?v={}", kUpdateBaseUrl, kProductId, kBuildId);
}

std::string DownloadRemoteDescriptor (DownloadCancel& cancel)
{
    auto result = Download (RemoteDescriptorAddress(), kUpdateTimeoutMs, kUpdateMaxBytes, &cancel);
    return result.ok ? std::move (result.body) : std::string();
}

ParsedRemoteStatus FetchRemoteStatus()
{
    DownloadCancel never;
    return RunWorker (DownloadRemoteDescriptor, never);
}

void StartRemoteStatusCheck()
{
    StartRemoteStatusCheck (remote_fetch);
}

void StartRemoteStatusCheck (RemoteFetch fetch)
{
    // In the plug-in the future is empty here (the last instance released
    // it); a check left by a test is cancelled, so replacing it waits little.
    if (remote_status_cancel)
        remote_status_cancel->Cancel();
    auto cancel = std::make_shared<DownloadCancel>();
    try
    {
        remote_status_future = std::async (std::launch::async, [fetch = std::move (fetch), cancel] { return RunWorker (fetch, *cancel); }).share();
        remote_status_cancel = std::move (cancel);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the check simply does not run (code 0).
        remote_status_future = {};
        remote_status_cancel.reset();
    }
}

RemoteStatus PollRemoteStatus()
{
    if (! remote_status_future.valid())
        return { kRemoteNotStarted, {} };
    if (remote_status_future.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        return { kRemoteRunning, {} };
    return MakeRemoteStatus (remote_status_future.get());
}

void LockAndStartRemoteStatusCheck()
{
    std::lock_guard<std::mutex> lock (remote_status_mutex);
    StartRemoteStatusCheck();
}

void ReleaseRemoteStatus()
{
    std::shared_future<ParsedRemoteStatus> released;
    std::shared_ptr<DownloadCancel> cancel;
    {
        std::lock_guard<std::mutex> lock (remote_status_mutex);
        released = std::move (remote_status_future);
        remote_status_future = {};
        cancel = std::move (remote_status_cancel);
    }
    // Outside the lock, so that an editor's poll or a new first instance never
    // queues behind the release. Cancelled, the worker ends at once; its
    // result is dropped unread, so a release logs nothing and reports nothing.
    // Dropping the last reference then joins its thread: the host may unload
    // the library as soon as the last instance is gone.
    if (cancel)
        cancel->Cancel();
    if (released.valid())
        released.wait();
}
} // namespace stillwater
