/*
 * Shows the preset bank in a two-column table and applies a preset when a row is chosen.
 * PresetsModel takes its row count from the bank. It paints column 1 as a category chip and column
 * 2 as the display name. Rows that are selected or hovered get their category colour. Both a
 * selection change and a click report the row through onRowChosen. BetterTableListBox keeps the
 * model's hoveredRow current, which the model reads when painting. PresetsDialog adds prev, next
 * and surprise buttons, each going through SelectPreset. setVisible copies the bank's current
 * preset into the selection without notifying, so opening the page applies nothing.
 */
#include "editor/PresetsDialog.h"

#include "editor/Fonts.h"

#include <algorithm>

namespace
{
// A static object, so the reference Category returns for a row outside the category list stays
// valid.
const std::string kNoCategory;
} // namespace

PresetsModel::PresetsModel (stillwater::PresetBank* b, std::function<void (int)> chosen)
    : bank (b), onRowChosen (std::move (chosen))
{
}

// The row count comes from Count(), not from the category or name lists. Category and paintCell
// therefore bounds-check each list separately.
int PresetsModel::getNumRows() { return bank->Count(); }

const std::string& PresetsModel::Category (int row) const
{
    if (row < 0 || static_cast<size_t> (row) >= bank->categories.size())
        return kNoCategory;
    return bank->categories[static_cast<size_t> (row)];
}

void PresetsModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    // Other rows get no fill and stay transparent, since the table is not opaque.
    if (! selected && row != hoveredRow)
        return;
    auto colour = bank->CategoryColour (Category (row), false);
    // A category colour with all RGB channels at zero falls back to translucent grey.
    if (std::max ({ colour.getRed(), colour.getGreen(), colour.getBlue() }) == 0)
        colour = juce::Colour (0x80303030);
    g.setColour (colour);
    g.fillRect (0, 0, width, height);
}

void PresetsModel::PaintCellChip (juce::Graphics& g, int row, int width, int height) const
{
    const auto& category = Category (row);
    g.setColour (bank->CategoryColour (category, false));
    // The chip is inset 1 px at the top, left and bottom and 4 px at the right.
    g.fillRect (1, 1, width - 5, height - 2);
    // Not used here: this leaves the text colour set for the caller's drawText.
    g.setColour (bank->CategoryColour (category, true));
}

void PresetsModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    // Text is 80% of the row height: about 30.7 px at scale 1, where rows are 38.4 px.
    g.setFont (stillwater::FontForHeight (0.8f * static_cast<float> (height)));
    if (columnId == 1)
    {
        PaintCellChip (g, row, width, height);
        // The 3 px shorter width centres the category text over the chip.
        g.drawText (juce::String::fromUTF8 (Category (row).c_str()), 0, 0, width - 3, height,
                    juce::Justification::centred, false);
    }
    else if (columnId == 2)
    {
        // A selected name gets the chip fill and category text colour. Other names are drawn white
        // with no fill.
        if (selected)
            PaintCellChip (g, row, width, height);
        else
            g.setColour (juce::Colour (0xffffffff));
        const auto& names = bank->displayNames;
        const juce::String name = row >= 0 && static_cast<size_t> (row) < names.size()
                                      ? juce::String::fromUTF8 (names[static_cast<size_t> (row)].c_str())
                                      : juce::String();
        g.drawText (name, 0, 0, width, height, juce::Justification::centredLeft, false);
    }
}

void PresetsModel::cellClicked (int row, int, const juce::MouseEvent&)
{
    // The click that follows a new selection within the same gesture would apply it twice.
    if (juce::Time::currentTimeMillis() < lastSelectionMs + 20)
        return;
    onRowChosen (row);
}

void PresetsModel::selectedRowsChanged (int lastRowSelected)
{
    // JUCE reports a cleared selection as -1: nothing to apply then.
    if (lastRowSelected >= 0 && lastRowSelected < getNumRows())
        onRowChosen (lastRowSelected);
    // The time is recorded on every change, including a cleared selection, and cellClicked
    // compares against it.
    lastSelectionMs = juce::Time::currentTimeMillis();
}

PresetsDialog::BetterTableListBox::BetterTableListBox (const juce::String& name, PresetsModel* m)
    : juce::TableListBox (name, m), presetsModel (m)
{
}

juce::Component* PresetsDialog::BetterTableListBox::refreshComponentForRow (int row, bool isSelected,
                                                                            juce::Component* existing)
{
    // The base returns nullptr for rows without a component; there is nothing to decorate then.
    auto* c = juce::TableListBox::refreshComponentForRow (row, isSelected, existing);
    if (c == nullptr)
        return c;
    c->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The description marks a component that is already set up. JUCE reuses row components, so the
    // setup runs once per component.
    if (c->getDescription().isEmpty())
    {
        c->setDescription (" ");
        c->addMouseListener (this, false);
        // Repainting on mouse activity redraws the row when hoveredRow changes, since writing
        // hoveredRow does not repaint anything.
        c->setRepaintsOnMouseActivity (true);
    }
    return c;
}

void PresetsDialog::BetterTableListBox::mouseEnter (const juce::MouseEvent& e)
{
    if (getModel() != nullptr && e.eventComponent != nullptr && e.eventComponent->getParentComponent() != nullptr)
        presetsModel->hoveredRow = getRowNumberOfComponent (e.eventComponent->getParentComponent());
}

// Resetting to -1 on exit leaves no row highlighted once the pointer leaves.
void PresetsDialog::BetterTableListBox::mouseExit (const juce::MouseEvent&) { presetsModel->hoveredRow = -1; }

PresetsDialog::PresetsDialog (stillwater::PresetBank* bank, std::function<void (int)> onProgramSelected,
                              std::function<void()> onClose)
    : PluginDialog ("presets", std::move (onClose)),
      model (bank, onProgramSelected),
      table ("presets list", &model),
      onSelectPreset (std::move (onProgramSelected))
{
    // A zero height hides the column header. The columns still set the cell widths.
    table.setHeaderHeight (0);
    auto& header = table.getHeader();
    // Minimum width 30, no maximum; resized sets the real widths.
    header.addColumn ("Category", 1, 30, 30, -1, juce::TableHeaderComponent::notSortable);
    header.addColumn ("Preset", 2, 30, 30, -1, juce::TableHeaderComponent::notSortable);
    table.setOpaque (false);

    prevButton.addListener (this);
    nextButton.addListener (this);
    surpriseButton.addListener (this);
    addAndMakeVisible (table);
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (surpriseButton);
}

PresetsDialog::~PresetsDialog()
{
    prevButton.removeListener (this);
    nextButton.removeListener (this);
    surpriseButton.removeListener (this);
    // Detaches the model from the table before either member is destroyed.
    table.setModel (nullptr);
}

void PresetsDialog::SelectPreset (int row)
{
    table.selectRow (row);
    onSelectPreset (row);
}

void PresetsDialog::buttonClicked (juce::Button* button)
{
    // Example with n = 5: next from row 4 wraps to 0, and prev from row 0 wraps to 4.
    const int n = model.getNumRows();
    const int cur = table.getSelectedRow();
    if (button == &nextButton)
        SelectPreset ((cur + 1) % n);
    else if (button == &prevButton)
        SelectPreset ((cur + n - 1) % n);
    else if (button == &surpriseButton)
    {
        // Neither "default" (row 0) nor the current row; without such a row
        // the draw below would never end.
        const bool anyQualifies = n > 2 || (n == 2 && cur != 1);
        if (! anyQualifies)
            return;
        juce::Random random;
        random.setSeedRandomly();
        int r = 0;
        do
            r = static_cast<int> (random.nextFloat() * static_cast<float> (n)) % n;
        while (r == 0 || r == cur);
        SelectPreset (r);
    }
    else if (button == &closeButton)
        CloseByButton();
}

void PresetsDialog::setVisible (bool shown)
{
    juce::Component::setVisible (shown);
    // Hiding returns here; only showing syncs the selection.
    if (! shown)
        return;
    const int current = model.bank->current.load();
    // current is atomic. A value outside the rows leaves the selection as it was.
    if (current >= 0 && current < model.getNumRows())
    {
        juce::SparseSet<int> rows;
        rows.addRange ({ current, current + 1 });
        // dontSendNotification keeps selectedRowsChanged, and with it onRowChosen, from firing
        // when the page opens.
        table.setSelectedRows (rows, juce::dontSendNotification);
        if (table.getSelectedRow() >= 0)
            table.scrollToEnsureRowIsOnscreen (table.getSelectedRow());
    }
}

void PresetsDialog::resized()
{
    PlaceFrame();
    const float s = scale;
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());
    // The body is inset 12 x scale at the sides and bottom and starts 96 x scale from the top.
    juce::Rectangle<int> body (juce::roundToInt (12.0f * s), juce::roundToInt (96.0f * s), juce::roundToInt (W - 24.0f * s),
                               juce::roundToInt (H - 96.0f * s - 12.0f * s));
    const int bodyWidth = body.getWidth();
    // The button strip takes 1/13 of the body height, then 1/32 of the rest is left as a gap.
    // Example: 520 px gives 40 px of buttons, a 15 px gap and a 465 px table.
    auto buttons = body.removeFromBottom (body.getHeight() / 13);
    body.removeFromBottom (body.getHeight() / 32);
    table.setBounds (body);
    table.setRowHeight (std::max (1, static_cast<int> (38.4f * s)));

    // The two columns share 95% of the body width, 23 : 77. Example: width 600 gives 570, split
    // 131 and 438.
    const int c = static_cast<int> (0.95f * static_cast<float> (bodyWidth));
    table.getHeader().setColumnWidth (1, static_cast<int> (0.23f * static_cast<float> (c)));
    table.getHeader().setColumnWidth (2, static_cast<int> (0.77f * static_cast<float> (c)));

    const int w = buttons.getWidth();
    // Example at w = 600: prev is 100 px, then a 12 px gap, next is 100 px, and surprise is 150 px
    // at the right edge.
    prevButton.setBounds (buttons.removeFromLeft (w / 6));
    buttons.removeFromLeft (w / 50);
    nextButton.setBounds (buttons.removeFromLeft (w / 6));
    surpriseButton.setBounds (buttons.removeFromRight (w / 4));
}
