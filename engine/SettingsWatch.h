#pragma once
// Publishes the settings file to the audio thread: the message thread reloads
// the settings record (atomics) whenever the file's modification time moves,
// so the audio thread never opens the file.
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

    // Reloads when the file changed since the last look. Message thread.
    void Check();

    // Reloads now and takes the file's current time as seen (after our own write).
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
    stamp_t FileStamp() const;

    stillwater::GlobalSettings& settings;
    stamp_t seen;
};
} // namespace filigree
