#pragma once
// Editor time: the wall clock in milliseconds, the same in every open editor
// of the process so that blinking and animation stay in step.
#include <cstdint>
#include <sys/time.h>

namespace stillwater
{
inline int64_t WallClockMs() noexcept
{
    timeval tv {};
    gettimeofday (&tv, nullptr);
    return static_cast<int64_t> (tv.tv_sec) * 1000 + static_cast<int64_t> (tv.tv_usec) / 1000;
}
} // namespace stillwater
