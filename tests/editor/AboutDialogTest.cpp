/*
 * Checks AboutDialog through a fixture that places it, hidden, at 960 x 720 inside a 1296 x 1080
 * parent. The fixture gives it an info callback that counts its calls and returns "calls: N", and
 * a close callback that counts closes. These counters let the tests see when diagnostics are
 * fetched and whether closing reached the callback. The other checks cover tab order, texts,
 * credit contents, layout at scale one and diagnostics drawn from a real processor.
 */
#include "editor/AboutDialog.h"
#include "editor/AboutTexts.h"
#include "editor/PagesSupport.h"
#include "editor/product/UiTables.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using filigree::test::Click;

namespace
{
struct AboutPageTest : ::testing::Test
{
    int infoCalls = 0;
    int closed = 0;
    juce::Component parent;
    std::unique_ptr<AboutDialog> page;

    void SetUp() override
    {
        // Each fetch bumps infoCalls before formatting, so the first fetch reads "calls: 1" and
        // the diagnostics text shows how many fetches have happened.
        page = std::make_unique<AboutDialog> (
            [this] { return "calls: " + std::to_string (++infoCalls); }, [this] { ++closed; });
        parent.setSize (1296, 1080);
        // addChildComponent leaves the dialog hidden, so nothing is fetched until a test shows it;
        // that is why diagnostics start empty and the first show reads "calls: 1".
        parent.addChildComponent (*page);
        page->setSize (960, 720);
    }
};
} // namespace

TEST_F (AboutPageTest, TitleTabsAndTexts)
{
    EXPECT_EQ (page->getName(), "about filigree 0.9.82");
    ASSERT_EQ (page->tabs.getNumTabs(), 4);
    const char* names[] = { "about", "thanks", "diagnostics", "licenses" };
    juce::Component* contents[] = { &page->aboutText, &page->thanksText, &page->diagnostics, &page->credits };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (page->tabs.getTabNames()[i], names[i]);
        EXPECT_EQ (page->tabs.getTabContentComponent (i), contents[i]);
        EXPECT_EQ (page->tabs.getTabBackgroundColour (i), juce::Colour (0xff000000));
    }
    // The about and thanks texts are shown after a leading newline, the credits exactly as stored.
    EXPECT_EQ (page->aboutText.getText().toStdString(), "\n" + stillwater::ProductDescription);
    EXPECT_EQ (page->thanksText.getText().toStdString(), "\n" + stillwater::ThanksText);
    EXPECT_EQ (page->credits.getText().toStdString(), stillwater::CreditsText);
    EXPECT_EQ (page->dismissButton.getButtonText(), "please let me see all the dials");
    EXPECT_TRUE (page->diagnostics.isEmpty());
    for (auto* e : { &page->credits, &page->diagnostics })
    {
        EXPECT_TRUE (e->isMultiLine());
        EXPECT_TRUE (e->isReadOnly());
        EXPECT_FALSE (e->isCaretVisible());
    }
}

TEST_F (AboutPageTest, CreditsNameWhatThisBuildContains)
{
    const auto& c = stillwater::CreditsText;
    for (const char* needle : { "JUCE 7.0.5", "GNU General Public License version 3", "VST3 SDK",
                                "Steinberg VST3 License", "fmt", "Onest", "Jura", "Noto Emoji",
                                "SIL OPEN FONT LICENSE Version 1.1", "5) The Font Software, modified or unmodified" })
        EXPECT_NE (c.find (needle), std::string::npos) << needle;
    EXPECT_EQ (c.find ("JUCE 8"), std::string::npos);
    // Every byte of the credits must be plain ASCII, below 128.
    for (char ch : c)
        EXPECT_LT (static_cast<unsigned char> (ch), 128u);
    // The full licence text closes the credits.
    EXPECT_NE (c.rfind ("OTHER DEALINGS IN THE FONT SOFTWARE."), std::string::npos);
    // The last occurrence must start within the final 60 characters, so nothing long follows the
    // licence.
    EXPECT_GT (c.rfind ("OTHER DEALINGS IN THE FONT SOFTWARE."), c.size() - 60);
    EXPECT_FALSE (stillwater::ThanksText.empty());
}

TEST_F (AboutPageTest, DiagnosticsRefreshWhenShownOnly)
{
    page->setVisible (true);
    EXPECT_EQ (page->diagnostics.getText(), "calls: 1");
    // Switching tabs, even onto diagnostics at index 2, fetches nothing; only showing the dialog
    // again does, as the second show reads "calls: 2".
    page->tabs.setCurrentTabIndex (2);
    page->tabs.setCurrentTabIndex (0);
    EXPECT_EQ (page->diagnostics.getText(), "calls: 1");
    page->setVisible (false);
    EXPECT_EQ (infoCalls, 1);
    page->setVisible (true);
    EXPECT_EQ (page->diagnostics.getText(), "calls: 2");
}

TEST_F (AboutPageTest, DismissHidesQuietlyCloseRunsTheCallback)
{
    page->setVisible (true);
    // Dismiss hides without the close callback; the close button hides and runs it once.
    Click (page->dismissButton);
    EXPECT_FALSE (page->isVisible());
    EXPECT_EQ (closed, 0);

    page->setVisible (true);
    Click (page->closeButton);
    EXPECT_FALSE (page->isVisible());
    EXPECT_EQ (closed, 1);
}

TEST_F (AboutPageTest, LayoutAtScaleOne)
{
    EXPECT_EQ (page->tabs.getTabBarDepth(), 48);
    EXPECT_EQ (page->tabs.getBounds(), juce::Rectangle<int> (26, 96, 907, 521));
    EXPECT_EQ (page->dismissButton.getBounds(), juce::Rectangle<int> (180, 636, 600, 48));
    EXPECT_FLOAT_EQ (page->credits.getFont().getHeight(), 19.2f);
    EXPECT_FLOAT_EQ (page->diagnostics.getFont().getHeight(), 19.2f);
}

TEST (AboutPage, DiagnosticsComeFromTheProcessor)
{
    filigree::test::TestProcessor processor;
    // GetInfoText is bound to a TestProcessor, so the text comes from the processor rather than a
    // counter, and no parent is needed to show it.
    AboutDialog page (std::bind (&stillwater::Processor::GetInfoText, &processor), [] {});
    page.setVisible (true);
    const auto text = page.diagnostics.getText();
    EXPECT_TRUE (text.startsWith ("plugin version: 0.9.82\nbuild date: ")) << text;
    EXPECT_TRUE (text.contains ("processing mode: 99"));
}
