#pragma once
// One bounded GET of a small text from a web server (through JUCE's curl
// backend, so https certificates are checked by curl's defaults).
#include <cstddef>
#include <string>

namespace stillwater
{
struct download_result_t
{
    bool ok = false;  // status 200, whole body read within the limits
    int status = 0;   // the server's status code, 0 when none came
    std::string body; // empty unless ok
};

// The whole download, connection included, is given up after `timeoutMs`
// (plus at most one of curl's wait steps). Redirects are not followed; a
// status other than 200 and a body longer than `maxBytes` are failures.
download_result_t Download (const std::string& address, int timeoutMs, size_t maxBytes);
} // namespace stillwater
