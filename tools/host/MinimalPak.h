#pragma once
// A minimal valid packed resource file: a ZIP archive with one text entry and
// no images. The plug-in accepts it (no broken-archive error) and its image
// sets stay empty, so it runs audibly until the real artwork archive exists.
#include <juce_core/juce_core.h>

#include <string>

namespace filigree::host
{
bool WriteMinimalPak (const juce::File& file, std::string& error);
} // namespace filigree::host
