/*
 * Declares the table model that reads the preset bank and the Presets page built around it. The
 * model paints rows from the bank and reports a chosen row through its callback. The page's table
 * subclass writes the model's hoveredRow from mouse events. The page and its model each hold a
 * copy of the callback that applies a preset. The bank is reached through a pointer both share.
 */
#pragma once
// The Presets page: the factory presets in a table of category and name,
// coloured by category; selecting, clicking, "prev", "next" and "surprise me"
// apply a preset.
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include <functional>

#include "editor/PluginDialog.h"
#include "framework/PresetBank.h"

class PresetsModel : public juce::TableListBoxModel
{
public:
    PresetsModel (stillwater::PresetBank* bank, std::function<void (int)> onRowChosen);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // The time of the last selection change in milliseconds; cellClicked ignores clicks within 20
    // ms of it.
    int64_t lastSelectionMs = 0;
    // Not owned; the bank must outlive the model.
    stillwater::PresetBank* bank = nullptr;
    std::function<void (int)> onRowChosen;
    // -1 when no row is hovered. BetterTableListBox writes it and paintRowBackground reads it.
    int hoveredRow = -1;

private:
    void PaintCellChip (juce::Graphics&, int row, int width, int height) const;
    const std::string& Category (int row) const;
};

class PresetsDialog : public PluginDialog
{
public:
    // Gives each row component a pointing cursor and a repaint on mouse activity, and routes its
    // mouse events here to track the hovered row.
    class BetterTableListBox : public juce::TableListBox
    {
    public:
        BetterTableListBox (const juce::String& name, PresetsModel* model);
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    private:
        // The same model the base holds, kept with its own type so hoveredRow can be written.
        PresetsModel* presetsModel;
    };

    // onProgramSelected applies the preset of a row (the processor's setCurrentProgram).
    PresetsDialog (stillwater::PresetBank* bank, std::function<void (int)> onProgramSelected,
                   std::function<void()> onClose);
    ~PresetsDialog() override;

    // Selects the row in the table, then calls onSelectPreset with it.
    void SelectPreset (int row);

    void setVisible (bool shown) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Declared before table, because table's constructor takes &model, and members are built in
    // declaration order.
    PresetsModel model;
    BetterTableListBox table;
    juce::TextButton nextButton { "next" };
    juce::TextButton prevButton { "prev" };
    juce::TextButton surpriseButton { "surprise me" };
    // A separate copy of the same callback the model was given.
    std::function<void (int)> onSelectPreset;
};
