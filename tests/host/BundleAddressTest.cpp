// The maker's address as the built bundle carries it: a build configured with
// another base must not keep the placeholder host in any address, help and
// update alike.
#include "host/HostRun.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

TEST (BundleAddress, CarriesTheConfiguredBaseAndNoPlaceholderHost)
{
    const std::string configured = FILIGREE_CONFIGURED_BASE_URL;
    const std::string placeholderHost = juce::URL (FILIGREE_PLACEHOLDER_BASE_URL).getDomain().toStdString();
    ASSERT_NE (placeholderHost.find (".invalid"), std::string::npos) << placeholderHost;
    // ".invalid" is reserved for names that resolve nowhere: any such host is a placeholder.
    if (configured.find (".invalid") != std::string::npos)
        GTEST_SKIP() << "built with a placeholder address (" << configured
                     << "); configure FILIGREE_UPDATE_BASE_URL with another base";

    const auto library = juce::File (filigree::test::BundlePath()).getChildFile ("Contents/x86_64-linux/filigree.so");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (library.loadFileAsData (bytes)) << library.getFullPathName();
    const std::string_view image (static_cast<const char*> (bytes.getData()), bytes.getSize());

    // The configured base is there, so the scan reads the right file.
    EXPECT_NE (image.find (configured), std::string_view::npos) << configured;
    // GCC may copy a constant string's last bytes from an immediate ("...audio.inv"
    // in the data, "alid" in the code), so the host is also looked for cut short.
    const auto cutShort = placeholderHost.substr (0, placeholderHost.size() - 4);
    for (const std::string& placeholder : { cutShort, std::string (".invalid") })
        EXPECT_TRUE (image.find (placeholder) == std::string_view::npos) << "the bundle holds " << placeholder;
}
