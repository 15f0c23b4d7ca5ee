#pragma once
// Children forked to race one another: each waits at a pipe that the parent
// closes once all of them are forked, so they start at the same moment, and
// each runs on a CPU of its own while there are enough.
#include <chrono>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace filigree::test
{
// Forks `count` children that run `body (index)` once released and then exit
// with 0 (a body may exit otherwise itself). Fewer pids than asked for come
// back when a fork failed; those forked are released all the same.
std::vector<pid_t> ForkTogether (int count, const std::function<void (int index)>& body);

// Waits for every child, all within `limit` (a hung one is killed). True when
// each of them exited cleanly in time.
bool AllExitCleanly (const std::vector<pid_t>& children, std::chrono::milliseconds limit);
} // namespace filigree::test
