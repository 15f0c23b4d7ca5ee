#pragma once
// One bounded GET of a small text from a web server (through libcurl, so https
// certificates are checked by curl's defaults). Another thread can end it at
// once through a DownloadCancel.
#include <cstddef>
#include <mutex>
#include <string>

namespace stillwater
{
struct download_result_t
{
    bool ok = false;  // status 200, whole body read within the limits
    int status = 0;   // the server's status code, 0 when none came
    std::string body; // empty unless ok
};

// Ends one download from any thread, before, during or after it runs. A
// cancelled download returns promptly and fails.
class DownloadCancel
{
public:
    DownloadCancel() = default;
    DownloadCancel (const DownloadCancel&) = delete;
    DownloadCancel& operator= (const DownloadCancel&) = delete;

    void Cancel();
    bool Cancelled() const;

    // For Download itself: the transfer that Cancel() wakes. Attach answers
    // false when the cancel came first; Detach comes before the handle goes.
    bool Attach (void* transfer);
    void Detach();

private:
    mutable std::mutex mutex;
    bool cancelled = false;
    void* attached = nullptr; // curl's multi handle
};

// The whole download, name lookup and connection included, is given up after
// `timeoutMs`. Redirects are not followed; a status other than 200 and a body
// longer than `maxBytes` are failures.
download_result_t Download (const std::string& address, int timeoutMs, size_t maxBytes, DownloadCancel* cancel = nullptr);
} // namespace stillwater
