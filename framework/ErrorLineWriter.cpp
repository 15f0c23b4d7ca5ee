#include "framework/ErrorLineWriter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

namespace stillwater
{
namespace
{
class Writer
{
public:
    // Never destroyed: a host that quits with instances alive must not join
    // (or destroy a joinable) thread during static destruction.
    static Writer& Instance()
    {
        static Writer* const writer = new Writer();
        return *writer;
    }

    void Watch (Errors& errors)
    {
        const std::lock_guard<std::mutex> starting (lifecycle);
        {
            const std::lock_guard<std::mutex> lock (mutex);
            watched.push_back (&errors);
        }
        if (Running())
            return;
        // A thread started before a fork is not in the child: only its object was copied.
        (void) thread.release();
        stopping = false;
        try
        {
            thread = std::make_unique<std::thread> ([this] { Run(); });
            owner = ::getpid();
        }
        catch (...)
        {
            // Without the thread the lines still come, with the next Set or
            // Clear or when the instance goes.
        }
    }

    void Unwatch (Errors& errors)
    {
        const std::lock_guard<std::mutex> ending (lifecycle);
        bool last = false;
        {
            // Waits while the thread writes this instance's lines.
            const std::lock_guard<std::mutex> lock (mutex);
            watched.erase (std::remove (watched.begin(), watched.end(), &errors), watched.end());
            last = watched.empty();
            if (last)
                stopping = true;
        }
        if (! last || ! Running())
            return;
        wake.notify_all();
        thread->join();
        thread.reset();
    }

private:
    Writer() = default;

    bool Running() const { return thread != nullptr && owner == ::getpid(); }

    void Run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! stopping)
        {
            for (auto* errors : watched)
                errors->WritePending();
            wake.wait_for (lock, std::chrono::milliseconds (ErrorLineWriter::kPeriodMs), [this] { return stopping; });
        }
    }

    std::mutex lifecycle; // orders starting and stopping the thread
    std::mutex mutex;     // guards `watched` and `stopping`
    std::condition_variable wake;
    std::vector<Errors*> watched;
    bool stopping = false;
    std::unique_ptr<std::thread> thread;
    pid_t owner = 0; // the process that started `thread`
};
} // namespace

ErrorLineWriter::ErrorLineWriter (Errors& errorsToWatch) : errors (errorsToWatch)
{
    Writer::Instance().Watch (errors);
}

void ErrorLineWriter::Stop()
{
    if (! std::exchange (watching, false))
        return;
    Writer::Instance().Unwatch (errors);
    errors.WritePending();
}
} // namespace stillwater
