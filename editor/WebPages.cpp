/*
 * Builds the addresses of the maker's help, download and news pages and opens them through the
 * replaceable process-wide opener. Each address is the build-time base, a fixed path pattern, the
 * product identifier and a checked build identifier.
 */
#include "editor/WebPages.h"

#include "framework/ProductInfo.h"

#include <juce_core/juce_core.h>
#include <fmt/format.h>

#include <cstring>
#include <string_view>

#ifndef FILIGREE_UPDATE_BASE_URL
#error "FILIGREE_UPDATE_BASE_URL must be set by the build"
#endif

namespace stillwater
{
namespace
{
constexpr std::string_view kMakerWebsite = FILIGREE_UPDATE_BASE_URL;
static_assert (kMakerWebsite.substr (0, 8) == "https://", "the maker's pages must be opened over https");
} // namespace

PageOpener page_opener = [] (const std::string& address) {
    // The result is ignored: a missing browser is nothing the user can fix here.
    juce::URL (juce::String (address)).launchInDefaultBrowser();
};

std::string AddressBuildId()
{
    const char* id = kBuildId != nullptr ? kBuildId : "";
    // A null identifier, or anything other than exactly 40 characters of 0-9 and a-f, becomes 40
    // zeros, so the query never carries any other characters.
    bool ok = std::strlen (id) == 40;
    for (size_t i = 0; ok && i < 40; ++i)
        ok = (id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f');
    return ok ? std::string (id) : std::string (40, '0');
}

std::string WebPageAddress (WebPage page)
{
    const char* pattern = "/plugins/{}/help/?v={}";
    if (page == WebPage::download)
        pattern = "/plugins/{}/download/?v={}";
    else if (page == WebPage::news)
        pattern = "/plugins/{}/#news?v={}";
    // The pattern is chosen at run time, so it needs fmt::runtime. Its first field takes the
    // product identifier and its second the build identifier.
    return std::string (kMakerWebsite) + fmt::format (fmt::runtime (pattern), kProductId, AddressBuildId());
}

void OpenWebPage (WebPage page)
{
    // An empty opener makes opening a page do nothing.
    if (page_opener)
        page_opener (WebPageAddress (page));
}
} // namespace stillwater
