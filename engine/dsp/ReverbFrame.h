#pragma once
// The chain's stereo frame. The reverb only needs `left` and `right`; until the
// chain's own header is in the tree a plain record of the same shape stands in.
#if __has_include("engine/AudioFrame.h")
#include "engine/AudioFrame.h"
#else
namespace stillwater
{
template <typename T>
struct audioframe_any_t
{
    T left;
    T right;
};
} // namespace stillwater
#endif

using reverb_frame_t = stillwater::audioframe_any_t<float>;
