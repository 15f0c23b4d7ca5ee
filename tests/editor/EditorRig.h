#pragma once
// A processor and its editor in a temporary home whose resource folder holds a
// chosen image archive, with the display that decides the UI scale injected.
#include "editor/Editor.h"
#include "editor/UiScale.h"
#include "engine/FiligreeAudioProcessor.h"
#include "framework/GlobalSettings.h"
#include "framework/ProductInfo.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <memory>

namespace filigree::test
{
inline juce::File TestPak() { return juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/test/filigree.pak"); }
inline juce::File RealPak() { return juce::File (FILIGREE_BINARY_DIR).getChildFile ("resources/filigree.pak"); }
inline juce::File TestOutputFolder()
{
    auto folder = juce::File (FILIGREE_BINARY_DIR).getChildFile ("test-output");
    folder.createDirectory();
    return folder;
}

inline void StoreSetting (const std::string& key, int value)
{
    stillwater::Errors errors;
    stillwater::SettingsAccess access;
    stillwater::GlobalSettings::FileOptions (access, &errors);
    stillwater::GlobalSettings::SetAndSave (access, key, value);
}

inline int StoredSetting (const std::string& key)
{
    stillwater::Errors errors;
    stillwater::SettingsAccess access;
    stillwater::GlobalSettings::FileOptions (access, &errors);
    return access.GetInt (juce::String (key), -1);
}

inline bool HasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

inline void Pump (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

class EditorRig
{
public:
    // pak: copied into the resource folder (a missing file leaves the minimal, image-free one).
    explicit EditorRig (const juce::File& pak = TestPak())
    {
        if (pak.existsAsFile())
            pak.copyFileTo (home.ResourceFolder().getChildFile ("filigree.pak"));
        // The first run's About page is not what most tests look at.
        StoreSetting ("last_version_run", stillwater::kVersionPacked);
        processor = std::make_unique<FiligreeAudioProcessor>();
    }

    ~EditorRig()
    {
        editor.reset();
        processor.reset();
    }

    // Chooses resolution and scale as for this display, then opens the editor.
    stillwater::Editor& Open (int scaling = 2, stillwater::display_t display = { 1.0f, 2560.0f, 1600.0f })
    {
        Choose (scaling, display);
        editor.reset();
        editor.reset (static_cast<stillwater::Editor*> (processor->createEditor()));
        return *editor;
    }

    void Choose (int scaling, stillwater::display_t display)
    {
        stillwater::ChooseUiScale (processor->uiScale, stillwater::resolution_assets, scaling, processor->errors, display);
    }

    TempHome home;
    std::unique_ptr<FiligreeAudioProcessor> processor;
    std::unique_ptr<stillwater::Editor> editor;
};
} // namespace filigree::test
