// The licence page: scrolling, the spring back past either end, leaving, and
// the image's fade-in once the page is live.
#include "game/menus/license_page.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/app_class.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_state.h"
#include "tests/game/menus/menu_page_host.h"

namespace {

// This is the image's draw-job id, used to pick its jobs out of the capture.
constexpr uint64_t kImage = StrCode("license-notices");

class LicensePageTest : public MenuPageHostTest {
protected:
    LicensePageState& state() { return menuScreens().license; }
    int ImageAlpha() {
        const std::vector<CapturedJob> jobs = CaptureJobs(field_, kImage);
        // Returns -1 when the image was not drawn that frame, and otherwise the first job's blend
        // parameter.
        return jobs.empty() ? -1 : jobs.front().blendParam;
    }
};

TEST_F(LicensePageTest, TheImageShowsOnlyOnceLiveAndFadesInOver16Frames) {
    pages().Register(HostPage);
    pages().Register(licensePage);
    pages().Enable(HostPage);
    openMenuPage(HostPage, licensePage, false);
    int activatingFrames = 0;
    // The loop is capped at 40 frames. Until the page is activated the image must not be drawn at
    // all.
    while (!pages().IsActivated(licensePage) && activatingFrames < 40) {
        Frame();
        if (!pages().IsActivated(licensePage)) {
            EXPECT_EQ(ImageAlpha(), -1);
        }
        ++activatingFrames;
    }
    ASSERT_TRUE(pages().IsActivated(licensePage));
    int previous = ImageAlpha();
    for (int f = 0; f < 15; ++f) {
        Frame();
        // The alpha rises strictly for 15 frames while staying below 255, and reaches 255 on the
        // 16th.
        EXPECT_GT(ImageAlpha(), previous) << f;
        EXPECT_LT(ImageAlpha(), 255) << f;
        previous = ImageAlpha();
    }
    Frame();
    EXPECT_EQ(ImageAlpha(), 255);
    const CapturedJob image = CaptureJobs(field_, kImage).front();
    EXPECT_EQ(image.x, AppClass::GetInstance().GetScreenWidth() * 0.5) << "centred";
    EXPECT_EQ(image.originY, 0.0);
    // The image's origin is its top edge, with x at half the screen width.
    EXPECT_NEAR(image.scaleX, 0.66666, 1e-9);
}

TEST_F(LicensePageTest, HeldKeysScrollAndTheImageSpringsBackPastEitherEnd) {
    Open(licensePage);
    for (int f = 0; f < 3; ++f)
        Frame({kDownKey});
    // Each held frame scrolls by 25, so three frames give -75.
    EXPECT_DOUBLE_EQ(state().y, -75.0);
    state().y = -1000.0;
    Frame({kDownKey});
    // The lower bound is -986. A held step from -1000 goes to -1025, which is 39 past the bound,
    // and 0.33 of that 39 is pulled back: -1025 + 12.87 = -1012.13.
    EXPECT_NEAR(state().y, -1025.0 + 39.0 * 0.33, 1e-9) << "held: 25 further, a third of the excess back";
    double before = state().y;
    for (int f = 0; f < 40; ++f) {
        Frame();
        EXPECT_GE(state().y, before);
        // Once released, y climbs toward the bound every frame and never overshoots it.
        EXPECT_LE(state().y, -986.0);
        before = state().y;
    }
    EXPECT_NEAR(state().y, -986.0, 0.01) << "settled at the bound";
    state().y = 0.0;
    Frame({kUpKey});
    // At the top, up moves y to 25, and a third of that excess is pulled back, giving 16.75.
    EXPECT_NEAR(state().y, 25.0 - 25.0 * 0.33, 1e-9);
    for (int f = 0; f < 40; ++f)
        Frame();
    EXPECT_NEAR(state().y, 0.0, 0.01);
    Frame({kUpKey, kDownKey});
    EXPECT_NEAR(state().y, 0.0, 0.01) << "both held cancel out";
}

TEST_F(LicensePageTest, OkOrCancelLeavesWithoutASoundAndBothTogetherDoNothing) {
    for (int key : {kOk, kCancel}) {
        pages().Reset();
        Open(licensePage);
        // Pressing OK and cancel together in the same frame must leave the page live.
        Frame({kOk, kCancel});
        EXPECT_TRUE(pages().IsActivated(licensePage));
        Frame();
        Frame({key});
        EXPECT_EQ(pages().GetEntry(licensePage)->usability, kPageDeactivating) << key;
        EXPECT_EQ(pages().GetEntry(HostPage)->usability, kPageActivating) << key;
        // The host starts activating at once, with no predecessor to wait on, and neither menu
        // sound plays.
        EXPECT_EQ(pages().GetEntry(HostPage)->predecessor, nullptr) << "without wait";
        EXPECT_TRUE(SoundsOf(kMenuCancelSE).empty());
        EXPECT_TRUE(SoundsOf(kMenuDecideSE).empty());
        // These frames let the transition finish before the next loop iteration resets the pages.
        for (int f = 0; f < 20; ++f)
            Frame();
    }
}

TEST_F(LicensePageTest, EachVisitStartsAtTheTop) {
    Open(licensePage);
    for (int f = 0; f < 10; ++f)
        Frame({kDownKey});
    // After 10 held frames the page has scrolled well down (about -250), so returning to 0 on the
    // next visit is a real reset.
    ASSERT_LT(state().y, -200.0);
    Press(kCancel);
    for (int f = 0; f < 20; ++f)
        Frame();
    openMenuPage(HostPage, licensePage, false);
    for (int f = 0; f < 40 && !pages().IsActivated(licensePage); ++f)
        Frame();
    ASSERT_TRUE(pages().IsActivated(licensePage));
    EXPECT_DOUBLE_EQ(state().y, 0.0);
}

}  // namespace
