#pragma once
// The read-only resource folder installed with the plug-in and the per-user
// data folder (log, settings). Nothing is cached: every call looks again.
//
// Linux layout: the resource folder is stillwater/filigree under the first of
// $XDG_DATA_HOME (default ~/.local/share) and the entries of $XDG_DATA_DIRS
// (default /usr/local/share:/usr/share) where it exists; the data folder is
// stillwater/filigree under $XDG_CONFIG_HOME (default ~/.config).
#include <juce_core/juce_core.h>

#include "framework/Errors.h"

namespace stillwater
{
// The user's home folder, from $HOME (JUCE reads the password database instead).
juce::File HomeFolder();
// The base folders searched for the resource folder, in order.
juce::Array<juce::File> ResourceBases();
// The per-user base folder ($XDG_CONFIG_HOME or ~/.config).
juce::File ConfigBase();

// The resource folder, or an empty file (code 4) when missing or unreadable.
juce::File ResourceFolder (Errors& errors);
// The data folder, created level by level when needed, or an empty file (code 5).
juce::File DataFolder (Errors& errors);
// The data folder when every level of it is already a writable folder, else an
// empty file. Only looks: creates nothing, logs nothing, reports nothing.
juce::File UsableDataFolder();
} // namespace stillwater
