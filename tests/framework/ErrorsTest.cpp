/*
 * Checks the error record. Set logs a line only when the code changes, and Clear logs only after a
 * code was set. Codes from SetOnAudioThread show at once in Get, but their lines wait for
 * WritePending. The fixture routes the ForwardingLogger into a CapturingLogger for each test and
 * removes it afterwards.
 */
#include "framework/Errors.h"
#include "framework/Log.h"

#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ErrorsTest : ::testing::Test
{
    filigree::test::CapturingLogger capture;
    void SetUp() override { stillwater::ForwardingLogger::Instance().Install (&capture); }
    void TearDown() override { stillwater::ForwardingLogger::Instance().Uninstall(); }
};
} // namespace

TEST_F (ErrorsTest, SameCodeLogsOnceAndANewCodeReplacesIt)
{
    stillwater::Errors e;
    e.Set (6);
    e.Set (6);
    EXPECT_EQ (capture.lines.size(), 1);
    EXPECT_EQ (capture.lines[0], "Fatal error 6: Output exceeds +24dBfs");
    // A different code replaces the stored one and logs a second line.
    e.Set (1);
    EXPECT_EQ (e.Get(), 1);
    EXPECT_EQ (capture.lines.size(), 2);
    e.Clear();
    EXPECT_EQ (capture.lines[2], "Clearing errors");
    // After Clear the same code logs again: fatal 6, fatal 1, clearing, fatal 1 make four lines.
    e.Set (1);
    EXPECT_EQ (capture.lines.size(), 4);
}

TEST_F (ErrorsTest, UnknownCodesAndClearingNothing)
{
    stillwater::Errors e;
    e.Clear();
    EXPECT_TRUE (capture.lines.isEmpty());
    e.Set (7);
    EXPECT_EQ (e.Get(), 7);
    EXPECT_EQ (capture.lines[0], "Fatal error 7: unhandled error");
    EXPECT_STREQ (stillwater::ErrorMessage (-1), "unhandled error");
    EXPECT_STREQ (stillwater::ErrorMessage (0), "");
}

// Codes set on the audio thread wait for a thread that may write; their lines
// keep the order of the events, around the lines written at once.
TEST_F (ErrorsTest, AudioThreadCodesAreLoggedLaterInOrder)
{
    stillwater::Errors e;
    e.SetOnAudioThread (6);
    e.SetOnAudioThread (6);
    EXPECT_EQ (e.Get(), 6);
    // Get already shows 6, yet nothing is written until WritePending.
    EXPECT_TRUE (capture.lines.isEmpty());
    e.Clear();
    e.SetOnAudioThread (1);
    e.SetOnAudioThread (6);
    e.Set (5);
    e.SetOnAudioThread (1);
    e.WritePending();
    // The second call adds nothing: the expected string holds each event once, with the repeated 6
    // written a single time.
    e.WritePending();
    EXPECT_EQ (capture.lines.joinIntoString ("|"),
               "Fatal error 6: Output exceeds +24dBfs|Clearing errors|Fatal error 1: Unsupported IO configuration|"
               "Fatal error 6: Output exceeds +24dBfs|Fatal error 5: Contact support - data not writable|"
               "Fatal error 1: Unsupported IO configuration");
    // The last code set, 1 from the audio thread, is the one Get reports.
    EXPECT_EQ (e.Get(), 1);
}
