#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace filigree::test
{
namespace
{
using Clock = std::chrono::steady_clock;

// Reads until the blank line ending the headers, 8192 bytes or 2 s, polling in 50 ms steps so the
// deadline is checked. It returns the first line only, or everything read when no CRLF came.
std::string ReadRequest (int fd)
{
    std::string request;
    const auto until = Clock::now() + std::chrono::seconds (2);
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 8192 && Clock::now() < until)
    {
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, 50) <= 0)
            continue;
        char buffer[1024];
        const auto n = ::recv (fd, buffer, sizeof (buffer), 0);
        if (n <= 0)
            break;
        request.append (buffer, (size_t) n);
    }
    return request.substr (0, request.find ("\r\n"));
}

// Sleeps in 10 ms steps, so a handler returns soon after stop is set but never waits longer than
// `most`.
void WaitForStop (const std::atomic<bool>& stop, std::chrono::milliseconds most)
{
    const auto until = Clock::now() + most;
    while (! stop.load() && Clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
}
} // namespace

LoopbackServer::LoopbackServer (Handler handler, int maxConnections, bool readsRequest)
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    // On any failure no thread is started, so Run never runs.
    if (listener < 0 || ::bind (listener, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (listener, 4) != 0
        || ::getsockname (listener, (sockaddr*) &address, &length) != 0)
        return;
    port = ntohs (address.sin_port);
    thread = std::thread ([this, handler = std::move (handler), maxConnections, readsRequest] {
        Run (handler, maxConnections, readsRequest);
    });
}

LoopbackServer::~LoopbackServer()
{
    // Setting stop first lets Run and a waiting handler end promptly; otherwise the join could
    // wait up to the 15 s or 10 s deadlines.
    stop = true;
    if (thread.joinable())
        thread.join();
    if (listener >= 0)
        ::close (listener);
}

std::string LoopbackServer::Url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

std::string LoopbackServer::HttpsUrl (const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string (port) + path;
}

std::string LoopbackServer::FirstRequestLine() const
{
    // firstRequestLine is written before requestSeen is set, so a true flag means the line is
    // complete; before any connection this gives an empty string.
    return requestSeen.load() ? firstRequestLine : std::string();
}

void LoopbackServer::Run (Handler handler, int maxConnections, bool readsRequest)
{
    const auto until = Clock::now() + std::chrono::seconds (15);
    while (! stop.load() && accepted.load() < maxConnections && Clock::now() < until)
    {
        pollfd p { listener, POLLIN, 0 };
        if (::poll (&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept (listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++accepted;
        // Without reading, the first connection still sets requestSeen, with an empty line.
        const auto line = readsRequest ? ReadRequest (fd) : std::string();
        if (! requestSeen.load())
        {
            firstRequestLine = line;
            requestSeen = true;
        }
        // The handler runs on this thread, so a stalling handler holds up every later accept.
        handler (fd, stop);
        ::close (fd);
    }
}

bool LoopbackServer::SendAll (int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size())
    {
        // MSG_NOSIGNAL turns a write to a closed client into an error return instead of a SIGPIPE,
        // and the loop resends after partial sends.
        const auto n = ::send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += (size_t) n;
    }
    return true;
}

LoopbackServer::Handler LoopbackServer::Respond (const std::string& status, const std::string& body,
                                                 const std::string& extraHeaders)
{
    return [=] (int fd, const std::atomic<bool>&) {
        // extraHeaders goes before the blank line, so each of its headers must end with its own
        // CRLF.
        SendAll (fd, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string (body.size())
                         + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
    };
}

LoopbackServer::Handler LoopbackServer::RespondUntilClose (const std::string& body)
{
    // No length announced: only the client's own cap can stop it.
    return [=] (int fd, const std::atomic<bool>&) {
        SendAll (fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
    };
}

void LoopbackServer::Stall (int, const std::atomic<bool>& stop)
{
    // Sends nothing and keeps the connection open until stop or 10 s.
    WaitForStop (stop, std::chrono::seconds (10));
}

void LoopbackServer::Trickle (int fd, const std::atomic<bool>& stop)
{
    // 400 bytes a second: above curl's low-speed floor, so only a deadline of
    // the client's own ends it.
    if (! SendAll (fd, "HTTP/1.1 200 OK\r\nContent-Length: 60000\r\nConnection: close\r\n\r\n"))
        return;
    // At 20 bytes per 50 ms the announced 60000 bytes would take 150 s, far past this 10 s
    // deadline, so the body never completes.
    const auto until = Clock::now() + std::chrono::seconds (10);
    while (! stop.load() && Clock::now() < until)
    {
        if (! SendAll (fd, std::string (20, 'x')))
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

void LoopbackServer::TrickleHandshake (int fd, const std::atomic<bool>& stop)
{
    // A handshake record of 16 KiB: the client keeps waiting for the rest.
    const unsigned char header[] = { 0x16, 0x03, 0x03, 0x40, 0x00, 0x02 };
    const auto until = Clock::now() + std::chrono::seconds (10);
    for (size_t sent = 0; ! stop.load() && Clock::now() < until; ++sent)
    {
        // After the header bytes only zero bytes follow, one a second, so about ten bytes arrive
        // before the deadline.
        const char byte = sent < sizeof (header) ? (char) header[sent] : '\0';
        if (! SendAll (fd, std::string (1, byte)))
            return;
        WaitForStop (stop, std::chrono::seconds (1));
    }
}
} // namespace filigree::test
