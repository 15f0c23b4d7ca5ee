/*
 * Tests the presets page, a PresetsDialog built over a PresetBank filled from generated preset
 * text, together with the bank's category colours. The fixture's Build loads the bank, builds the
 * dialog with a callback that records every row it applies plus an empty second callback, and sets
 * its size so the layout runs. The tests then press the buttons through Click, select rows, or
 * call the table model directly, and compare the recorded rows or the selected row. The last test
 * wires the callback to a TestProcessor so that choosing a row changes that processor's program
 * and its "level" parameter.
 */
#include "editor/PagesSupport.h"
#include "editor/PresetsDialog.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using filigree::test::Click;

namespace
{
// n presets after "default": "[bass] p1", "[reverb] p2", "[nocolour] p3", "plain p4", ...
juce::String BankText (int n)
{
    // Categories cycle through (i - 1) % 4, so preset 1 is bass, 2 reverb, 3 nocolour and 4 has no
    // prefix; preset 5 starts the cycle again with bass.
    const char* categories[] = { "[bass] ", "[reverb] ", "[nocolour] ", "" };
    juce::String text = "<presets>";
    // Each preset stores level = i / 100, so preset 2 holds 0.02 and preset 3 holds 0.03, which is
    // what the processor test reads back.
    for (int i = 1; i <= n; ++i)
        text << "<test id=\"" << categories[(i - 1) % 4] << "p" << i << "\"><PARAM id=\"level\" value=\""
             << juce::String (i / 100.0) << "\"/></test>";
    return text + "</presets>";
}

// The fixture owns the bank that the dialog points to; bank is declared before page, so page is
// destroyed first and never outlives it.
struct PresetsPageTest : ::testing::Test
{
    stillwater::PresetBank bank;
    // Rows in the order the dialog's apply callback received them, so a test can tell one apply
    // from two.
    std::vector<int> applied;
    std::unique_ptr<PresetsDialog> page;

    void Build (int extraPresets)
    {
        // With no extra presets it loads empty text, and the tests expect a single row (the
        // default) in that case.
        bank.LoadFromText (extraPresets > 0 ? BankText (extraPresets) : juce::String());
        page = std::make_unique<PresetsDialog> (&bank, [this] (int row) { applied.push_back (row); }, [] {});
        // Setting the size runs the layout; the full-scale numbers in LayoutAtFullAndHalfScale
        // come from this 816 x 720 size.
        page->setSize (816, 720);
    }
};
} // namespace

// A selected colour is white blended 75% toward the category colour, and an unselected one is
// black blended 25% toward it; "nocolour" and an empty category give opaque white when selected
// and full transparency when not.
TEST (PresetBankColours, SelectedTintAndUnselectedShade)
{
    stillwater::PresetBank bank;
    const auto bass = bank.categoryColours.at ("bass");
    EXPECT_EQ (bank.CategoryColour ("bass", true), juce::Colour (0xffffffff).interpolatedWith (bass, 0.75f));
    EXPECT_EQ (bank.CategoryColour ("bass", false), juce::Colour (0xff000000).interpolatedWith (bass, 0.25f));
    EXPECT_EQ (bank.CategoryColour ("nocolour", true), juce::Colour (0xffffffff));
    EXPECT_EQ (bank.CategoryColour ("nocolour", false), juce::Colour (0x00000000));
    EXPECT_EQ (bank.CategoryColour ("", false), juce::Colour (0x00000000));
}

TEST_F (PresetsPageTest, LayoutAtFullAndHalfScale)
{
    Build (3);
    EXPECT_EQ (page->getName(), "presets");
    EXPECT_EQ (page->table.getName(), "presets list");
    // The table is inset 12 px on each side: 816 - 2 * 12 = 792 wide.
    EXPECT_EQ (page->table.getBounds(), juce::Rectangle<int> (12, 96, 792, 548));
    EXPECT_EQ (page->table.getRowHeight(), 38);
    EXPECT_EQ (page->table.getHeader().getColumnWidth (1), 172);
    EXPECT_EQ (page->table.getHeader().getColumnWidth (2), 579);
    EXPECT_EQ (page->prevButton.getBounds(), juce::Rectangle<int> (12, 661, 132, 47));
    EXPECT_EQ (page->nextButton.getBounds(), juce::Rectangle<int> (159, 661, 132, 47));
    EXPECT_EQ (page->surpriseButton.getBounds(), juce::Rectangle<int> (606, 661, 198, 47));

    // The scale is set before the resize so that the new layout uses it.
    page->scale = 0.5f;
    page->setSize (408, 360);
    // The half-scale values are rounded on their own rather than copied as halves: buttons go 132
    // to 66 and 47 to 23, but the table height goes 548 to 275.
    EXPECT_EQ (page->table.getBounds(), juce::Rectangle<int> (6, 48, 396, 275));
    EXPECT_EQ (page->table.getRowHeight(), 19);
    EXPECT_EQ (page->table.getHeader().getColumnWidth (1), 86);
    EXPECT_EQ (page->table.getHeader().getColumnWidth (2), 289);
    EXPECT_EQ (page->prevButton.getBounds(), juce::Rectangle<int> (6, 331, 66, 23));
    EXPECT_EQ (page->nextButton.getBounds(), juce::Rectangle<int> (79, 331, 66, 23));
    EXPECT_EQ (page->surpriseButton.getBounds(), juce::Rectangle<int> (303, 331, 99, 23));
}

TEST_F (PresetsPageTest, NextAndPrevWrapAndApplyTwiceOnANewRow)
{
    // Three extras after the default give five rows, 0 to 4.
    Build (4); // rows 0..4
    page->SelectPreset (4);
    // The list is cleared so that only the button press is counted, not the SelectPreset call.
    applied.clear();

    Click (page->nextButton); // last row wraps to 0
    EXPECT_EQ (page->table.getSelectedRow(), 0);
    EXPECT_EQ (applied, (std::vector<int> { 0, 0 }));

    applied.clear();
    Click (page->prevButton); // row 0 wraps to the last
    EXPECT_EQ (page->table.getSelectedRow(), 4);
    EXPECT_EQ (applied, (std::vector<int> { 4, 4 }));
}

TEST_F (PresetsPageTest, OnlyDefault)
{
    Build (0);
    ASSERT_EQ (page->model.getNumRows(), 1);
    Click (page->nextButton);
    Click (page->prevButton);
    // The first press selects row 0 (twice applied), the second finds it selected (once).
    EXPECT_EQ (applied, (std::vector<int> { 0, 0, 0 }));
    applied.clear();
    // Surprise never picks row 0 or the current row, and with only the default there is nothing
    // else to pick, so nothing is applied.
    Click (page->surpriseButton);
    EXPECT_TRUE (applied.empty());
}

TEST_F (PresetsPageTest, SurpriseWithTwoPresets)
{
    // Two rows: from row 0, row 1 is the only row surprise can choose.
    Build (1);
    page->SelectPreset (0);
    applied.clear();
    Click (page->surpriseButton);
    EXPECT_EQ (applied, (std::vector<int> { 1, 1 }));
    applied.clear();
    Click (page->surpriseButton); // row 1 selected: nothing qualifies
    EXPECT_TRUE (applied.empty());
    EXPECT_EQ (page->table.getSelectedRow(), 1);
}

TEST_F (PresetsPageTest, SurpriseNeverPicksDefaultOrTheCurrentRow)
{
    // Rows 1 to 3 are candidates, so after each press exactly two rows qualify; repeating 20 times
    // exercises the random choice.
    Build (3);
    page->SelectPreset (2);
    for (int i = 0; i < 20; ++i)
    {
        const int before = page->table.getSelectedRow();
        Click (page->surpriseButton);
        const int after = page->table.getSelectedRow();
        EXPECT_NE (after, 0);
        EXPECT_NE (after, before);
    }
}

TEST_F (PresetsPageTest, ShowingSelectsTheCurrentPresetWithoutApplyingIt)
{
    Build (6);
    // The bank's current index is set directly; becoming visible reads it and selects that row.
    bank.current = 5;
    page->setVisible (true);
    EXPECT_EQ (page->table.getSelectedRow(), 5);
    EXPECT_TRUE (applied.empty());

    page->setVisible (false);
    bank.current = 99; // out of range: the selection stays
    page->setVisible (true);
    EXPECT_EQ (page->table.getSelectedRow(), 5);
    EXPECT_TRUE (applied.empty());
}

TEST_F (PresetsPageTest, ClickRightAfterASelectionAppliesOnce)
{
    Build (3);
    // The selection and the click that follows it at once produce one apply between them.
    page->table.selectRow (2);
    page->model.cellClicked (2, 2, filigree::test::MouseAt (page->table, { 5.0f, 5.0f }));
    EXPECT_EQ (applied, (std::vector<int> { 2 }));
    // The same row clicked later applies again.
    page->model.lastSelectionMs -= 100;
    page->model.cellClicked (2, 2, filigree::test::MouseAt (page->table, { 5.0f, 5.0f }));
    EXPECT_EQ (applied, (std::vector<int> { 2, 2 }));
}

TEST_F (PresetsPageTest, RowsPaintInTheirCategoryColours)
{
    Build (4); // 1 bass, 2 reverb, 3 unknown category, 4 no category
    auto& model = page->model;
    // Paints the row background, then the cell when a column is given; column 0 means background
    // only. The 200 x 38 image starts transparent, and (100, 19) is its centre.
    const auto render = [&model] (int row, bool selected, int column) {
        juce::Image img (juce::Image::ARGB, 200, 38, true);
        juce::Graphics g (img);
        model.paintRowBackground (g, row, 200, 38, selected);
        if (column != 0)
            model.paintCell (g, row, column, 200, 38, selected);
        return img;
    };
    // Not selected, not hovered: no background.
    EXPECT_EQ (render (1, false, 0).getPixelAt (100, 19), juce::Colour (0x00000000));
    // Selected: the dark shade of the category, or 0x80303030 without a colour.
    EXPECT_EQ (render (1, true, 0).getPixelAt (100, 19), bank.CategoryColour ("bass", false));
    // Half-transparent grey (the image stores it premultiplied: one step of rounding).
    for (int row : { 3, 4 })
    {
        const auto p = render (row, true, 0).getPixelAt (100, 19);
        EXPECT_EQ (p.getAlpha(), 0x80) << row;
        EXPECT_NEAR (p.getRed(), 0x30, 1) << row;
        EXPECT_NEAR (p.getBlue(), 0x30, 1) << row;
    }
    // The hovered row paints too.
    model.hoveredRow = 2;
    EXPECT_EQ (render (2, false, 0).getPixelAt (100, 19), bank.CategoryColour ("reverb", false));
    model.hoveredRow = -1;

    // Category cells always carry the chip with light text.
    const auto chip = render (2, false, 1);
    // The top-left corner of the category cell is the chip, filled with the unselected (dark)
    // category shade.
    EXPECT_EQ (chip.getPixelAt (2, 2), bank.CategoryColour ("reverb", false));
    bool tinted = false;
    const auto tint = bank.CategoryColour ("reverb", true);
    // Looks for at least one pixel that exactly matches the light tint and stops at the first
    // match.
    for (int x = 0; x < 200 && ! tinted; ++x)
        for (int y = 0; y < 38 && ! tinted; ++y)
            tinted = chip.getPixelAt (x, y) == tint;
    EXPECT_TRUE (tinted);
    // An unselected name cell: white text on no chip.
    const auto name = render (2, false, 2);
    EXPECT_EQ (name.getPixelAt (2, 2), juce::Colour (0x00000000));
    // The unselected name cell has no chip, but its text still leaves more than 20 pixels that
    // differ from transparent.
    EXPECT_GT (filigree::test::Ink (name, name.getBounds(), juce::Colour (0x00000000)), 20);
}

TEST (PresetsPage, SelectionAppliesThePresetToTheProcessor)
{
    filigree::test::TestProcessor processor;
    processor.presets.LoadFromText (BankText (3));
    // The apply callback sets the processor's program, so a selection reaches the parameters
    // through setCurrentProgram.
    PresetsDialog page (&processor.presets, [&processor] (int row) { processor.setCurrentProgram (row); }, [] {});
    page.setSize (816, 720);

    // Selecting a row is enough to apply it: program 2 loads level 0.02.
    page.table.selectRow (2);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_NEAR (processor.tree.getRawParameterValue ("level")->load(), 0.02f, 1e-6f);
    Click (page.nextButton);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_NEAR (processor.tree.getRawParameterValue ("level")->load(), 0.03f, 1e-6f);
}
