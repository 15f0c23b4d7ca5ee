#pragma once
// The benchmark's own temporary home: HOME and XDG_* point into it before any
// processor exists, the resource folder holds the built archive and presets,
// and the settings file turns the update check off (nothing leaves loopback).
#include <juce_core/juce_core.h>

namespace filigree::bench
{
// Creates the home and points the environment at it; false when it could not.
bool InstallBenchHome (const juce::File& pak, const juce::File& presets);

// Writes "quality" into the settings file that every instance, in-process or
// hosted, reads at its next preparation.
void WriteQuality (int quality);

// Removes the home (at exit).
void RemoveBenchHome();
} // namespace filigree::bench
