#pragma once
// One access to the settings file, short-lived like every access: the file's
// folder locked against the other instances and host processes from the look
// to the last write, the file read and judged once (an unreadable one moved
// aside first), and each save writing the whole file at once.
#include <juce_core/juce_core.h>
#include <cstdint>

#include "framework/FolderLock.h"

namespace stillwater
{
class SettingsAccess
{
public:
    SettingsAccess() = default;
    SettingsAccess (const SettingsAccess&) = delete;
    SettingsAccess& operator= (const SettingsAccess&) = delete;

    // Locks the folder of `file` and reads the values of `file`.
    void Open (const juce::File& file);

    bool Contains (const juce::String& key) const;
    // The stored text read as an integer (an optional sign and the leading
    // digits; none reads as 0), or `fallback` when the key is missing.
    int32_t GetInt (const juce::String& key, int32_t fallback) const;
    // Stores `value`; the file needs a save only when the stored text changes.
    void Set (const juce::String& key, int32_t value);
    // Writes the whole file when it needs it and may be written over.
    void SaveIfNeeded();

private:
    juce::File file;
    FolderLock lock;
    juce::StringPairArray values { false };
    bool needsWriting = false;
    bool mayWrite = false;
};

// The values of a record read through the same rules as an access's.
int32_t SettingsInt (const juce::StringPairArray& values, const juce::String& key, int32_t fallback);
} // namespace stillwater
