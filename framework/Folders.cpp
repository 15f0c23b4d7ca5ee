#include "framework/Folders.h"

#include "framework/Log.h"
#include "framework/ProductInfo.h"

#include <cstdlib>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stillwater
{
namespace
{
juce::String Env (const char* name)
{
    const char* v = std::getenv (name);
    return v != nullptr ? juce::String::fromUTF8 (v) : juce::String();
}

// Only absolute paths count: a relative XDG entry is ignored, as the XDG rules say.
bool IsUsable (const juce::String& path) { return path.startsWithChar ('/'); }

bool IsReadableDirectory (const juce::File& f)
{
    return f.isDirectory() && ::access (f.getFullPathName().toRawUTF8(), R_OK | X_OK) == 0;
}

bool IsWritableDirectory (const juce::File& f)
{
    return f.isDirectory() && ::access (f.getFullPathName().toRawUTF8(), W_OK | X_OK) == 0;
}

juce::String PathOf (const juce::File& f) { return f.getFullPathName(); }

// Parents as JUCE makes them; the folder itself readable by its owner only.
void CreatePrivateFolder (const juce::File& folder)
{
    if (! folder.getParentDirectory().createDirectory().wasOk())
        return;
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700); // the umask may have taken bits away
}

// One level of the data folder: create it when missing, else check it.
bool EnsureLevel (const juce::File& level, Errors& errors)
{
    if (! level.exists())
    {
        if (! level.createDirectory().wasOk() || ! level.isDirectory())
        {
            Log (fmt::format ("Couldn't create missing folder {}", PathOf (level).toStdString()));
            errors.Set (5);
            return false;
        }
        return true;
    }
    if (! IsWritableDirectory (level))
    {
        Log (fmt::format ("Data folder {} not writable ", PathOf (level).toStdString()));
        errors.Set (5);
        return false;
    }
    return true;
}
} // namespace

juce::File HomeFolder()
{
    const auto home = Env ("HOME");
    if (IsUsable (home))
        return juce::File (home);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::Array<juce::File> ResourceBases()
{
    juce::Array<juce::File> bases;
    const auto dataHome = Env ("XDG_DATA_HOME");
    bases.add (IsUsable (dataHome) ? juce::File (dataHome) : HomeFolder().getChildFile (".local/share"));

    auto dirs = Env ("XDG_DATA_DIRS");
    if (dirs.trim().isEmpty())
        dirs = "/usr/local/share:/usr/share";
    for (const auto& entry : juce::StringArray::fromTokens (dirs, ":", ""))
        if (IsUsable (entry))
            bases.add (juce::File (entry));
    return bases;
}

juce::File ConfigBase()
{
    const auto configHome = Env ("XDG_CONFIG_HOME");
    return IsUsable (configHome) ? juce::File (configHome) : HomeFolder().getChildFile (".config");
}

juce::File ResourceFolder (Errors& errors)
{
    for (const auto& base : ResourceBases())
    {
        const auto folder = base.getChildFile (kMakerFolder).getChildFile (kProductId);
        if (! folder.exists())
            continue;
        if (IsReadableDirectory (folder))
            return folder;
        break; // present but unusable: the first one found is the installed one
    }
    errors.Set (4);
    return {};
}

juce::File DataFolder (Errors& errors)
{
    const auto base = ConfigBase();
    // A fresh account may have no ~/.config; without it the plug-in would be silent.
    if (! base.exists())
        CreatePrivateFolder (base);
    if (! IsWritableDirectory (base))
    {
        Log (fmt::format ("Couldn't access special folder {}", PathOf (base).toStdString()));
        errors.Set (5);
        return {};
    }
    const auto maker = base.getChildFile (kMakerFolder);
    if (! EnsureLevel (maker, errors))
        return {};
    const auto product = maker.getChildFile (kProductId);
    if (! EnsureLevel (product, errors))
        return {};
    return product;
}

juce::File UsableDataFolder()
{
    const auto maker = ConfigBase().getChildFile (kMakerFolder);
    const auto product = maker.getChildFile (kProductId);
    for (const auto& level : { maker.getParentDirectory(), maker, product })
        if (! IsWritableDirectory (level))
            return {};
    return product;
}
} // namespace stillwater
