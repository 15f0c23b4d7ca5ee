#pragma once
// A tiny HTTP server on 127.0.0.1 (port chosen by the system) for download
// tests. Each accepted connection has its request read (unless told not to,
// as for a client that speaks TLS) and is then handed to the test's handler.
// Bounded: at most `maxConnections`, and the server stops by itself after 15 s.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace filigree::test
{
class LoopbackServer
{
public:
    // The handler writes the response on `fd`; it must return once `stop` is set.
    using Handler = std::function<void (int fd, const std::atomic<bool>& stop)>;

    explicit LoopbackServer (Handler handler, int maxConnections = 4, bool readsRequest = true);
    ~LoopbackServer();

    int Port() const { return port; }
    std::string Url (const std::string& path) const;
    std::string HttpsUrl (const std::string& path) const;
    int Accepted() const { return accepted.load(); }
    std::string FirstRequestLine() const;

    // Handlers for the usual answers.
    static Handler Respond (const std::string& status, const std::string& body, const std::string& extraHeaders = {});
    static Handler RespondUntilClose (const std::string& body);
    static void Stall (int fd, const std::atomic<bool>& stop);
    static void Trickle (int fd, const std::atomic<bool>& stop);
    // For a TLS client: the start of a long handshake record, a byte a second.
    static void TrickleHandshake (int fd, const std::atomic<bool>& stop);
    static bool SendAll (int fd, const std::string& data);

private:
    void Run (Handler handler, int maxConnections, bool readsRequest);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stop { false };
    std::atomic<int> accepted { 0 };
    std::string firstRequestLine;
    mutable std::atomic<bool> requestSeen { false };
    std::thread thread;
};
} // namespace filigree::test
