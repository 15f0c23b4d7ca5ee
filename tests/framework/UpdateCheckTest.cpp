#include "engine/FiligreeAudioProcessor.h"
#include "framework/Download.h"
#include "framework/GlobalSettings.h"
#include "framework/UpdateCheck.h"
#include "LoopbackServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <chrono>
#include <future>

using namespace stillwater;

namespace
{
const std::string kNewer = "<u><version id=\"0.9.83\"/></u>";
const std::string kNewerText = "Update available.\nClick to download: v0.9.83";

// A fetch that returns `body` once the test opens the gate (or after 10 s).
struct Gate
{
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();

    RemoteFetch Fetch (std::string body)
    {
        return [f = opened, body] {
            f.wait_for (std::chrono::seconds (10));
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
    lock.unlock();
    done.wait();
    return finished;
}

void WriteUpdateCheckSetting (int value)
{
    juce::ApplicationProperties properties;
    GlobalSettings::FileOptions (properties, nullptr);
    GlobalSettings::SetAndSave (properties, "update_check", value);
}

class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (instance_count.load(), 0);
        ReleaseRemoteStatus();
    }
    void TearDown() override { ReleaseRemoteStatus(); }

    filigree::test::TempHome home;
};
} // namespace

TEST_F (UpdateCheck, DescriptorAddressIsFixedHttps)
{
    const auto address = RemoteDescriptorAddress();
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
        EXPECT_EQ (status.code, kRemoteRunning);
        EXPECT_TRUE (status.text.empty());
    }
    gate.open.set_value();
    const auto status = PollUntilNotRunning (Poll);
    EXPECT_EQ (status.code, kRemoteNewVersion);
    EXPECT_EQ (status.text, kNewerText);

    ReleaseRemoteStatus();
    EXPECT_EQ (Poll().code, kRemoteNotStarted);
}

TEST_F (UpdateCheck, FailedOrThrowingFetchGivesCode2)
{
    Start ([] { return std::string(); });
    EXPECT_EQ (PollUntilNotRunning (Poll).code, kRemoteFailed);
    Start ([]() -> std::string { throw std::runtime_error ("no"); });
    EXPECT_EQ (PollUntilNotRunning (Poll).code, kRemoteFailed);
}

TEST_F (UpdateCheck, ReleaseOfAStalledDownloadIsBoundedByTheTimeOut)
{
    filigree::test::LoopbackServer server (filigree::test::LoopbackServer::Stall, 1);
    const auto url = server.Url ("/updates_filigree.xml");
    Start ([url] { return Download (url, 1000, kUpdateMaxBytes).body; });
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (Poll().code, kRemoteRunning);

    const auto start = std::chrono::steady_clock::now();
    ReleaseRemoteStatus();
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    EXPECT_LT (seconds, 2.1);
    EXPECT_EQ (Poll().code, kRemoteNotStarted);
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
    Start ([] { return std::string(); });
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

    p.settings.update_check = false;
    RemoteStatus seen;
    EXPECT_TRUE (FinishesWithoutTheMutex ([&] { seen = p.GetRemoteStatus(); }));
    EXPECT_EQ (seen.code, kRemoteNothing);
    EXPECT_TRUE (seen.text.empty());

    // Switched back on, the 3 stays even once the check has a result.
    p.settings.update_check = true;
    gate.open.set_value();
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
            EXPECT_TRUE (remote_status_future.valid());
        }
        EXPECT_EQ (PollUntilNotRunning ([&] { return first.GetRemoteStatus(); }).code, kRemoteFailed);

        // A second instance starts nothing: the gated check stays running.
        Gate gate;
        Start (gate.Fetch (kNewer));
        FiligreeAudioProcessor second;
        EXPECT_FALSE (second.firstInstance);
        EXPECT_EQ (second.GetRemoteStatus().code, kRemoteRunning);
        gate.open.set_value();
    }
    EXPECT_EQ (Poll().code, kRemoteNotStarted);
}

TEST_F (UpdateCheck, FirstInstanceWithTheSettingOffStartsNothing)
{
    WriteUpdateCheckSetting (0);
    FiligreeAudioProcessor first;
    EXPECT_TRUE (first.firstInstance);
    EXPECT_FALSE (first.settings.update_check.load());
    EXPECT_EQ (Poll().code, kRemoteNotStarted);
    EXPECT_EQ (first.GetRemoteStatus().code, kRemoteNothing);

    // An instance with the setting on then sees "not started".
    WriteUpdateCheckSetting (1);
    FiligreeAudioProcessor second;
    EXPECT_TRUE (second.settings.update_check.load());
    EXPECT_EQ (second.GetRemoteStatus().code, kRemoteNotStarted);
}
