#pragma once
// The plug-in-wide options of the settings file. No cache: every access opens
// the file anew, so a change made by one instance reaches the others at their
// next read. Fields are atomics because the audio thread reads them while the
// message thread reloads them.
#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <string>

#include "framework/Errors.h"
#include "framework/SettingsAccess.h"

namespace stillwater
{
struct GlobalSettings
{
    explicit GlobalSettings (Errors* errorsToUse = nullptr) : errors (errorsToUse) {}

    std::atomic<int32_t> quality { 0 };
    std::atomic<int32_t> scaling { 0 };
    std::atomic<bool> render_hq { false };
    std::atomic<bool> gfx_reduce { false };
    std::atomic<int32_t> last_version_run { 0 };
    std::atomic<int32_t> gfx_renderer { 0 };
    std::atomic<bool> gfx_60fps { true };
    std::atomic<bool> automute { true };
    std::atomic<bool> update_check { true };
    Errors* errors = nullptr;

    // Opens the settings file in the data folder (which it may create, setting
    // code 5 when it cannot) for one access.
    static void FileOptions (SettingsAccess& access, Errors* errors);
    // Fills every field; missing keys get their defaults, written back in one save.
    void Load (SettingsAccess& access);
    // One key; a missing key takes the default, saved by the caller.
    static int32_t GetOrDefault (SettingsAccess& access, const std::string& key, int32_t defaultValue);
    // Stores one key and saves at once when it changed.
    static void SetAndSave (SettingsAccess& access, const std::string& key, int32_t value);
    void Reload();

    // The Settings page's writers: each opens the file, stores one key and
    // saves when the value changed (framework/SettingsSetters.cpp).
    static void SetQuality (Errors* errors, int32_t value);
    static void SetRenderHq (Errors* errors, int32_t value);
    static void SetScaling (Errors* errors, int32_t value);
    static void SetGfxReduce (Errors* errors, int32_t value);
    static void SetGfxRenderer (Errors* errors, int32_t value);
    static void SetAutomute (Errors* errors, int32_t value);
    static void SetUpdateCheck (Errors* errors, int32_t value);

    // The settings file as FileOptions places it (for tests).
    static juce::File SettingsFile (Errors* errors);

    // For the file watch, which only looks: where FileOptions would place the
    // file, found without creating, reporting or logging anything.
    static juce::File PeekSettingsFile();
    // Fills the record from `file` when it can be read completely, read as
    // Load reads it and taking the default for a missing key; writes nothing.
    // False when it was not read.
    bool Peek (const juce::File& file);
};
} // namespace stillwater
