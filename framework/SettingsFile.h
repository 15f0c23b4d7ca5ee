#pragma once
// The settings file: judged before anything is taken from it, read once, and
// written whole in the properties format. A file that cannot be read is moved
// aside before the defaults are written, so the user's values survive for
// support.
#include <juce_core/juce_core.h>
#include <memory>
#include <sys/types.h>

namespace stillwater
{
enum class SettingsFileState
{
    absent,     // nothing there
    empty,      // no bytes: nothing to keep either
    readable,   // read completely (missing keys and odd values are the reader's business)
    unreadable, // anything else: not a regular file, too large, not UTF-8, a NUL byte,
                // not one whole document, a DTD, too deep, another root
};

struct settings_file_t
{
    SettingsFileState state = SettingsFileState::absent;
    std::unique_ptr<juce::XmlElement> document; // the PROPERTIES element when readable
    bool unsafeToParse = false;                  // JUCE's own parser must never see it
    bool isFolder = false;                       // a folder stands where the file belongs
    dev_t device = 0;                            // which entry was judged (a link itself, not its target)
    ino_t inode = 0;
};

// Reads and judges the file at `file`, opening it only when it is (or links
// to) a regular file within the settings cap.
settings_file_t ReadSettingsFile (const juce::File& file);

// The values of a readable document, keyed case-sensitively, as the
// properties format stores them: a value's first child element as text, else
// its "val" attribute; a later value of one key replaces an earlier one.
juce::StringPairArray SettingsValuesOf (const juce::XmlElement& document);

// Writes `values` whole, in the order given, through a temporary file that
// replaces the old one. False when it could not be written, or would be
// larger than the settings cap (the file is then left as it is, and the log
// says so).
bool WriteSettingsFile (const juce::File& file, const juce::StringPairArray& values);

enum class SetAsideResult
{
    setAside,    // moved to "<name>.rejected", replacing an older one
    removed,     // could not be moved, and JUCE's parser would have crashed on it
    leftInPlace, // could not be moved: the caller must not save over it
    changed,     // what stands there is no longer what was judged: look again
};

// Moves the unreadable entry `judged` aside and logs what it did. A link is
// moved itself, never its target.
SetAsideResult SetAside (const juce::File& file, const settings_file_t& judged);
} // namespace stillwater
