#include "framework/SettingsAccess.h"

#include "framework/SettingsFile.h"

namespace stillwater
{
namespace
{
// Looks at what stands at the path while another writer keeps changing it.
constexpr int kLooks = 16;
} // namespace

int32_t SettingsInt (const juce::StringPairArray& values, const juce::String& key, int32_t fallback)
{
    const int index = values.getAllKeys().indexOf (key, false);
    return index < 0 ? fallback : (int32_t) values.getAllValues()[index].getIntValue();
}

void SettingsAccess::Open (const juce::File& settingsFile)
{
    file = settingsFile;
    values.clear();
    needsWriting = false;
    mayWrite = true;
    // Without the lock (no folder yet, or a stuck holder) the access still goes
    // on: a lost race then costs what it always did.
    lock.Take (file.getParentDirectory());
    for (int look = 0; look < kLooks; ++look)
    {
        const auto judged = ReadSettingsFile (file);
        if (judged.state == SettingsFileState::readable)
            values = SettingsValuesOf (*judged.document);
        if (judged.state != SettingsFileState::unreadable)
            return;
        switch (SetAside (file, judged))
        {
            case SetAsideResult::setAside:
            case SetAsideResult::removed: return;
            case SetAsideResult::leftInPlace: mayWrite = false; return;
            case SetAsideResult::changed: break;
        }
    }
    mayWrite = false; // still changing after every look: nothing is written over it
}

bool SettingsAccess::Contains (const juce::String& key) const { return values.getAllKeys().contains (key, false); }

int32_t SettingsAccess::GetInt (const juce::String& key, int32_t fallback) const
{
    return SettingsInt (values, key, fallback);
}

void SettingsAccess::Set (const juce::String& key, int32_t value)
{
    const juce::String text (value);
    const int index = values.getAllKeys().indexOf (key, false);
    if (index >= 0 && values.getAllValues()[index] == text)
        return;
    values.set (key, text);
    needsWriting = true;
}

void SettingsAccess::SaveIfNeeded()
{
    if (! needsWriting || ! mayWrite)
        return;
    // A failed write is not reported; the next access tries again.
    if (WriteSettingsFile (file, values))
        needsWriting = false;
}
} // namespace stillwater
