#pragma once
// Publishes the settings file to the audio thread: the message thread reads
// the file into the settings record (atomics) whenever its modification time
// or size moves, so the audio thread never opens the file. The watch only
// looks: it creates no folder, writes no file, sets no error code and logs
// nothing. Folder problems are reported at construction, at preparation and
// when settings are written.
#include <juce_events/juce_events.h>
#include <cstdint>
#include <filesystem>

#include "framework/GlobalSettings.h"

namespace filigree
{
class SettingsWatch : private juce::Timer
{
public:
    explicit SettingsWatch (stillwater::GlobalSettings& settingsToPublish);
    ~SettingsWatch() override;

    // Reads the file when it changed since the last look. Message thread.
    void Check();

    // Reloads now, through the settings' own reading (which may write missing
    // keys and report the data folder), and takes the file's current stamp as seen.
    void Publish();

private:
    // Modification time (nanoseconds, where JUCE's is whole seconds) and size.
    struct stamp_t
    {
        std::filesystem::file_time_type time {};
        uintmax_t size = 0;
        bool operator== (const stamp_t& o) const { return time == o.time && size == o.size; }
    };

    void timerCallback() override { Check(); }
    static stamp_t FileStamp (const juce::File& file);

    stillwater::GlobalSettings& settings;
    stamp_t seen;
};
} // namespace filigree
