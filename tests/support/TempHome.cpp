/*
 * Makes private temporary folders and points HOME and the XDG variables at them. A TempHome does
 * this for its own lifetime, saving the previous values and restoring them later.
 * InstallProcessHome does it once for the whole process from main. Both layouts get a resource
 * folder holding a minimal archive.
 */
#include "support/TempHome.h"

#include <cstdlib>
#include <stdlib.h>

namespace filigree::test
{
juce::File MakeUniqueTempFolder (const char* prefix)
{
    // mkdtemp: test processes run in parallel, and a name that is merely
    // "nonexistent" when asked for can be handed to two of them at once.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + "XXXXXX").getFullPathName().toStdString();
    // mkdtemp replaces the trailing XXXXXX in the string itself, so the returned File names the
    // folder it created.
    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort();
    return juce::File (juce::String (pattern));
}

namespace
{
const char* const kVariables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS" };

juce::File MakeUniqueRoot() { return MakeUniqueTempFolder ("filigree-test-"); }

void PointEnvironmentAt (const juce::File& root)
{
    setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    // Points at a folder that is never created, so this list names nothing outside the root.
    setenv ("XDG_DATA_DIRS", root.getChildFile ("nodata").getFullPathName().toRawUTF8(), 1);
}
} // namespace

TempHome::TempHome (bool withResourceFolder)
    : root (MakeUniqueRoot())
{
    for (auto* name : kVariables)
    {
        const char* value = std::getenv (name);
        wasSet[name] = value != nullptr;
        // These values are saved before PointEnvironmentAt runs, so the destructor restores what
        // was set before this TempHome rather than its own values.
        saved[name] = value != nullptr ? value : "";
    }
    Home().createDirectory();
    ConfigBase().createDirectory();
    DataBase().createDirectory();
    if (withResourceFolder)
    {
        ResourceFolder().createDirectory();
        WriteMinimalPak (ResourceFolder());
    }
    PointEnvironmentAt (root);
}

TempHome::~TempHome()
{
    for (auto* name : kVariables)
    {
        if (wasSet[name])
            setenv (name, saved[name].c_str(), 1);
        else
            unsetenv (name);
    }
    root.deleteRecursively();
}

void TempHome::WriteMinimalPak (const juce::File& resourceFolder)
{
    juce::ZipFile::Builder builder;
    juce::MemoryBlock readme ("filigree", 8);
    builder.addEntry (new juce::MemoryInputStream (readme, true), 0, "readme.txt", juce::Time::getCurrentTime());
    auto pak = resourceFolder.getChildFile ("filigree.pak");
    // A FileOutputStream on an existing file writes at its end, so any leftover archive is removed
    // first.
    pak.deleteFile();
    juce::FileOutputStream out (pak);
    builder.writeToStream (out, nullptr);
}

void TempHome::InstallProcessHome()
{
    static juce::File processRoot = [] {
        auto root = MakeUniqueRoot();
        root.getChildFile ("home").createDirectory();
        root.getChildFile ("config").createDirectory();
        auto resources = root.getChildFile ("data/stillwater/filigree");
        resources.createDirectory();
        WriteMinimalPak (resources);
        PointEnvironmentAt (root);
        return root;
    }();
    // Cleanup is constructed after processRoot, so it is destroyed before it at exit, while the
    // folder it deletes is still known.
    static struct Cleanup
    {
        ~Cleanup() { processRoot.deleteRecursively(); }
    } cleanup;
}
} // namespace filigree::test
