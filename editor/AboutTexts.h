#pragma once
// The About page's thanks and credits, compiled in from resources/.
#include <string>

namespace stillwater
{
extern const std::string ThanksText;
extern const std::string CreditsText;
} // namespace stillwater
