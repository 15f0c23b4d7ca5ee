#include "framework/Download.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <chrono>

namespace stillwater
{
namespace
{
using Clock = std::chrono::steady_clock;

struct body_sink_t
{
    CURL* easy = nullptr;
    size_t maxBytes = 0;
    std::string body;
};

// Keeps nothing of an answer other than 200, and never more than the cap:
// answering less than was offered makes curl end the transfer.
size_t Receive (char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<body_sink_t*> (user);
    long status = 0;
    curl_easy_getinfo (sink.easy, CURLINFO_RESPONSE_CODE, &status);
    const size_t n = size * count;
    if (status != 200 || n > sink.maxBytes - sink.body.size())
        return 0;
    sink.body.append (data, n);
    return n;
}

// A name lookup that is still running when a download ends is left to curl's
// resolver thread (quick exit) rather than waited for. That thread runs only
// libcurl's and libc's code, so libcurl stays loaded even if the host unloads
// this library meanwhile.
void KeepLibcurlLoaded()
{
    static std::once_flag once;
    std::call_once (once, [] {
        Dl_info info {};
        if (dladdr (reinterpret_cast<void*> (&curl_multi_poll), &info) != 0 && info.dli_fname != nullptr)
            dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    });
}

struct transfer_t
{
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    bool added = false;
    DownloadCancel* cancel = nullptr;

    transfer_t() = default;
    transfer_t (const transfer_t&) = delete;
    transfer_t& operator= (const transfer_t&) = delete;

    ~transfer_t()
    {
        // No wake-up may reach the multi handle once it is gone.
        if (cancel != nullptr)
            cancel->Detach();
        if (added)
            curl_multi_remove_handle (multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup (easy);
        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }
};

bool SetOptions (CURL* easy, const std::string& address, int timeoutMs, body_sink_t& sink)
{
    const bool set = curl_easy_setopt (easy, CURLOPT_URL, address.c_str()) == CURLE_OK
                     && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
                     && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
                     && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                     && curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) timeoutMs) == CURLE_OK
                     && curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, (long) timeoutMs) == CURLE_OK
                     && curl_easy_setopt (easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) sink.maxBytes) == CURLE_OK
                     && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, Receive) == CURLE_OK
                     && curl_easy_setopt (easy, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075700
    curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L);
#endif
    return set;
}

// Runs the transfer until it ends, the time is up or a cancel comes. Answers
// whether curl finished it without an error.
bool Run (transfer_t& t, Clock::time_point deadline)
{
    for (;;)
    {
        int running = 0;
        if (curl_multi_perform (t.multi, &running) != CURLM_OK)
            return false;
        if (running == 0)
        {
            bool succeeded = false;
            int queued = 0;
            while (const CURLMsg* message = curl_multi_info_read (t.multi, &queued))
                if (message->msg == CURLMSG_DONE && message->easy_handle == t.easy)
                    succeeded = message->data.result == CURLE_OK;
            return succeeded;
        }
        if (t.cancel != nullptr && t.cancel->Cancelled())
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // Returns early for curl's own timers, for the sockets, and for a
        // cancel's wake-up, even one sent before the poll began.
        if (curl_multi_poll (t.multi, nullptr, 0, (int) left, nullptr) != CURLM_OK)
            return false;
    }
}
} // namespace

void DownloadCancel::Cancel()
{
    std::lock_guard<std::mutex> lock (mutex);
    cancelled = true;
    if (attached != nullptr)
        curl_multi_wakeup (static_cast<CURLM*> (attached));
}

bool DownloadCancel::Cancelled() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return cancelled;
}

bool DownloadCancel::Attach (void* transfer)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (cancelled)
        return false;
    attached = transfer;
    return true;
}

void DownloadCancel::Detach()
{
    std::lock_guard<std::mutex> lock (mutex);
    attached = nullptr;
}

download_result_t Download (const std::string& address, int timeoutMs, size_t maxBytes, DownloadCancel* cancel)
{
    download_result_t result;
    // A time-out of 0 would mean none to curl.
    if (address.empty() || timeoutMs <= 0)
        return result;
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    KeepLibcurlLoaded();

    transfer_t t;
    if (t.easy == nullptr || t.multi == nullptr)
        return result;
    body_sink_t sink { t.easy, maxBytes, {} };
    if (! SetOptions (t.easy, address, timeoutMs, sink) || curl_multi_add_handle (t.multi, t.easy) != CURLM_OK)
        return result;
    t.added = true;
    if (cancel != nullptr)
    {
        t.cancel = cancel;
        if (! cancel->Attach (t.multi))
            return result;
    }

    const bool finished = Run (t, deadline);
    long status = 0;
    if (curl_easy_getinfo (t.easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
        result.status = (int) status;
    if (finished && result.status == 200)
    {
        result.ok = true;
        result.body = std::move (sink.body);
    }
    return result;
}
} // namespace stillwater
