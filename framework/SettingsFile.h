#pragma once
// The settings file judged before JUCE reads it. JUCE replaces a file it cannot
// read with the defaults, so such a file is moved aside first and the user's
// values survive for support.
#include <juce_core/juce_core.h>
#include <memory>
#include <sys/types.h>

namespace stillwater
{
enum class SettingsFileState
{
    absent,     // nothing there, or not a regular file: nothing to keep
    empty,      // no bytes: nothing to keep either
    readable,   // read completely (missing keys and odd values are the reader's business)
    unreadable, // anything else: not UTF-8, a NUL byte, not one whole document, a DTD, too deep, another root
};

struct settings_file_t
{
    SettingsFileState state = SettingsFileState::absent;
    std::unique_ptr<juce::XmlElement> document; // the PROPERTIES element when readable
    bool unsafeToParse = false;                  // JUCE's own parser must never see it
    dev_t device = 0;                            // which file was judged
    ino_t inode = 0;
};

settings_file_t ReadSettingsFile (const juce::File& file);

enum class SetAsideResult
{
    notNeeded,
    setAside,    // moved to "<name>.rejected", replacing an older one
    removed,     // could not be moved, and JUCE's parser would have crashed on it
    leftInPlace, // could not be moved: the caller must not save over it
};

// Moves the file aside when it is unreadable, and logs what it did.
SetAsideResult SetAsideUnreadable (const juce::File& file);
} // namespace stillwater
