#include "framework/Folders.h"

#include "framework/Log.h"
#include "framework/ProductInfo.h"

#include <cstdlib>
#include <fmt/format.h>
#include <mutex>
#include <string>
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

// One load looks the data folder up many times (log, settings, every
// preparation, every instance): a problem is logged when it is first met, and
// again only after the folder was found usable in between.
std::mutex problem_mutex;
std::string last_problem;

void ReportProblem (const std::string& line, Errors& errors)
{
    bool isNew = false;
    {
        std::lock_guard<std::mutex> lock (problem_mutex);
        isNew = line != last_problem;
        last_problem = line;
    }
    if (isNew)
        Log (line);
    errors.Set (5);
}

void ProblemsGone()
{
    std::lock_guard<std::mutex> lock (problem_mutex);
    last_problem.clear();
}

// One level of the data folder: create it when missing, else check it.
bool EnsureLevel (const juce::File& level, Errors& errors)
{
    if (! level.exists())
    {
        if (! level.createDirectory().wasOk() || ! level.isDirectory())
        {
            ReportProblem (fmt::format ("Couldn't create missing folder {}", PathOf (level).toStdString()), errors);
            return false;
        }
        return true;
    }
    if (! IsWritableDirectory (level))
    {
        ReportProblem (fmt::format ("Data folder {} not writable ", PathOf (level).toStdString()), errors);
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
        ReportProblem (fmt::format ("Couldn't access special folder {}", PathOf (base).toStdString()), errors);
        return {};
    }
    const auto maker = base.getChildFile (kMakerFolder);
    if (! EnsureLevel (maker, errors))
        return {};
    const auto product = maker.getChildFile (kProductId);
    if (! EnsureLevel (product, errors))
        return {};
    ProblemsGone();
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
