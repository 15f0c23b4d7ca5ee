#pragma once
// The maker's web pages that the editor opens: help, download and news. Every
// address is made of the build's maker address (FILIGREE_UPDATE_BASE_URL, the
// same base as the update check's), constants and the build identifier only;
// nothing read from the network ever becomes part of one.
#include <functional>
#include <string>

namespace stillwater
{
enum class WebPage
{
    help,
    download,
    news,
};

// Opens an address in the system's browser. Process-wide so that tests can
// replace it; the default hands the address to juce::URL::launchInDefaultBrowser.
using PageOpener = std::function<void (const std::string& address)>;
extern PageOpener page_opener;

// The build identifier as it goes into addresses: 40 lower-case hex
// characters, else 40 zeros.
std::string AddressBuildId();

std::string WebPageAddress (WebPage page);
void OpenWebPage (WebPage page);
} // namespace stillwater
