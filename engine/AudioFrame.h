#pragma once
// One stereo sample frame of the chain, passed and returned by value.

namespace stillwater
{
template <typename T>
struct audioframe_any_t
{
    T left {};
    T right {};
};
} // namespace stillwater
