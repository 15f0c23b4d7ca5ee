#pragma once
// Lines of the shared log file as the log tests write and read them.
#include <juce_core/juce_core.h>
#include <string>
#include <vector>

namespace filigree::test
{
// Line `index` of `writer`, long enough that two lines written over one
// another would show.
std::string LineOf (int writer, int index);

// The file's lines, split at the line ends JUCE's logger used; an
// unterminated tail (never a whole line) comes last as it is.
std::vector<std::string> LinesOf (const juce::File& file);

// Whether `line` is one of the lines of the banner that opening a log appends.
bool IsBannerLine (const std::string& line);
} // namespace filigree::test
