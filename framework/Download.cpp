#include "framework/Download.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace stillwater
{
namespace
{
// Curl's own limits (connect time-out, low-speed abort) do not bound a server
// that trickles bytes: this cancels the stream once the time is up.
class Deadline
{
public:
    Deadline (juce::WebInputStream& streamToCancel, int timeoutMs)
        : stream (streamToCancel),
          watcher ([this, timeoutMs] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! wake.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return done; }))
              {
                  expired = true;
                  stream.cancel();
              }
          })
    {
    }

    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_one();
        watcher.join();
    }

    bool Expired() const { return expired.load(); }

private:
    juce::WebInputStream& stream;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> expired { false };
    std::thread watcher;
};
} // namespace

download_result_t Download (const std::string& address, int timeoutMs, size_t maxBytes)
{
    download_result_t result;
    const juce::URL url (juce::String::fromUTF8 (address.c_str()));
    if (! url.isWellFormed())
        return result;

    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);

    std::vector<char> buffer;
    size_t received = 0;
    bool complete = false;
    {
        Deadline deadline (stream, timeoutMs);
        if (stream.connect (nullptr))
        {
            result.status = stream.getStatusCode();
            const auto announced = stream.getTotalLength();
            if (result.status == 200 && ! (announced > (juce::int64) maxBytes))
            {
                // One byte more than allowed tells an oversize body from a full one.
                buffer.resize (maxBytes + 1);
                while (received < buffer.size())
                {
                    const int n = stream.read (buffer.data() + received, (int) (buffer.size() - received));
                    if (n <= 0)
                        break;
                    received += (size_t) n;
                }
                complete = received <= maxBytes && stream.isExhausted() && ! stream.isError();
            }
        }
        if (deadline.Expired())
            complete = false;
    }

    if (complete)
    {
        result.ok = true;
        result.body.assign (buffer.data(), received);
    }
    return result;
}
} // namespace stillwater
