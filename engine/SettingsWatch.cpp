#include "engine/SettingsWatch.h"

namespace filigree
{
namespace
{
constexpr int kPollMs = 1000;
}

SettingsWatch::SettingsWatch (stillwater::GlobalSettings& s) : settings (s)
{
    seen = FileStamp();
    startTimer (kPollMs);
}

SettingsWatch::~SettingsWatch() { stopTimer(); }

SettingsWatch::stamp_t SettingsWatch::FileStamp() const
{
    const std::filesystem::path path (
        stillwater::GlobalSettings::SettingsFile (settings.errors).getFullPathName().toStdString());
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
    const auto t = FileStamp();
    if (t == seen)
        return;
    settings.Reload();
    // A reload may write missing keys back; that write is ours, not news.
    seen = FileStamp();
}

void SettingsWatch::Publish()
{
    settings.Reload();
    seen = FileStamp();
}
} // namespace filigree
