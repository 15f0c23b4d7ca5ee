/*
 * Builds a private temporary directory tree and points HOME and the XDG variables into it, so that
 * settings and resources are read from there and not from the user's own. InstallBenchHome records
 * the root in a file-scope variable that RemoveBenchHome later deletes, and WriteQuality writes
 * through the same settings layer into the redirected configuration.
 */
#include "BenchHome.h"

#include <cstdlib>
#include <stdlib.h>

#include "framework/GlobalSettings.h"

namespace filigree::bench
{
namespace
{
juce::File benchRoot;
} // namespace

bool InstallBenchHome (const juce::File& pak, const juce::File& presets)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("filigree-bench-XXXXXX").getFullPathName().toStdString();
    // mkdtemp fills in the trailing XXXXXX in place, so pattern must be writable and afterwards
    // holds the created directory's path.
    if (::mkdtemp (pattern.data()) == nullptr)
        return false;
    benchRoot = juce::File (juce::String (pattern));
    const auto resources = benchRoot.getChildFile ("data/stillwater/filigree");
    // A failure from here on returns false with benchRoot already set, so RemoveBenchHome still
    // removes the partial tree.
    if (! benchRoot.getChildFile ("home").createDirectory() || ! benchRoot.getChildFile ("config").createDirectory()
        || ! resources.createDirectory())
        return false;
    if (! pak.existsAsFile() || ! pak.copyFileTo (resources.getChildFile ("filigree.pak")))
        return false;
    // The archive is required; the presets file is optional, and a failed copy of it is ignored.
    if (presets.existsAsFile())
        presets.copyFileTo (resources.getChildFile ("filigree.presets"));
    setenv ("HOME", benchRoot.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", benchRoot.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", benchRoot.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_DIRS", benchRoot.getChildFile ("nodata").getFullPathName().toRawUTF8(), 1);
    stillwater::GlobalSettings::SetUpdateCheck (nullptr, 0);
    return true;
}

void WriteQuality (int quality) { stillwater::GlobalSettings::SetQuality (nullptr, quality); }

void RemoveBenchHome()
{
    // A default File means mkdtemp never succeeded, so there is nothing to delete.
    if (benchRoot != juce::File())
        benchRoot.deleteRecursively();
}
} // namespace filigree::bench
