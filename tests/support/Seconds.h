#pragma once
// How long a piece of test code takes, by the steady clock.
#include <chrono>
#include <functional>

namespace filigree::test
{
inline double SecondsOf (const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace filigree::test
