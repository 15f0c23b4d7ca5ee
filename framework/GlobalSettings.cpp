#include "framework/GlobalSettings.h"

#include "framework/Folders.h"
#include "framework/Log.h"
#include "framework/ProductInfo.h"
#include "framework/SafeXml.h"

#include <fmt/format.h>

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

juce::PropertiesFile::Options MakeOptions (Errors* errors)
{
    Errors scratch;
    auto folder = DataFolder (errors != nullptr ? *errors : scratch);
    juce::PropertiesFile::Options o;
    o.applicationName = kProductId;
    o.filenameSuffix = ".xml";
    // Without a data folder the file lies directly in the config base.
    o.folderName = folder != juce::File() ? folder.getFullPathName() : ConfigBase().getFullPathName();
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

// JUCE parses the settings file itself, with no guard: a file it would crash
// on is moved aside (kept for support) and the defaults are written anew.
void SetAsideUnsafeFile (const juce::File& file)
{
    if (! file.existsAsFile() || IsSafeToParse (file.loadFileAsString()))
        return;
    const auto aside = file.getSiblingFile (file.getFileName() + ".rejected");
    aside.deleteFile();
    if (! file.moveFileTo (aside))
        file.deleteFile();
    Log (fmt::format ("Settings file {} not readable, set aside", file.getFullPathName().toStdString()));
}
} // namespace

void GlobalSettings::FileOptions (juce::ApplicationProperties& properties, Errors* errors)
{
    const auto options = MakeOptions (errors);
    SetAsideUnsafeFile (options.getDefaultFile());
    properties.setStorageParameters (options);
}

juce::File GlobalSettings::SettingsFile (Errors* errors)
{
    return MakeOptions (errors).getDefaultFile();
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
    quality = OneOf (GetOrDefault (p, "quality", 0), { 1, 2 });
    scaling = OneOf (GetOrDefault (p, "scaling", 0), { 1, 2, 3 });
    gfx_renderer = OneOf (GetOrDefault (p, "gfx_renderer", 0), { 1, 2 });
    last_version_run = GetOrDefault (p, "last_version_run", 0);
    render_hq = GetOrDefault (p, "render_hq", 0) != 0;
    gfx_reduce = GetOrDefault (p, "gfx_reduce", 0) != 0;
    gfx_60fps = GetOrDefault (p, "gfx_60fps", 1) != 0;
    automute = GetOrDefault (p, "automute", 1) != 0;
    update_check = GetOrDefault (p, "update_check", 1) != 0;
}

void GlobalSettings::Reload()
{
    juce::ApplicationProperties properties;
    FileOptions (properties, errors);
    Load (properties);
}
} // namespace stillwater
