#include "editor/WebPages.h"

#include "framework/ProductInfo.h"

#include <juce_core/juce_core.h>
#include <fmt/format.h>

#include <cstring>

namespace stillwater
{
PageOpener page_opener = [] (const std::string& address) {
    // The result is ignored: a missing browser is nothing the user can fix here.
    juce::URL (juce::String (address)).launchInDefaultBrowser();
};

std::string AddressBuildId()
{
    const char* id = kBuildId != nullptr ? kBuildId : "";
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
    return kMakerWebsite + fmt::format (fmt::runtime (pattern), kProductId, AddressBuildId());
}

void OpenWebPage (WebPage page)
{
    if (page_opener)
        page_opener (WebPageAddress (page));
}
} // namespace stillwater
