#pragma once
// The reverb passes the chain's stereo frame; the short name keeps signatures readable.
#include "engine/AudioFrame.h"

using reverb_frame_t = stillwater::audioframe_any_t<float>;
