/*
 * Builds the Settings page from the Rows table and writes each choice back to the settings file at
 * once. The constructor reads the file once. It then makes one label and one combo box per row
 * with the stored value selected. The values in current must follow the row order of Rows. A combo
 * box's item ID is the option value plus kIdOffset, and its component name is the row title.
 * comboBoxChanged uses that name to pick the GlobalSettings setter. After the write it calls
 * onSettingsWritten, and for scaling also the close callback. resized stacks the rows 60 x scale
 * apart below the header.
 */
#include "editor/PluginSettings.h"

#include "framework/GlobalSettings.h"

namespace
{
// Option IDs start at 100: JUCE reserves 0 for "nothing selected".
constexpr int kIdOffset = 100;

// Each string is both the row's visible label and its combo box name, which comboBoxChanged
// dispatches on. The asterisks refer to the footnote.
const char* const kQuality = "playback quality *";
const char* const kRenderHq = "render quality";
const char* const kScaling = "scaling";
const char* const kRenderer = "graphics engine **";
const char* const kReduce = "ui mode **";
const char* const kAutomute = "automute **";
const char* const kUpdateCheck = "check for updates **";
} // namespace

const std::vector<std::pair<std::string, std::vector<PluginSettings::option_t>>>& PluginSettings::Rows()
{
    // Options are listed in display order, not value order: quality shows 1, 0, 2. The first
    // element of each pair is the stored value.
    static const std::vector<std::pair<std::string, std::vector<option_t>>> rows {
        { kQuality, { { 1, "pretty good [4x cpu]" }, { 0, "fine, i guess [default]" }, { 2, "meh [zero-latency]" } } },
        { kRenderHq, { { 0, "same as playback [default]" }, { 1, "best quality" } } },
        { kScaling,
          { { 0, "auto-select [default]" }, { 1, "override:  50%" }, { 2, "override: 100%" }, { 3, "override: 200%" } } },
        { kRenderer, { { 0, "auto-select [default]" }, { 1, "software" }, { 2, "opengl" } } },
        { kReduce, { { 0, "normal ui [default]" }, { 1, "reduced movement [beta]" } } },
        { kAutomute, { { 1, "mute @ +24dBfs [default]" }, { 0, "off [not recommended]" } } },
        { kUpdateCheck, { { 1, "check for updates [default]" }, { 0, "don't check for updates" } } },
    };
    return rows;
}

PluginSettings::PluginSettings (stillwater::Errors* errorsToUse, std::function<void()> onClose,
                                std::function<void()> onWritten)
    : PluginDialog ("settings", std::move (onClose)),
      footnote ("help", "* updates on playback start   ** requires plugin restart"),
      errors (errorsToUse),
      onSettingsWritten (std::move (onWritten))
{
    // The local record is only read here; writing goes through GlobalSettings' static setters.
    stillwater::GlobalSettings record (errors);
    record.Reload();

    // Boolean settings become 0 or 1 to match their option values. The order is quality, render
    // quality, scaling, renderer, ui mode, automute, update check, the same as Rows.
    const int current[] = { record.quality.load(),      record.render_hq.load() ? 1 : 0, record.scaling.load(),
                            record.gfx_renderer.load(), record.gfx_reduce.load() ? 1 : 0, record.automute.load() ? 1 : 0,
                            record.update_check.load() ? 1 : 0 };
    const auto& rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        AddRow (rows[i].first, rows[i].second, current[i]);

    for (size_t i = 0; i < rowLists.size(); ++i)
    {
        // Listeners and cursors are set only after every row exists.
        rowLists[i]->addListener (this);
        rowLists[i]->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*rowLabels[i]);
        addAndMakeVisible (*rowLists[i]);
    }
    addAndMakeVisible (footnote);
}

PluginSettings::~PluginSettings()
{
    // Each list's pointer to feel is cleared before the members are destroyed.
    for (auto& list : rowLists)
    {
        list->removeListener (this);
        list->setLookAndFeel (nullptr);
    }
}

void PluginSettings::AddRow (const std::string& title, const std::vector<option_t>& options, int current)
{
    // The combo box is named by the bare title, which comboBoxChanged reads back. The label gets a
    // "_lbl" suffix.
    rowLabels.push_back (std::make_unique<juce::Label> (title + "_lbl", title));
    rowLists.push_back (std::make_unique<juce::ComboBox> (title));
    auto& list = *rowLists.back();
    for (const auto& [value, text] : options)
        list.addItem (text, value + kIdOffset);
    // dontSendNotification keeps construction from writing the file.
    list.setSelectedId (current + kIdOffset, juce::dontSendNotification);
    list.setLookAndFeel (&feel);
}

void PluginSettings::comboBoxChanged (juce::ComboBox* list)
{
    const int id = list->getSelectedId();
    // ID 0 means nothing is selected, and nothing is written.
    if (id == 0)
        return;
    // Example: ID 101 gives value 1.
    const int value = id - kIdOffset;
    const auto name = list->getName().toStdString();

    using GS = stillwater::GlobalSettings;
    void (*setter) (stillwater::Errors*, int32_t) = nullptr;
    // A name that matches none of the constants leaves setter null, so nothing is written and no
    // callback runs.
    if (name == kQuality)
        setter = GS::SetQuality;
    else if (name == kRenderHq)
        setter = GS::SetRenderHq;
    else if (name == kScaling)
        setter = GS::SetScaling;
    else if (name == kReduce)
        setter = GS::SetGfxReduce;
    else if (name == kRenderer)
        setter = GS::SetGfxRenderer;
    else if (name == kAutomute)
        setter = GS::SetAutomute;
    else if (name == kUpdateCheck)
        setter = GS::SetUpdateCheck;
    if (setter == nullptr)
        return;

    setter (errors, value);
    // Runs after every successful write, whichever row changed.
    if (onSettingsWritten)
        onSettingsWritten();
    // The new scale is taken at once, not when the page closes.
    if (name == kScaling && closeCallback)
        closeCallback();
}

void PluginSettings::resized()
{
    PlaceFrame();
    const float s = scale;
    // Both edges are rounded and the size is their difference, so a label and the list that starts
    // where it ends share an edge without a gap. At scale 1.25 the label spans 60 to 402, and the
    // list starts at 402.
    const auto place = [] (juce::Component& c, float x, float y, float w, float h) {
        const int l = juce::roundToInt (x), t = juce::roundToInt (y);
        c.setBounds (l, t, juce::roundToInt (x + w) - l, juce::roundToInt (y + h) - t);
    };
    for (size_t i = 0; i < rowLabels.size(); ++i)
    {
        // Row i's top is 96s + 60s x i. At scale 1, row 0 is at 96 and row 6 at 456. The label is
        // 57 px tall. The 45.6 px list sits 3 px below the row top.
        const float y = 96.0f * s + static_cast<float> (i) * 60.0f * s;
        place (*rowLabels[i], 48.0f * s, y, 273.6f * s, 0.95f * 60.0f * s);
        place (*rowLists[i], 48.0f * s + 273.6f * s, y + (60.0f * s - 48.0f * s) * 0.25f, 398.4f * s, 0.95f * 48.0f * s);
    }
    // The footnote spans both columns (672 x scale) and starts 60 x scale above the bottom edge.
    place (footnote, 48.0f * s, static_cast<float> (getHeight()) - 60.0f * s, 273.6f * s + 398.4f * s, 0.95f * 60.0f * s);
}
