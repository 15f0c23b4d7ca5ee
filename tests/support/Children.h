#pragma once
// Forked children in tests: a child that hangs must fail its test, never hold
// the whole run in waitpid.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace filigree::test
{
// Waits for `pid` at most `limit`. On time: true, with its wait status in
// `status`. Otherwise the child is killed and reaped, and false comes back.
bool WaitForChild (pid_t pid, std::chrono::milliseconds limit, int& status);

// Whether the child ended by exiting with 0.
bool ExitedCleanly (int status);

// Runs `body` in a forked child that may take `limit` and `memoryBudget` more
// address space than this process has: what `body` returned, or nothing when
// the child hung, threw, crashed or ran out of memory. A fault that reads
// without end then fails its test instead of the machine.
std::optional<std::string> ResultInChild (const std::function<std::string()>& body,
                                          std::chrono::milliseconds limit,
                                          uint64_t memoryBudget = 2ull << 30);
} // namespace filigree::test
