#include "framework/Download.h"
#include "LoopbackServer.h"
#include "support/Seconds.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <chrono>
#include <future>
#include <thread>

using filigree::test::LoopbackServer;
using filigree::test::SecondsOf;
using stillwater::Download;
using stillwater::DownloadCancel;

namespace
{
constexpr size_t kCap = 64 * 1024;

struct AnswerCase
{
    const char* name;
    LoopbackServer::Handler handler;
    bool ok;
    int status;
    std::string body;
};

bool WaitForConnection (const LoopbackServer& server)
{
    for (int i = 0; i < 200 && server.Accepted() == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    return server.Accepted() > 0;
}

// A download with the update check's limits on another thread, cancelled
// `after` it started: the seconds from the cancel to its end.
double SecondsToEndAfterCancel (const std::string& url, std::chrono::microseconds after,
                                stillwater::download_result_t& result, const LoopbackServer* waitForConnection = nullptr)
{
    DownloadCancel cancel;
    auto running = std::async (std::launch::async, [&] { return Download (url, 3000, kCap, &cancel); });
    if (waitForConnection != nullptr)
    {
        EXPECT_TRUE (WaitForConnection (*waitForConnection));
    }
    std::this_thread::sleep_for (after);
    return SecondsOf ([&] {
        cancel.Cancel();
        result = running.get();
    });
}
} // namespace

TEST (Download, AnswersOfALoopbackServer)
{
    const std::string full (kCap, 'a');
    const std::vector<AnswerCase> cases = {
        { "200 with a body", LoopbackServer::Respond ("200 OK", "<u><version id=\"1.0.0\"/></u>"), true, 200,
          "<u><version id=\"1.0.0\"/></u>" },
        { "404 page is not a body", LoopbackServer::Respond ("404 Not Found", "<html>gone</html>"), false, 404, "" },
        { "500", LoopbackServer::Respond ("500 Internal Server Error", "oops"), false, 500, "" },
        { "body exactly at the cap", LoopbackServer::Respond ("200 OK", full), true, 200, full },
        { "announced length above the cap", LoopbackServer::Respond ("200 OK", full + "b"), false, 200, "" },
        { "unannounced body above the cap", LoopbackServer::RespondUntilClose (std::string (4 * kCap, 'c')), false, 200, "" },
        { "unannounced body within the cap", LoopbackServer::RespondUntilClose ("small"), true, 200, "small" },
        { "length announced but cut short",
          [] (int fd, const std::atomic<bool>&) {
              LoopbackServer::SendAll (fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n<u>");
          },
          false, 200, "" },
    };
    for (const auto& c : cases)
    {
        LoopbackServer server (c.handler, 1);
        const auto result = Download (server.Url ("/updates_filigree.xml?v=1"), 3000, kCap);
        EXPECT_EQ (result.ok, c.ok) << c.name;
        EXPECT_EQ (result.status, c.status) << c.name;
        EXPECT_EQ (result.body, c.body) << c.name;
        EXPECT_EQ (server.FirstRequestLine(), "GET /updates_filigree.xml?v=1 HTTP/1.1") << c.name;
    }
}

TEST (Download, RedirectIsNotFollowed)
{
    // The redirect points back at the same server, which would answer 200 on a
    // second connection: only one may come.
    std::unique_ptr<LoopbackServer> server;
    int port = 0;
    server = std::make_unique<LoopbackServer> (
        [&port] (int fd, const std::atomic<bool>& stop) {
            LoopbackServer::Respond ("302 Found", "", "Location: http://127.0.0.1:" + std::to_string (port) + "/other\r\n") (fd, stop);
        },
        2);
    port = server->Port();
    const auto result = Download (server->Url ("/updates_filigree.xml"), 3000, kCap);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.status, 302);
    EXPECT_TRUE (result.body.empty());
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_EQ (server->Accepted(), 1);
}

TEST (Download, SlowServersAreGivenUpWithinTheTimeOut)
{
    struct SlowCase
    {
        const char* name;
        LoopbackServer::Handler handler;
    };
    const std::vector<SlowCase> cases = {
        { "accepts and never answers", LoopbackServer::Stall },
        { "sends headers, then stalls",
          [] (int fd, const std::atomic<bool>& stop) {
              LoopbackServer::SendAll (fd, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n<u>");
              LoopbackServer::Stall (fd, stop);
          } },
        { "trickles a body faster than curl's low-speed floor", LoopbackServer::Trickle },
        { "trickles endless headers",
          [] (int fd, const std::atomic<bool>& stop) {
              LoopbackServer::SendAll (fd, "HTTP/1.1 200 OK\r\n");
              for (int i = 0; i < 400 && ! stop.load(); ++i)
              {
                  if (! LoopbackServer::SendAll (fd, "X-Pad-" + std::to_string (i) + ": xxxxxxxxxxxxxx\r\n"))
                      return;
                  std::this_thread::sleep_for (std::chrono::milliseconds (50));
              }
          } },
    };
    constexpr int timeoutMs = 1000;
    for (const auto& c : cases)
    {
        LoopbackServer server (c.handler, 1);
        stillwater::download_result_t result;
        const double seconds = SecondsOf ([&] { result = Download (server.Url ("/slow"), timeoutMs, kCap); });
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_TRUE (result.body.empty()) << c.name;
        // The time-out plus at most one of curl's wait steps.
        EXPECT_LT (seconds, timeoutMs / 1000.0 + 1.1) << c.name;
    }
}

TEST (Download, NothingListeningFailsAtOnce)
{
    int port = 0;
    {
        LoopbackServer closed (LoopbackServer::Stall, 0);
        port = closed.Port();
    }
    stillwater::download_result_t result;
    const double seconds = SecondsOf ([&] { result = Download ("http://127.0.0.1:" + std::to_string (port) + "/", 3000, kCap); });
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.status, 0);
    EXPECT_LT (seconds, 1.5);
}

TEST (Download, EmptyAddressOrNoTimeFails)
{
    EXPECT_FALSE (Download ("", 1000, kCap).ok);
    // To curl a time-out of 0 would mean none at all.
    LoopbackServer server (LoopbackServer::Stall, 1);
    stillwater::download_result_t result;
    EXPECT_LT (SecondsOf ([&] { result = Download (server.Url ("/"), 0, kCap); }), 0.5);
    EXPECT_FALSE (result.ok);
}

TEST (Download, CancelEndsAStalledTransferAtOnce)
{
    struct StalledCase
    {
        const char* name;
        LoopbackServer::Handler handler;
        bool https; // a TLS client sends no request the server could read
    };
    const std::vector<StalledCase> cases = {
        { "https, accepts and never answers", LoopbackServer::Stall, true },
        { "https, trickles a handshake a byte a second", LoopbackServer::TrickleHandshake, true },
        { "http, trickles a body", LoopbackServer::Trickle, false },
    };
    for (const auto& c : cases)
    {
        LoopbackServer server (c.handler, 1, ! c.https);
        const auto url = c.https ? server.HttpsUrl ("/updates_filigree.xml") : server.Url ("/updates_filigree.xml");
        stillwater::download_result_t result;
        // Well inside the transfer: connected, and waiting in curl's poll.
        const double seconds = SecondsToEndAfterCancel (url, std::chrono::milliseconds (300), result, &server);
        EXPECT_LT (seconds, 0.2) << c.name;
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_TRUE (result.body.empty()) << c.name;
    }
}

TEST (Download, CancelBeforeTheStartConnectsNowhere)
{
    LoopbackServer server (LoopbackServer::Stall, 1, false);
    DownloadCancel cancel;
    cancel.Cancel();
    stillwater::download_result_t result;
    EXPECT_LT (SecondsOf ([&] { result = Download (server.HttpsUrl ("/"), 3000, kCap, &cancel); }), 0.2);
    EXPECT_FALSE (result.ok);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (server.Accepted(), 0);
}

TEST (Download, CancelAtAnyMomentOfTheStartIsNeverLost)
{
    // From before the transfer is attached to well into its first wait, over
    // a server that accepts and never answers. Plain http waits in curl's
    // poll within microseconds: a cancel that lands there, or between the
    // check and the poll, ends it only through the wake-up; curl's own next
    // timer would come about 200 ms after the start. The TLS set-up runs in
    // curl's steps (up to about 150 ms here, longer on a busy machine, since
    // they compute) and is only checked after them; lost, it would run to the
    // 3-s time-out.
    struct start_t
    {
        const char* name;
        bool https;
        double mostSeconds;
    };
    const start_t starts[] = { { "http", false, 0.1 }, { "https", true, 1.0 } };
    const std::vector<int> delaysUs = { 0, 10, 50, 200, 1000, 5000, 20000, 50000 };
    for (const auto& start : starts)
        for (int round = 0; round < 3; ++round)
            for (const int delay : delaysUs)
            {
                LoopbackServer server (LoopbackServer::Stall, 1, ! start.https);
                const auto url = start.https ? server.HttpsUrl ("/updates_filigree.xml") : server.Url ("/updates_filigree.xml");
                stillwater::download_result_t result;
                const double seconds = SecondsToEndAfterCancel (url, std::chrono::microseconds (delay), result);
                EXPECT_LT (seconds, start.mostSeconds) << start.name << ", cancelled after " << delay << " us";
                EXPECT_FALSE (result.ok);
            }
}
