#pragma once
// Proof that code touches no file and never sleeps: it runs on a thread of
// its own where opening, locking, writing and sleeping are trapped by the
// kernel (seccomp) and fail instead of running (a sanitizer runtime's own
// calls excepted). Only that thread is filtered, and the filter goes with it.
#include <functional>

namespace filigree::test
{
struct trapped_t
{
    int calls = 0;         // trapped system calls
    long firstNumber = -1; // the first one's number, for the test output
    bool armed = false;    // false when the filter could not be installed
};

trapped_t FileCallsDuring (const std::function<void()>& body);
} // namespace filigree::test
