/*
 * Checks the status line under the editor. StatusTextFor picks the text, and whether it is a link,
 * from the remote status, the hovered control id and whether the mouse is entering. ShowStatusText
 * applies that choice to a label: it adds a leading newline, sets the bounds and width, and makes
 * the label clickable. OpenStatusLink and WebPageAddress build page addresses only from the
 * configured base address and the build id. A RecordedOpener collects those addresses so the tests
 * can compare them.
 */
#include "editor/PagesSupport.h"
#include "editor/StatusLine.h"
#include "editor/WebPages.h"
#include "editor/product/UiTables.h"
#include "framework/ProductInfo.h"

#include <gtest/gtest.h>

using stillwater::RemoteStatus;

namespace
{
// Shared statuses for all tests: kNone carries no text, kNews one line, and kUpdate two lines
// joined by a newline.
const RemoteStatus kNone { stillwater::kRemoteNothing, {} };
const RemoteStatus kNews { stillwater::kRemoteNews, "New presets are out" };
const RemoteStatus kUpdate { stillwater::kRemoteNewVersion, "Update available.\nClick to download: v1.0.0" };

// Every test starts with an empty label and clickable false. ShowStatusText writes both of them
// and is handed editor as well.
struct StatusLineTest : ::testing::Test
{
    juce::Component editor; // stands in for the mouse listener
    juce::Label label { "helptext", {} };
    bool clickable = false;

    void Hover (const RemoteStatus& s, const std::string& id, bool entering)
    {
        // Every call passes the same 1.0f, so the bounds expected below are the ones that value
        // yields.
        stillwater::ShowStatusText (label, clickable, editor, 1.0f, s, id, entering);
    }
};
} // namespace

TEST (StatusText, HelpWhileHoveringElseTheUpdateMessage)
{
    struct case_t
    {
        RemoteStatus status;
        std::string id;
        bool entering;
        std::string text;
        bool link;
    };
    const auto help = stillwater::Tooltips.at ("reverb.size");
    // Read the table this way: entering a control that has a tooltip row shows its help without a
    // link. Leaving a control shows the status text, which is a link for news and updates. No news
    // or a failed check leaves the text empty and not a link.
    const case_t cases[] = {
        { kNone, "reverb.size", true, help, false },
        { kNews, "reverb.size", true, help, false },
        { kNews, "reverb.size", false, kNews.text, true },
        { kUpdate, "logo", false, kUpdate.text, true },
        { kNone, "reverb.size", false, "", false },
        { { stillwater::kRemoteFailed, {} }, "x", false, "", false },
        // An id without a row keeps the status text.
        { kNews, "bg", true, kNews.text, true },
    };
    for (const auto& c : cases)
    {
        // The choice is pure and is checked without touching a label.
        const auto t = stillwater::StatusTextFor (c.status, c.id, c.entering);
        EXPECT_EQ (t.text, c.text) << c.id;
        EXPECT_EQ (t.link, c.link) << c.id;
    }
}

TEST_F (StatusLineTest, HoverShowsHelpWithANewlineAndLeavingShowsTheStatus)
{
    EXPECT_TRUE (label.getText().isEmpty());
    Hover (kNone, "reverb.size", true);
    // The text starts with a newline, even for one-line help.
    EXPECT_EQ (label.getText().toStdString(), "\n" + stillwater::Tooltips.at ("reverb.size"));
    // With the fixed argument the line sits at 12,900, is 420 wide (the full area) and 168 high.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (12, 900, 420, 168));
    Hover (kNone, "reverb.size", false);
    EXPECT_TRUE (label.getText().isEmpty());
    EXPECT_FALSE (clickable);

    Hover (kUpdate, "reverb.size", false);
    EXPECT_EQ (label.getText().toStdString(), "\n" + kUpdate.text);
    // Two lines: the full width of the area.
    EXPECT_EQ (label.getWidth(), 420);
}

TEST_F (StatusLineTest, OneLineNewsIsNarrowedToItsText)
{
    // The font is set before hovering so the test can measure the expected width with the same
    // font.
    label.setFont (juce::Font (20.0f));
    Hover (kNews, "level", false);
    // Expected width is 1.1 times the measured text width, capped at 420. For example, text
    // measuring 200 px gives 220.
    const int expected = std::min (420, static_cast<int> (1.1f * label.getFont().getStringWidthFloat (kNews.text)));
    EXPECT_EQ (label.getWidth(), expected);
    EXPECT_LT (label.getWidth(), 420);
    // Hovering a control brings the full width back.
    Hover (kNews, "level", true);
    EXPECT_EQ (label.getWidth(), 420);
}

TEST_F (StatusLineTest, SameTextChangesNothing)
{
    Hover (kNone, "level", true);
    label.setBounds (1, 2, 3, 4); // a change would put the computed bounds back
    // Identical text leaves the label alone, so bounds set by hand survive.
    Hover (kNone, "level", true);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST_F (StatusLineTest, BecomesALinkOnceAndStaysOne)
{
    Hover (kNone, "level", true);
    EXPECT_FALSE (clickable);
    Hover (kNews, "level", true);
    EXPECT_TRUE (clickable);
    // As a link the label takes clicks itself but not for its children, and it shows a
    // pointing-hand cursor.
    bool self = false, children = false;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // Falling back to no status does not clear the flag.
    Hover (kNone, "level", false);
    EXPECT_TRUE (clickable);
}

TEST (StatusLink, OpensTheMatchingPageBuiltFromConstantsOnly)
{
    filigree::test::RecordedOpener opener;
    // The id must be exactly the compiled kBuildId and 40 characters long.
    const std::string id = stillwater::AddressBuildId();
    ASSERT_EQ (id.size(), 40u);
    EXPECT_EQ (id, std::string (stillwater::kBuildId));

    stillwater::OpenStatusLink (kNews);
    stillwater::OpenStatusLink (kUpdate);
    for (auto code : { stillwater::kRemoteNotStarted, stillwater::kRemoteRunning, stillwater::kRemoteFailed,
                       stillwater::kRemoteNothing })
        stillwater::OpenStatusLink ({ code, "https://evil.invalid/x" });
    // Whatever the descriptor said never reaches the address.
    stillwater::OpenStatusLink ({ stillwater::kRemoteNews, "\"; rm -rf / ; https://evil.invalid" });

    const std::string base = FILIGREE_CONFIGURED_BASE_URL "/plugins/filigree/";
    // Only the two news calls and the one update call record an address. Every other code opens
    // nothing.
    ASSERT_EQ (opener.addresses.size(), 3u);
    EXPECT_EQ (opener.addresses[0], base + "#news?v=" + id);
    EXPECT_EQ (opener.addresses[1], base + "download/?v=" + id);
    // The text carried by a news status is ignored, so the third address equals the first.
    EXPECT_EQ (opener.addresses[2], opener.addresses[0]);
    // The help page follows the same pattern as the others, with help/ as its path.
    EXPECT_EQ (stillwater::WebPageAddress (stillwater::WebPage::help), base + "help/?v=" + id);
}
