/*
 * Exercises the shared background update check, both through its free functions and through
 * FiligreeAudioProcessor. A fetch is installed in remote_fetch or handed to
 * StartRemoteStatusCheck, polls report Running until the fetch ends, and the outcome becomes a
 * RemoteStatus code and text. Gate holds a fetch open until the test releases it, so running
 * states can be observed. The fixture requires that no processor is alive, releases any leftover
 * check before and after each test, and restores the remote_fetch it found.
 */
#include "engine/FiligreeAudioProcessor.h"
#include "framework/Download.h"
#include "framework/GlobalSettings.h"
#include "framework/UpdateCheck.h"
#include "LoopbackServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

using namespace stillwater;

namespace
{
const std::string kNewer = "<u><version id=\"0.9.83\"/></u>";
const std::string kNewerText = "Update available.\nClick to download: v0.9.83";

// A fetch that returns `body` once the test opens the gate (or after 10 s,
// or once cancelled).
struct Gate
{
    // The test opens it once with set_value; the shared future lets every copy of the fetch wait
    // on that same opening.
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();

    RemoteFetch Fetch (std::string body)
    {
        // The lambda keeps its own copy of the shared future, so the state outlives the Gate, and
        // a promise destroyed unopened also makes the future ready. Waiting 10 ms at a time lets a
        // cancel be seen within about 10 ms, and the body is returned in every case.
        return [f = opened, body] (DownloadCancel& cancel) {
            for (int i = 0; i < 1000 && ! cancel.Cancelled(); ++i)
                if (f.wait_for (std::chrono::milliseconds (10)) == std::future_status::ready)
                    break;
            return body;
        };
    }
};

RemoteStatus Poll()
{
    std::lock_guard<std::mutex> lock (remote_status_mutex);
    return PollRemoteStatus();
}

void Start (RemoteFetch fetch)
{
    std::lock_guard<std::mutex> lock (remote_status_mutex);
    StartRemoteStatusCheck (std::move (fetch));
}

// Polls every 10 ms, at most 500 more times, which is about 5 s. A check still running after that
// is returned as it is, so the caller's expectation fails instead of hanging.
template <typename F>
RemoteStatus PollUntilNotRunning (F poll)
{
    auto status = poll();
    for (int i = 0; i < 500 && status.code == kRemoteRunning; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        status = poll();
    }
    return status;
}

// Runs `f` on another thread while this one holds remote_status_mutex: it
// finishes only if it never takes the mutex.
template <typename F>
bool FinishesWithoutTheMutex (F f)
{
    std::unique_lock<std::mutex> lock (remote_status_mutex);
    auto done = std::async (std::launch::async, f);
    const bool finished = done.wait_for (std::chrono::seconds (2)) == std::future_status::ready;
    // Unlocks before waiting for the task. The future from std::async blocks in its destructor, so
    // a task stuck on the mutex would otherwise never end.
    lock.unlock();
    done.wait();
    return finished;
}

double Seconds (std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - since).count();
}

// Whether thread `tid` of this process has ended. A thread that was just
// joined may still be listed for a moment, as a zombie.
bool ThreadEnded (pid_t tid)
{
    const auto stat = juce::File ("/proc/self/task/" + juce::String (tid) + "/stat");
    for (int i = 0; i < 20; ++i)
    {
        // The state letter follows the last ')', since the thread name in parentheses may itself
        // contain one. An empty read means the entry is gone, and Z or X mean the thread has
        // ended. Twenty tries 5 ms apart give about 100 ms.
        const auto state = stat.loadFileAsString().fromLastOccurrenceOf (")", false, false).trimStart();
        if (state.isEmpty() || state.startsWithChar ('Z') || state.startsWithChar ('X'))
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}

void WriteUpdateCheckSetting (int value)
{
    // Writes update_check to the settings file, so a processor constructed afterwards loads that
    // value.
    stillwater::SettingsAccess access;
    GlobalSettings::FileOptions (access, nullptr);
    GlobalSettings::SetAndSave (access, "update_check", value);
}

class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (instance_count.load(), 0);
        ReleaseRemoteStatus();
    }
    void TearDown() override
    {
        ReleaseRemoteStatus();
        std::lock_guard<std::mutex> lock (remote_status_mutex);
        remote_fetch = testFetch;
    }

    filigree::test::TempHome home;
    // Holds remote_fetch as it was before the test. TearDown puts it back, so a fetch that a test
    // installs does not reach later tests.
    const RemoteFetch testFetch = remote_fetch;
};
} // namespace

TEST_F (UpdateCheck, DescriptorAddressIsFixedHttps)
{
    const auto address = RemoteDescriptorAddress();
    // rfind at position 0 tests for a prefix: the address must begin with the configured base URL
    // and "/updates_". The value after "?v=" must be exactly 40 lowercase hex digits.
    EXPECT_EQ (address.rfind (FILIGREE_CONFIGURED_BASE_URL "/updates_", 0), 0u) << address;
    const std::string path = "/updates_filigree.xml?v=";
    const auto at = address.find (path);
    ASSERT_NE (at, std::string::npos) << address;
    const auto id = address.substr (at + path.size());
    EXPECT_EQ (id.size(), 40u);
    EXPECT_EQ (id.find_first_not_of ("0123456789abcdef"), std::string::npos) << id;
}

TEST_F (UpdateCheck, PollNeverWaits)
{
    EXPECT_EQ (Poll().code, kRemoteNotStarted);

    Gate gate;
    Start (gate.Fetch (kNewer));
    for (int i = 0; i < 3; ++i)
    {
        const auto status = Poll();
        // While the gate is closed, repeated polls return at once with Running and no text.
        EXPECT_EQ (status.code, kRemoteRunning);
        EXPECT_TRUE (status.text.empty());
    }
    gate.open.set_value();
    const auto status = PollUntilNotRunning (Poll);
    EXPECT_EQ (status.code, kRemoteNewVersion);
    EXPECT_EQ (status.text, kNewerText);

    // Releasing drops the finished result, so polling goes back to NotStarted.
    ReleaseRemoteStatus();
    EXPECT_EQ (Poll().code, kRemoteNotStarted);
}

TEST_F (UpdateCheck, FailedOrThrowingFetchGivesCode2)
{
    Start ([] (DownloadCancel&) { return std::string(); });
    EXPECT_EQ (PollUntilNotRunning (Poll).code, kRemoteFailed);
    Start ([] (DownloadCancel&) -> std::string { throw std::runtime_error ("no"); });
    EXPECT_EQ (PollUntilNotRunning (Poll).code, kRemoteFailed);
}

TEST_F (UpdateCheck, LastInstanceGoesAtOnceWhileTheServerStalls)
{
    using filigree::test::LoopbackServer;
    struct StalledCase
    {
        const char* name;
        LoopbackServer::Handler handler;
    };
    const std::vector<StalledCase> cases = {
        { "accepts and never answers", LoopbackServer::Stall },
        { "trickles a byte a second", LoopbackServer::TrickleHandshake },
    };
    for (const auto& c : cases)
    {
        // The real download with the check's limits, pointed at this server.
        LoopbackServer server (c.handler, 1, false);
        // Set from the fetch's own thread, so it is atomic; it stays 0 if the fetch never ran.
        std::atomic<pid_t> worker { 0 };
        {
            std::lock_guard<std::mutex> lock (remote_status_mutex);
            remote_fetch = [url = server.HttpsUrl ("/updates_filigree.xml"), &worker] (DownloadCancel& cancel) {
                worker = (pid_t) ::syscall (SYS_gettid);
                return Download (url, kUpdateTimeoutMs, kUpdateMaxBytes, &cancel).body;
            };
        }

        auto start = std::chrono::steady_clock::now();
        // Held in a unique_ptr so that its destruction can be timed on its own with reset.
        auto processor = std::make_unique<FiligreeAudioProcessor>();
        const double constructing = Seconds (start);
        ASSERT_TRUE (processor->firstInstance) << c.name;
        // Waits up to 2 s, 10 ms at a time, for the check's connection to reach the server.
        for (int i = 0; i < 200 && server.Accepted() == 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        EXPECT_EQ (server.Accepted(), 1) << c.name;
        // Well inside the transfer, and well before its time-out.
        std::this_thread::sleep_for (std::chrono::milliseconds (1200));
        EXPECT_EQ (processor->GetRemoteStatus().code, kRemoteRunning) << c.name;

        start = std::chrono::steady_clock::now();
        processor.reset();
        const double destroying = Seconds (start);
        // Construction must not wait for the connection, and destruction must end the stalled
        // download long before kUpdateTimeoutMs.
        EXPECT_LT (constructing + destroying, 0.5) << c.name << ": " << constructing << " s + " << destroying << " s";
        EXPECT_LT (destroying, 0.2) << c.name;
        // Joined, not left running: the host may unload the library now.
        ASSERT_NE (worker.load(), 0) << c.name;
        EXPECT_TRUE (ThreadEnded (worker.load())) << c.name;
        EXPECT_EQ (Poll().code, kRemoteNotStarted) << c.name;
    }
}

TEST_F (UpdateCheck, ProcessorCachesTheOutcome)
{
    FiligreeAudioProcessor p;
    EXPECT_EQ (p.remoteStatus.code, kRemoteNotStarted);

    Gate gate;
    Start (gate.Fetch (kNewer));
    EXPECT_EQ (p.GetRemoteStatus().code, kRemoteRunning);
    EXPECT_EQ (p.GetRemoteStatus().code, kRemoteRunning);
    gate.open.set_value();
    const auto status = PollUntilNotRunning ([&] { return p.GetRemoteStatus(); });
    EXPECT_EQ (status.code, kRemoteNewVersion);
    EXPECT_EQ (status.text, kNewerText);

    // A final outcome is kept: another result is not looked at, and the mutex
    // is not taken.
    Start ([] (DownloadCancel&) { return std::string(); });
    // Waits for the second check to finish, so that there is a fresh Failed result for the
    // processor to ignore.
    PollUntilNotRunning (Poll);
    RemoteStatus seen;
    EXPECT_TRUE (FinishesWithoutTheMutex ([&] { seen = p.GetRemoteStatus(); }));
    EXPECT_EQ (seen.code, kRemoteNewVersion);
    EXPECT_EQ (seen.text, kNewerText);
}

TEST_F (UpdateCheck, SettingOffAnswers3AtOnceAndKeepsIt)
{
    FiligreeAudioProcessor p;
    Gate gate;
    Start (gate.Fetch (kNewer));
    EXPECT_EQ (p.GetRemoteStatus().code, kRemoteRunning);

    // Cleared while the check is still running. The processor must then answer Nothing (3) without
    // taking the mutex.
    p.settings.update_check = false;
    RemoteStatus seen;
    EXPECT_TRUE (FinishesWithoutTheMutex ([&] { seen = p.GetRemoteStatus(); }));
    EXPECT_EQ (seen.code, kRemoteNothing);
    EXPECT_TRUE (seen.text.empty());

    // Switched back on, the 3 stays even once the check has a result.
    p.settings.update_check = true;
    gate.open.set_value();
    // Polled directly, since the processor no longer passes on the check's progress.
    PollUntilNotRunning (Poll);
    EXPECT_EQ (p.GetRemoteStatus().code, kRemoteNothing);
}

TEST_F (UpdateCheck, FirstInstanceStartsTheCheckAndTheLastReleasesIt)
{
    {
        // Test programs fetch nothing (see the test main): the check fails.
        FiligreeAudioProcessor first;
        {
            std::lock_guard<std::mutex> lock (remote_status_mutex);
            // A valid future shows that constructing the first instance started a check.
            EXPECT_TRUE (remote_status_future.valid());
        }
        EXPECT_EQ (PollUntilNotRunning ([&] { return first.GetRemoteStatus(); }).code, kRemoteFailed);

        // A second instance starts nothing: the gated check stays running.
        Gate gate;
        Start (gate.Fetch (kNewer));
        FiligreeAudioProcessor second;
        EXPECT_FALSE (second.firstInstance);
        EXPECT_EQ (second.GetRemoteStatus().code, kRemoteRunning);
        // Opened so the gated fetch can return before the instances are destroyed.
        gate.open.set_value();
    }
    EXPECT_EQ (Poll().code, kRemoteNotStarted);
}

TEST_F (UpdateCheck, FirstInstanceWithTheSettingOffStartsNothing)
{
    // Written before construction, so the first instance loads update_check as off and starts no
    // check.
    WriteUpdateCheckSetting (0);
    FiligreeAudioProcessor first;
    EXPECT_TRUE (first.firstInstance);
    EXPECT_FALSE (first.settings.update_check.load());
    EXPECT_EQ (Poll().code, kRemoteNotStarted);
    EXPECT_EQ (first.GetRemoteStatus().code, kRemoteNothing);

    // An instance with the setting on then sees "not started".
    WriteUpdateCheckSetting (1);
    // Built while first is still alive, so it is not the first instance and starts nothing. With
    // the setting on, it passes on the untouched NotStarted.
    FiligreeAudioProcessor second;
    EXPECT_TRUE (second.settings.update_check.load());
    EXPECT_EQ (second.GetRemoteStatus().code, kRemoteNotStarted);
}
