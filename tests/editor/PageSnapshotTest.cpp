// Renders each page as it looks at scale 1 and checks its frame and content
// are drawn; with FILIGREE_SNAPSHOT_DIR set it also writes the pictures there.
#include "editor/AboutDialog.h"
#include "editor/PagesSupport.h"
#include "editor/PluginSettings.h"
#include "editor/PresetsDialog.h"
#include "support/TempHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Adds the page to a throwaway 1296 by 1080 parent, shows it, and pumps messages so queued layout
// and repaints arrive. It then captures only the page's own bounds at scale 1.0 and detaches the
// page before returning, so each page can be snapshotted again from a fresh parent.
juce::Image Snapshot (PluginDialog& page, const char* fileName)
{
    juce::Component editor;
    editor.setSize (1296, 1080);
    editor.addChildComponent (page);
    // addChildComponent leaves the child hidden, so the page must be made visible or the snapshot
    // would be empty.
    page.setVisible (true);
    filigree::test::PumpMessages (10);
    const auto img = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    if (const char* dir = std::getenv ("FILIGREE_SNAPSHOT_DIR"))
    {
        const auto file = juce::File (juce::String (dir)).getChildFile (fileName);
        // JUCE's FileOutputStream appends to an existing file, so without this delete a rerun
        // would leave two pictures in one file.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (img, out);
    }
    editor.removeChildComponent (&page);
    return img;
}

// Counts pixels that differ from black. The title band is y 12 to 60 across the full width, and
// the content area is given per page.
void ExpectFrameAndContent (const juce::Image& img, juce::Rectangle<int> content)
{
    const juce::Colour black (0xff000000);
    // Title band and content both carry ink; the panel is black in between.
    EXPECT_GT (filigree::test::Ink (img, { 0, 12, img.getWidth(), 48 }, black), 200);
    // The content rectangle must hold more than 1000 non-black pixels, which a blank panel cannot
    // reach.
    EXPECT_GT (filigree::test::Ink (img, content, black), 1000);
    // The close disc.
    EXPECT_EQ (img.getPixelAt (36, 36), juce::Colour (0xffff3c55));
}
} // namespace

// Page sizes are whole grid units of 48 pixels: presets 816×720 is 17×15, settings 768×696 is
// 16×14.5, and about 960×720 is 20×15.
TEST (PageSnapshot, EveryPageDrawsItsFrameAndContent)
{
    filigree::test::TempHome home;
    filigree::test::TestProcessor processor;
    processor.presets.Load (juce::File (FILIGREE_TEST_DATA_DIR).getChildFile ("../../resources/filigree.presets"));
    // More than ten presets are required, so the list has enough rows to fill its content area.
    ASSERT_GT (processor.presets.Count(), 10);

    PresetsDialog presets (&processor.presets, [&processor] (int r) { processor.setCurrentProgram (r); }, [] {});
    presets.setSize (816, 720);
    // Set before the snapshot, so the picture is taken with current preset index 3.
    processor.presets.current = 3;
    ExpectFrameAndContent (Snapshot (presets, "page-presets.png"), { 12, 96, 792, 548 });

    PluginSettings settings (&processor.errors, [] {});
    settings.setSize (768, 696);
    ExpectFrameAndContent (Snapshot (settings, "page-settings.png"), { 48, 96, 672, 420 });

    // The info text is fetched through the processor at draw time rather than passed as a fixed
    // string.
    AboutDialog about (std::bind (&stillwater::Processor::GetInfoText, &processor), [] {});
    about.setSize (960, 720);
    ExpectFrameAndContent (Snapshot (about, "page-about.png"), { 26, 96, 907, 521 });
}
