/*
 * Reads and writes the plug-in-wide options in the settings file. Fill is the one list of the nine
 * keys and their defaults. Load drives it through a SettingsAccess, writing each missing key's
 * default and saving once at the end. Peek drives it from a parsed copy of the file and writes
 * nothing. The file's place comes from DataFolder, which may create folders, or from
 * UsableDataFolder for Peek, which only looks; Reload opens a fresh access every time.
 */
#include "framework/GlobalSettings.h"

#include "framework/Folders.h"
#include "framework/ProductInfo.h"
#include "framework/SettingsFile.h"

namespace stillwater
{
namespace
{
// Keeps a value only when it is listed, else 0, which is also the field's default: a stored
// quality of 5 reads as 0.
int32_t OneOf (int32_t value, std::initializer_list<int32_t> allowed)
{
    for (auto a : allowed)
        if (value == a)
            return value;
    return 0;
}

// Without a data folder the file lies directly in the config base.
juce::File SettingsFileIn (const juce::File& dataFolder)
{
    // An empty file from the folder lookup means no data folder, so the name falls back to the
    // config base.
    const auto folder = dataFolder != juce::File() ? dataFolder : ConfigBase();
    return folder.getChildFile (juce::String (kProductId) + ".xml");
}

juce::File LocateSettingsFile (Errors* errors)
{
    // Lets a null `errors` pass through DataFolder: its reports land in a local record that is
    // dropped.
    Errors scratch;
    return SettingsFileIn (DataFolder (errors != nullptr ? *errors : scratch));
}

// The nine keys in their order, each read through `read (key, default)` and normalised.
template <typename Read>
void Fill (GlobalSettings& s, Read read)
{
    s.quality = OneOf (read ("quality", 0), { 1, 2 });
    s.scaling = OneOf (read ("scaling", 0), { 1, 2, 3 });
    s.gfx_renderer = OneOf (read ("gfx_renderer", 0), { 1, 2 });
    s.last_version_run = read ("last_version_run", 0);
    s.render_hq = read ("render_hq", 0) != 0;
    s.gfx_reduce = read ("gfx_reduce", 0) != 0;
    // These three default to 1, so a fresh file turns them on.
    s.gfx_60fps = read ("gfx_60fps", 1) != 0;
    s.automute = read ("automute", 1) != 0;
    s.update_check = read ("update_check", 1) != 0;
}
} // namespace

void GlobalSettings::FileOptions (SettingsAccess& access, Errors* errors)
{
    access.Open (LocateSettingsFile (errors));
}

juce::File GlobalSettings::SettingsFile (Errors* errors)
{
    return LocateSettingsFile (errors);
}

juce::File GlobalSettings::PeekSettingsFile()
{
    return SettingsFileIn (UsableDataFolder());
}

bool GlobalSettings::Peek (const juce::File& file)
{
    const auto judged = ReadSettingsFile (file);
    if (judged.state != SettingsFileState::readable)
        return false;
    const auto values = SettingsValuesOf (*judged.document);
    // Only reads `values`, so a key missing from the file takes its default without being written.
    Fill (*this, [&values] (const char* key, int32_t fallback) { return SettingsInt (values, key, fallback); });
    return true;
}

int32_t GlobalSettings::GetOrDefault (SettingsAccess& access, const std::string& key, int32_t defaultValue)
{
    const juce::String k (key);
    // Writing the default for a missing key is what lets Load's single save put every missing key
    // into the file.
    if (! access.Contains (k))
        access.Set (k, defaultValue);
    return access.GetInt (k, defaultValue);
}

void GlobalSettings::SetAndSave (SettingsAccess& access, const std::string& key, int32_t value)
{
    access.Set (juce::String (key), value);
    access.SaveIfNeeded();
}

void GlobalSettings::Load (SettingsAccess& access)
{
    Fill (*this, [&access] (const char* key, int32_t fallback) { return GetOrDefault (access, key, fallback); });
    // One save after all nine keys, rather than one for each key.
    access.SaveIfNeeded();
}

void GlobalSettings::Reload()
{
    SettingsAccess access;
    FileOptions (access, errors);
    Load (access);
}
} // namespace stillwater
