/*
 * Runs ParseRemoteStatus and MakeRemoteStatus over a table of descriptor bodies, all judged at the
 * fixed kNow. Each case gives the expected status code, the status text and the packedVersion the
 * parse must record. Failing cases must also leave the parse invalid and empty. From the
 * expectations, versions pack as major·65536 + minor·256 + patch, and this build sits at 2386,
 * which is 0.9.82.
 */
#include "framework/UpdateDescriptor.h"

#include <gtest/gtest.h>

using namespace stillwater;

namespace
{
// Every case is judged at this moment.
const juce::Time kNow = juce::Time::fromISO8601 ("2025-06-01T12:00:00Z");

// packed is the packedVersion the parse must record, checked apart from what the status shows.
struct DescriptorCase
{
    const char* name;
    std::string body;
    RemoteStatusCode code;
    std::string text;
    uint32_t packed;
};

// Wraps the children in an XML declaration and an updates root; the root's name itself is not
// checked.
std::string Doc (const std::string& children) { return "<?xml version=\"1.0\"?>\n<updates>" + children + "</updates>"; }
// One year after and one year before kNow, for current and for expired news.
const std::string kNextYear = "2026-06-01T12:00:00Z";
const std::string kLastYear = "2024-06-01T12:00:00Z";
std::string News (const std::string& expires, const std::string& text) { return "<news expires=\"" + expires + "\">" + text + "</news>"; }
std::string Version (const std::string& id) { return "<version id=\"" + id + "\"/>"; }
std::string UpdateText (const std::string& id) { return "Update available.\nClick to download: v" + id; }
} // namespace

TEST (UpdateDescriptor, CasesOfTheDescriptor)
{
    // Long enough that the news text must come back cut to kMaxNewsChars characters.
    const std::string longNews (2000, 'n');
    // Worked values: 0.9.83 packs to 9·256 + 83 = 2387, above 2386, so it is newer. A part over
    // 255 keeps its low byte, so 300 becomes 44 (2348) and 339 becomes 83 (2387, newer). 1.x.7
    // gives 65536 + 7 = 65543. Ties keep the id listed first, and the first current news element
    // is taken even when it is empty.
    const std::vector<DescriptorCase> cases = {
        { "newer version", Doc (Version ("0.9.83")), kRemoteNewVersion, UpdateText ("0.9.83"), 2387 },
        { "same version, current news", Doc (Version ("0.9.82") + News (kNextYear, "Hello")), kRemoteNews, "Hello", 2386 },
        { "expired news", Doc (Version ("0.9.82") + News (kLastYear, "Old")), kRemoteNothing, "", 2386 },
        { "news without expires", Doc ("<news>No date</news>"), kRemoteNothing, "", 0 },
        { "news with empty expires", Doc ("<news expires=\"\">No date</news>"), kRemoteNothing, "", 0 },
        { "news with an unreadable date", Doc (News ("soon", "Bad date")), kRemoteNothing, "", 0 },
        { "news expiring exactly now is current", Doc (News ("2025-06-01T12:00:00Z", "Now")), kRemoteNews, "Now", 0 },
        { "first current news wins, skipping expired ones",
          Doc (News (kLastYear, "Old") + News (kNextYear, "First") + News (kNextYear, "Second")), kRemoteNews, "First", 0 },
        { "first current news empty: nothing shown", Doc (News (kNextYear, "") + News (kNextYear, "Second")), kRemoteNothing, "", 0 },
        { "first current news empty, newer version", Doc (News (kNextYear, "") + Version ("1.0.0")), kRemoteNewVersion,
          UpdateText ("1.0.0"), 65536 },
        { "newer version hides news", Doc (News (kNextYear, "Hello") + Version ("0.9.83")), kRemoteNewVersion,
          UpdateText ("0.9.83"), 2387 },
        { "news text includes nested elements", Doc (News (kNextYear, "Big <b>sale</b> today")), kRemoteNews, "Big sale today", 0 },
        { "news text is capped", Doc (News (kNextYear, longNews)), kRemoteNews, std::string ((size_t) kMaxNewsChars, 'n'), 0 },
        { "highest version wins, by packed value", Doc (Version ("1.2.3") + Version ("1.10.0")), kRemoteNewVersion,
          UpdateText ("1.10.0"), 68096 },
        { "ties keep the earlier id", Doc (Version ("1.0.0") + Version ("1.000.0")), kRemoteNewVersion, UpdateText ("1.0.0"), 65536 },
        { "two parts: valid, nothing newer", Doc (Version ("1.0")), kRemoteNothing, "", 0 },
        { "four parts ignored", Doc (Version ("9.9.9.9")), kRemoteNothing, "", 0 },
        { "missing id ignored", Doc ("<version/>"), kRemoteNothing, "", 0 },
        { "part above 255 keeps its low byte", Doc (Version ("0.9.300")), kRemoteNothing, "", 2348 },
        { "wrap-around can look newer", Doc (Version ("0.9.339")), kRemoteNewVersion, UpdateText ("0.9.339"), 2387 },
        { "wrap-around equal to this build", Doc (Version ("0.9.338")), kRemoteNothing, "", 2386 },
        { "non-numeric part counts as 0", Doc (Version ("1.x.7")), kRemoteNewVersion, UpdateText ("1.x.7"), 65543 },
        { "out-of-range part saturates", Doc (Version ("99999999999999999999999.0.0")), kRemoteNewVersion,
          UpdateText ("99999999999999999999999.0.0"), 255u << 16 },
        { "over-long id text is cut", Doc (Version ("1.0.0" + std::string (100, ' '))), kRemoteNewVersion,
          UpdateText ("1.0.0" + std::string ((size_t) kMaxVersionIdChars - 5, ' ')), 65536 },
        { "tags in other letter cases", Doc ("<NEWS expires=\"" + kNextYear + "\">Loud</NEWS><Version id=\"0.9.82\"/>"), kRemoteNews,
          "Loud", 2386 },
        { "root name is ignored", "<anything>" + Version ("0.9.83") + "</anything>", kRemoteNewVersion, UpdateText ("0.9.83"), 2387 },
        { "only grandchildren do not count", Doc ("<group>" + Version ("0.9.83") + "</group>"), kRemoteFailed, "", 0 },
        { "text ends at the first NUL", Doc (Version ("0.9.83")) + std::string (1, '\0') + "<<garbage", kRemoteNewVersion,
          UpdateText ("0.9.83"), 2387 },
        { "empty body", "", kRemoteFailed, "", 0 },
        { "root without news or version", Doc ("<item/>"), kRemoteFailed, "", 0 },
        { "html error page", "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>",
          kRemoteFailed, "", 0 },
        { "sloppy html", "<html><body><p>Bad gateway<br></body></html>", kRemoteFailed, "", 0 },
        { "plain text", "Service unavailable", kRemoteFailed, "", 0 },
        { "cut-off document", "<updates><version id=\"0.9.83\"/>", kRemoteFailed, "", 0 },
        { "DTD refused", "<!DOCTYPE u [<!ENTITY a \"&a;\">]><updates>" + Version ("0.9.83") + "</updates>", kRemoteFailed, "", 0 },
        { "not UTF-8", Doc (News (kNextYear, "caf\xe9")), kRemoteFailed, "", 0 },
    };
    for (const auto& c : cases)
    {
        // The parse and the status are checked apart: packedVersion can be set, as for an equal
        // version, while the status is Nothing.
        const auto parsed = ParseRemoteStatus (c.body, kNow);
        const auto status = MakeRemoteStatus (parsed);
        EXPECT_EQ (status.code, c.code) << c.name;
        EXPECT_EQ (status.text, c.text) << c.name;
        EXPECT_EQ (parsed.packedVersion, c.packed) << c.name;
        if (c.code == kRemoteFailed)
        {
            // Failure is the all-zero value.
            EXPECT_FALSE (parsed.valid) << c.name;
            EXPECT_TRUE (parsed.versionId.empty() && parsed.newsText.empty()) << c.name;
        }
    }
}

TEST (UpdateDescriptor, ExpiryIsJudgedAgainstTheGivenTime)
{
    // The expiry equals kNow: one second before it, the news is still current, and one second
    // after, its text is dropped.
    const auto body = Doc (News ("2025-06-01T12:00:00Z", "Sale"));
    EXPECT_EQ (ParseRemoteStatus (body, kNow - juce::RelativeTime::seconds (1)).newsText, "Sale");
    EXPECT_EQ (ParseRemoteStatus (body, kNow + juce::RelativeTime::seconds (1)).newsText, "");
}
