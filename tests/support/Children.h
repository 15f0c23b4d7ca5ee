#pragma once
// Forked children in tests: a child that hangs must fail its test, never hold
// the whole run in waitpid.
#include <chrono>
#include <sys/types.h>

namespace filigree::test
{
// Waits for `pid` at most `limit`. On time: true, with its wait status in
// `status`. Otherwise the child is killed and reaped, and false comes back.
bool WaitForChild (pid_t pid, std::chrono::milliseconds limit, int& status);

// Whether the child ended by exiting with 0.
bool ExitedCleanly (int status);
} // namespace filigree::test
