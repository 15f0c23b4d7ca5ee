#pragma once
// Temporary HOME and XDG folders for tests: nothing a test does may reach the
// real user's folders. A process-wide home is installed by main; a test that
// needs its own layout makes a TempHome, which restores the previous
// environment when it goes.
#include <juce_core/juce_core.h>
#include <map>
#include <string>

namespace filigree::test
{
// A fresh, empty folder under the temp directory that no other process can be
// handed (mkdtemp), for tests that run in parallel processes.
juce::File MakeUniqueTempFolder (const char* prefix);

class TempHome
{
public:
    // Makes a fresh home with the resource folder (holding `pakAndPresets`
    // unless told otherwise) and an empty config base.
    explicit TempHome (bool withResourceFolder = true);
    ~TempHome();

    juce::File Root() const { return root; }
    juce::File Home() const { return root.getChildFile ("home"); }
    juce::File ConfigBase() const { return root.getChildFile ("config"); }
    juce::File DataBase() const { return root.getChildFile ("data"); }
    juce::File ResourceFolder() const { return DataBase().getChildFile ("stillwater/filigree"); }
    juce::File DataFolder() const { return ConfigBase().getChildFile ("stillwater/filigree"); }

    // Puts a minimal valid archive (one entry, no images) into the resource folder.
    static void WriteMinimalPak (const juce::File& resourceFolder);

    // Sets HOME and XDG_* for the whole process to a temporary home that lives
    // until exit, with a resource folder holding a minimal archive.
    static void InstallProcessHome();

private:
    juce::File root;
    std::map<std::string, std::string> saved;
    std::map<std::string, bool> wasSet;
};
} // namespace filigree::test
