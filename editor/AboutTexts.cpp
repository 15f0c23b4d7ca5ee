/*
 * Turns the compiled-in thanks and credits resources into strings, removing any trailing newline
 * and carriage-return characters.
 */
#include "editor/AboutTexts.h"

#include <FiligreeTextData.h>

namespace stillwater
{
namespace
{
std::string Text (const char* data, int size)
{
    std::string text (data, static_cast<size_t> (size));
    // The loop trims trailing line ends in any mix and count. A resource that is all line ends
    // becomes empty.
    while (! text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}
} // namespace

const std::string ThanksText = Text (FiligreeTextData::thanks_txt, FiligreeTextData::thanks_txtSize);
const std::string CreditsText = Text (FiligreeTextData::credits_txt, FiligreeTextData::credits_txtSize);
} // namespace stillwater
