#pragma once
// The Settings page: the seven user-facing options of the settings file, one
// row of a label and a list each. A choice is written to the file at once.
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/PluginDialog.h"
#include "framework/Errors.h"

class PluginSettings : public PluginDialog, public juce::ComboBox::Listener
{
public:
    using option_t = std::pair<int, std::string>;

    // onClose also runs after each change of "scaling". onWritten runs after
    // every write, so the owner can publish the file to the audio side.
    PluginSettings (stillwater::Errors* errors, std::function<void()> onClose,
                    std::function<void()> onWritten = {});
    ~PluginSettings() override;

    void AddRow (const std::string& title, const std::vector<option_t>& options, int current);

    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    // The rows as the page shows them, in order (also for tests).
    static const std::vector<std::pair<std::string, std::vector<option_t>>>& Rows();

    std::vector<std::unique_ptr<juce::Label>> rowLabels;
    std::vector<std::unique_ptr<juce::ComboBox>> rowLists;
    juce::Label footnote;
    stillwater::Errors* errors = nullptr;
    std::function<void()> onSettingsWritten;
};
