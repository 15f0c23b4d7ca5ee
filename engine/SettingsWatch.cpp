#include "engine/SettingsWatch.h"

namespace filigree
{
namespace
{
constexpr int kPollMs = 1000;
}

SettingsWatch::SettingsWatch (stillwater::GlobalSettings& s) : settings (s)
{
    seen = FileStamp (stillwater::GlobalSettings::PeekSettingsFile());
    startTimer (kPollMs);
}

SettingsWatch::~SettingsWatch() { stopTimer(); }

SettingsWatch::stamp_t SettingsWatch::FileStamp (const juce::File& file)
{
    const std::filesystem::path path (file.getFullPathName().toStdString());
    std::error_code ec;
    stamp_t s;
    s.time = std::filesystem::last_write_time (path, ec);
    if (ec)
        return {};
    s.size = std::filesystem::file_size (path, ec);
    if (ec)
        s.size = 0;
    return s;
}

void SettingsWatch::Check()
{
    const auto file = stillwater::GlobalSettings::PeekSettingsFile();
    const auto now = FileStamp (file);
    if (now == seen)
        return;
    seen = now;
    // A file that is gone or not readable leaves the record as it is: the next
    // preparation or write deals with it.
    settings.Peek (file);
}

void SettingsWatch::Publish()
{
    settings.Reload();
    // A reload may write missing keys back; that write is ours, not news.
    seen = FileStamp (stillwater::GlobalSettings::PeekSettingsFile());
}
} // namespace filigree
