/*
 * Formats, reads back and classifies the lines of the shared log for the log tests.
 */
#include "support/LogLines.h"

#include <fmt/format.h>

namespace filigree::test
{
std::string LineOf (int writer, int index)
{
    return fmt::format ("writer {} line {:05d} {}", writer, index, std::string (80, (char) ('a' + writer)));
}

std::vector<std::string> LinesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    std::string text (static_cast<const char*> (data.getData()), data.getSize());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find ("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back (text.substr (start, end - start));
    if (start < text.size())
        lines.push_back (text.substr (start));
    return lines;
}

bool IsBannerLine (const std::string& line)
{
    // rfind from position 0 matches only a prefix, so this tests that the line starts with those
    // words.
    return line.empty() || line == std::string (58, '*') || line.rfind ("Log started: ", 0) == 0;
}
} // namespace filigree::test
