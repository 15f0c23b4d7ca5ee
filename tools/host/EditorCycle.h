#pragma once
// Opens and closes the plug-in's editor while another thread processes audio,
// as a host does when the user toggles the plug-in window during playback.
#include "HostedPlugin.h"

namespace filigree::host
{
// Needs a display. Reports editor.* keys; false when an editor could not be
// made or the audio turned non-finite.
bool CycleEditors (HostedPlugin& plugin, int times, int channels);
} // namespace filigree::host
