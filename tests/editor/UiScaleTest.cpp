/*
 * Tests the choice of UI resolution from the display. SnapScreenSize rounds a logical size and
 * snaps values close to common sizes. ChooseUiScale fills a UiScaleState with the display's scale,
 * its logical and physical sizes and each image set's ui size. It takes the resolution from the
 * scaling setting, or from the display when scaling is 0. Failures go to an Errors counter, and
 * log lines go to a logger each test installs and removes.
 */
#include "editor/UiScale.h"
#include "framework/Log.h"

#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using stillwater::Assets;
using stillwater::display_t;
using stillwater::Resolution;
using stillwater::UiScaleState;

namespace
{
Assets SetWithUi (int width, int height)
{
    // One set with a single ui image of the given size, also listed in names.
    Assets set;
    set.images["ui"] = juce::Image (juce::Image::ARGB, width, height, true);
    set.names = { "ui" };
    return set;
}

struct UiScaleTest : ::testing::Test
{
    filigree::test::CapturingLogger capture;
    stillwater::Errors errors;
    // The state persists between Choose calls within a test unless ResetToEmpty is called.
    UiScaleState state;
    void SetUp() override { stillwater::ForwardingLogger::Instance().Install (&capture); }
    void TearDown() override { stillwater::ForwardingLogger::Instance().Uninstall(); }

    void Choose (const std::map<Resolution, Assets>& images, int scaling, display_t display)
    {
        stillwater::ChooseUiScale (state, images, scaling, errors, display);
    }
};
} // namespace

TEST (UiScale, SnapsToCommonScreenSizesOrRounds)
{
    // 1918.5 and 1921.9 snap to 1920, while 1922 and 1917.5 just round. 1079 and 899 snap up to
    // 1080 and 900. Other values round to the nearest whole number.
    const std::pair<float, float> cases[] = {
        { 1918.5f, 1920.0f }, { 1921.9f, 1920.0f }, { 1922.0f, 1922.0f }, { 1917.5f, 1918.0f },
        { 1079.0f, 1080.0f }, { 1000.5f, 1001.0f }, { 899.0f, 900.0f },   { 12.2f, 12.0f },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (stillwater::SnapScreenSize (in), out) << in;
}

TEST_F (UiScaleTest, PhysicalSizeAndTheLogLine)
{
    Choose ({}, 0, { 2.0f, 1440.0f, 900.0f });
    // Physical size is logical size times scale: 1440 times 2 is 2880 and 900 times 2 is 1800.
    EXPECT_EQ (state.physicalWidth, 2880.0f);
    EXPECT_EQ (state.physicalHeight, 1800.0f);
    EXPECT_EQ (state.scale, 2.0f);
    ASSERT_EQ (capture.lines.size(), 1);
    EXPECT_EQ (capture.lines[0], "Scale: 2.000000, Logical: (1440.0,900.0) -> Physical: (2880.0,1800.0), Res 0");

    capture.lines.clear();
    // At scale 1 the physical size equals the logical size and no line is logged.
    Choose ({}, 0, { 1.0f, 1366.0f, 768.0f });
    EXPECT_EQ (state.physicalWidth, 1366.0f);
    EXPECT_EQ (state.physicalHeight, 768.0f);
    EXPECT_TRUE (capture.lines.isEmpty());
}

TEST_F (UiScaleTest, ResolutionChoice)
{
    std::map<Resolution, Assets> images;
    images.emplace (stillwater::kResolutionS, SetWithUi (648, 540));
    images.emplace (stillwater::kResolutionM, SetWithUi (1296, 1080));
    images.emplace (stillwater::kResolutionL, SetWithUi (1920, 1600));
    struct Case
    {
        int scaling;
        display_t display;
        int32_t expected;
    };
    // A set is taken only when its ui size is strictly below 0.75 of the display. 0.75 times 2560
    // is exactly 1920, so L is refused. 0.75 times 2600 is 1950, so L fits. A height of 2133 gives
    // 1599.75, which is below 1600. A scaling of 1 to 3 fixes resolution 0 to 2.
    const Case cases[] = {
        { 0, { 1.0f, 2560.0f, 2160.0f }, 1 },  // 1920 is exactly 0.75 x 2560: not smaller
        { 0, { 1.0f, 2561.0f, 2160.0f }, 1 },  // snapped back to 2560
        { 0, { 1.0f, 2600.0f, 2160.0f }, 2 },
        { 0, { 1.0f, 2600.0f, 2133.0f }, 1 },  // the height fails
        { 0, { 1.0f, 1366.0f, 768.0f }, 0 },
        { 2, { 2.0f, 3840.0f, 2160.0f }, 1 },  // fixed, even where 2 would fit
        { 1, { 2.0f, 3840.0f, 2160.0f }, 0 },
        { 3, { 1.0f, 800.0f, 600.0f }, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scaling);
        SCOPED_TRACE (c.display.logicalWidth);
        // Each case starts from an empty state, so no earlier choice carries over.
        state.ResetToEmpty();
        Choose (images, c.scaling, c.display);
        EXPECT_EQ (state.resolution, c.expected);
    }
    // The size of each set's ui image is recorded, here L's 1920 by 1600.
    EXPECT_EQ (state.uiSizes.at (stillwater::kResolutionL), (std::pair<float, float> (1920.0f, 1600.0f)));
    EXPECT_EQ (errors.Get(), 0);

    // A "scaling" outside 0..3 leaves the earlier choice in place.
    state.resolution = 2;
    Choose (images, 9, { 1.0f, 800.0f, 600.0f });
    EXPECT_EQ (state.resolution, 2);
    state.ResetToEmpty();
    // After a reset, -1 gives 0 even on a large display.
    Choose (images, -1, { 1.0f, 5120.0f, 2880.0f });
    EXPECT_EQ (state.resolution, 0);
}

TEST_F (UiScaleTest, MissingImagesAndNoImages)
{
    // With no image sets, no sizes are recorded and the resolution stays 0.
    Choose ({}, 0, { 1.0f, 5120.0f, 2880.0f });
    EXPECT_TRUE (state.uiSizes.empty());
    EXPECT_EQ (state.resolution, 0);

    // An empty set answers with its placeholder silently; a loaded set
    // without "ui" records code 3 and also gives the placeholder's size.
    std::map<Resolution, Assets> images;
    // Inserts a default, empty set for S.
    images[stillwater::kResolutionS];
    Choose (images, 0, { 1.0f, 1920.0f, 1080.0f });
    EXPECT_EQ (state.uiSizes.at (stillwater::kResolutionS), (std::pair<float, float> (64.0f, 64.0f)));
    EXPECT_EQ (errors.Get(), 0);

    // The M set holds an image but none named ui, which records error 3.
    images[stillwater::kResolutionM].images["other"] = juce::Image (juce::Image::ARGB, 8, 8, true);
    Choose (images, 0, { 1.0f, 1920.0f, 1080.0f });
    EXPECT_EQ (errors.Get(), 3);
    EXPECT_EQ (state.uiSizes.at (stillwater::kResolutionM), (std::pair<float, float> (64.0f, 64.0f)));
}

TEST_F (UiScaleTest, UnusableDisplaysFallBackAndTheScaleIsNeverZero)
{
    // Zero scale, NaN scale and a negative width each fall back to scale 1 and a 1920 by 1080
    // display.
    const display_t displays[] = {
        { 0.0f, 0.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1920.0f, 1080.0f },
        { 1.0f, -5.0f, 1080.0f },
    };
    for (const auto& d : displays)
    {
        Choose ({}, 0, d);
        EXPECT_EQ (state.scale, 1.0f);
        EXPECT_EQ (state.logicalWidth, 1920.0f);
        EXPECT_EQ (state.logicalHeight, 1080.0f);
        EXPECT_EQ (state.physicalWidth, 1920.0f);
    }

    // Whatever display this machine has (none, or Xvfb), the real lookup gives usable numbers.
    const auto main = stillwater::MainDisplay();
    EXPECT_GT (main.scale, 0.0f);
    EXPECT_GT (main.logicalWidth, 0.0f);
    EXPECT_GT (main.logicalHeight, 0.0f);
    // Without a display argument, the choice uses the real display.
    stillwater::ChooseUiScale (state, {}, 0, errors);
    EXPECT_GT (state.scale, 0.0f);
}
