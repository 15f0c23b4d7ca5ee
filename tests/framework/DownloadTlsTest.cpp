// An https server on loopback whose certificate comes from a CA made up for
// the test: the download must refuse it, since only the system's CAs count.
#include "framework/Download.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <chrono>
#include <thread>

namespace
{
// Runs the command with /bin/sh after a cd into the folder, whose path is wrapped in single
// quotes. It gives false when the shell cannot start, when the command is still running after 20
// s, or when it exits with anything but 0.
bool RunInFolder (const juce::String& command, const juce::File& folder)
{
    juce::ChildProcess p;
    if (! p.start (juce::StringArray { "/bin/sh", "-c", "cd '" + folder.getFullPathName() + "' && " + command }))
        return false;
    // A command that hangs is killed, so it never outlives the test.
    if (! p.waitForProcessToFinish (20000))
    {
        p.kill();
        return false;
    }
    return p.getExitCode() == 0;
}

// Takes the first of the two fixed paths that exists as a file. The empty string it gives
// otherwise makes the test skip.
juce::String OpensslPath()
{
    for (auto* candidate : { "/usr/bin/openssl", "/usr/local/bin/openssl" })
        if (juce::File (candidate).existsAsFile())
            return candidate;
    return {};
}
} // namespace

TEST (DownloadTls, ServerWithATestCaIsRefused)
{
    const auto openssl = OpensslPath();
    if (openssl.isEmpty())
        GTEST_SKIP() << "no openssl command";

    const juce::TemporaryFile tempFolder;
    const auto folder = tempFolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const juce::String ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // Makes a one-day CA and a server key whose request names 127.0.0.1. The certificate is then
    // signed with a subjectAltName for that IP, so the host name matches and only the unknown CA
    // stands between the client and the server.
    ASSERT_TRUE (RunInFolder (openssl + " req -x509" + ec + " -keyout ca.key -out ca.pem -days 1 -subj /CN=filigree-test-ca >/dev/null 2>&1", folder));
    ASSERT_TRUE (RunInFolder (openssl + " req" + ec + " -keyout server.key -out server.csr -subj /CN=127.0.0.1 >/dev/null 2>&1", folder));
    ASSERT_TRUE (folder.getChildFile ("san.ext").replaceWithText ("subjectAltName=IP:127.0.0.1\n"));
    ASSERT_TRUE (RunInFolder (openssl + " x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1"
                                " -extfile san.ext -out server.pem >/dev/null 2>&1",
                      folder));

    juce::ChildProcess server;
    // Port 0 lets the system choose a free port, which s_server prints into server.out. exec
    // replaces the shell, so the kill reaches openssl itself, and -naccept 4 ends the server after
    // four connections.
    ASSERT_TRUE (server.start (juce::StringArray {
        "/bin/sh", "-c",
        "cd '" + folder.getFullPathName() + "' && exec " + openssl
            + " s_server -accept 127.0.0.1:0 -cert server.pem -key server.key -www -naccept 4 > server.out 2>&1" }));
    // The destructor kills the server on every way out of the test, including an ASSERT that
    // returns early.
    struct Killer
    {
        juce::ChildProcess& p;
        ~Killer() { p.kill(); }
    } killer { server };

    // Polls server.out every 50 ms for up to 100 rounds, about 5 s. getIntValue reads the digits
    // right after the colon of the ACCEPT line.
    int port = 0;
    for (int i = 0; i < 100 && port == 0; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const auto out = folder.getChildFile ("server.out").loadFileAsString();
        if (out.contains ("ACCEPT 127.0.0.1:"))
            port = out.fromFirstOccurrenceOf ("ACCEPT 127.0.0.1:", false, false).getIntValue();
    }
    ASSERT_GT (port, 0) << "the test server did not start";
    const auto address = "https://127.0.0.1:" + std::to_string (port) + "/updates_filigree.xml";

    // The server itself is fine for a client that trusts the test CA.
    if (juce::File ("/usr/bin/curl").existsAsFile())
    {
        // curl trusts the test CA through --cacert, so a success here shows that the refusal below
        // comes from the certificate chain and not from a broken server.
        EXPECT_TRUE (RunInFolder ("/usr/bin/curl -sS --max-time 5 --cacert ca.pem -o /dev/null " + juce::String (address), folder));
    }

    const auto result = stillwater::Download (address, 3000, 64 * 1024);
    EXPECT_FALSE (result.ok);
    // Status 0: no HTTP answer came through the failed handshake.
    EXPECT_EQ (result.status, 0);
    EXPECT_TRUE (result.body.empty());
}
