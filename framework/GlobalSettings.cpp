#include "framework/GlobalSettings.h"

#include "framework/Folders.h"
#include "framework/ProductInfo.h"
#include "framework/SettingsFile.h"

namespace stillwater
{
namespace
{
int32_t OneOf (int32_t value, std::initializer_list<int32_t> allowed)
{
    for (auto a : allowed)
        if (value == a)
            return value;
    return 0;
}

// Without a data folder the file lies directly in the config base.
juce::PropertiesFile::Options OptionsIn (const juce::File& dataFolder)
{
    juce::PropertiesFile::Options o;
    o.applicationName = kProductId;
    o.filenameSuffix = ".xml";
    o.folderName = dataFolder != juce::File() ? dataFolder.getFullPathName() : ConfigBase().getFullPathName();
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

juce::PropertiesFile::Options MakeOptions (Errors* errors)
{
    Errors scratch;
    return OptionsIn (DataFolder (errors != nullptr ? *errors : scratch));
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
    s.gfx_60fps = read ("gfx_60fps", 1) != 0;
    s.automute = read ("automute", 1) != 0;
    s.update_check = read ("update_check", 1) != 0;
}
} // namespace

void GlobalSettings::FileOptions (juce::ApplicationProperties& properties, Errors* errors)
{
    auto options = MakeOptions (errors);
    // JUCE would replace a file it cannot read with the defaults: the user's
    // values go aside first. One that cannot be moved is not saved over.
    if (SetAsideUnreadable (options.getDefaultFile()) == SetAsideResult::leftInPlace)
        options.doNotSave = true;
    properties.setStorageParameters (options);
}

juce::File GlobalSettings::SettingsFile (Errors* errors)
{
    return MakeOptions (errors).getDefaultFile();
}

juce::File GlobalSettings::PeekSettingsFile()
{
    return OptionsIn (UsableDataFolder()).getDefaultFile();
}

bool GlobalSettings::Peek (const juce::File& file)
{
    const auto judged = ReadSettingsFile (file);
    if (judged.state != SettingsFileState::readable)
        return false;
    // The values as JUCE's properties file takes them from the document (a
    // value held as a child element reads as 0 either way).
    juce::PropertySet values (false);
    for (auto* e : judged.document->getChildWithTagNameIterator ("VALUE"))
        values.setValue (e->getStringAttribute ("name"), e->getStringAttribute ("val"));
    Fill (*this, [&values] (const char* key, int32_t fallback) { return (int32_t) values.getIntValue (key, fallback); });
    return true;
}

int32_t GlobalSettings::GetOrDefault (juce::ApplicationProperties& properties, const std::string& key, int32_t defaultValue)
{
    auto* file = properties.getUserSettings();
    if (file == nullptr)
        return defaultValue;
    const juce::String k (key);
    bool present = false;
    {
        const juce::ScopedLock lock (file->getLock());
        present = file->getAllProperties().containsKey (k);
    }
    if (! present)
    {
        file->setValue (k, (int) defaultValue);
        file->saveIfNeeded();
    }
    return file->getIntValue (k, defaultValue);
}

void GlobalSettings::SetAndSave (juce::ApplicationProperties& properties, const std::string& key, int32_t value)
{
    if (auto* file = properties.getUserSettings())
    {
        file->setValue (juce::String (key), (int) value);
        file->saveIfNeeded();
    }
}

void GlobalSettings::Load (juce::ApplicationProperties& p)
{
    Fill (*this, [&p] (const char* key, int32_t fallback) { return GetOrDefault (p, key, fallback); });
}

void GlobalSettings::Reload()
{
    juce::ApplicationProperties properties;
    FileOptions (properties, errors);
    Load (properties);
}
} // namespace stillwater
