#include "engine/base/save_access_animator.h"

#include <string>

#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::Pixels;

// Writes a solid picture as a PNG file.
void WritePicture(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const int image = test_support::SolidImage(w, h, r, g, b, 255);
    ASSERT_EQ(kit::SaveImagePng(image, path.c_str(), true), 0) << path;
    kit::DeleteImage(image);
}

class SaveAccessAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::EnsureKitWindow();
        dir.Write("asset/loading/save-io/.keep", "");
        WritePicture("asset/loading/save-io/save-icon.png", 24, 24, 255, 0, 0);
        WritePicture("asset/loading/save-io/save-usagi-1.png", 4, 4, 0, 255, 0);
        WritePicture("asset/loading/save-io/save-usagi-2.png", 4, 4, 0, 0, 255);
        WritePicture("asset/loading/save-io/text-notice.png", 30, 12, 255, 255, 255);
        anim.saveBegun = anim.saveDone = anim.loadBegun = anim.loadDone = 0;
        anim.saving = false;
        anim.scale = 0.5;
        anim.LoadImages();
        ASSERT_NE(anim.iconImage, -1);
        ASSERT_NE(anim.noticeImage, -1);
    }
    void TearDown() override {
        for (int image : {anim.noticeImage, anim.iconImage, anim.characterImage1, anim.characterImage2}) {
            kit::DeleteImage(image);
        }
    }
    // One frame on a black back buffer.
    Pixels Frame() {
        test_support::FillScreen(kit::kBackBuffer, 0, 0, 0, 255);
        anim.draw();
        return test_support::ReadBack(kit::kBackBuffer);
    }
    static bool Black(const Pixels& p) {
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            if (p.rgba[i] | p.rgba[i + 1] | p.rgba[i + 2]) return false;
        }
        return true;
    }

    TempDir dir{true};
    TestSaveAccessAnimator& anim = TestSaveAccessAnimator::GetInstance();
};

TEST_F(SaveAccessAnimatorTest, NeverSignalledDrawsNothing) {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Black(Frame()));
    EXPECT_EQ(anim.frameCounter, 0);
    EXPECT_EQ(anim.timer, 0);
}

TEST_F(SaveAccessAnimatorTest, ASaveShowsIconAndNoticeFor270FramesFadingOverTheLast20) {
    // Icon centred at (1180 k, 90 k), the notice at (900 k, 90 k), k = 0.5.
    anim.NotifySaveBegin();
    Pixels p = Frame();
    ASSERT_GT(p.w, 600);
    EXPECT_EQ(p.at(594, 45)[0], 255);  // the icon, beside the character
    EXPECT_EQ(p.at(590, 45)[1], 255);  // character frame 1 at the centre
    EXPECT_EQ(p.at(450, 45)[2], 255);  // the notice
    EXPECT_EQ(p.at(593, 49)[0], 255);  // the icon spans 12 pixels
    anim.NotifySaveDone();

    int shown = 1;
    for (int frame = 2; frame <= 275; ++frame) {
        p = Frame();
        if (Black(p)) continue;
        ++shown;
        const int timerBefore = 270 - frame + 1;
        const int alpha = timerBefore >= 20 ? 255 : timerBefore * 255 / 20;
        SCOPED_TRACE(frame);
        EXPECT_NEAR(p.at(594, 45)[0], alpha, 1);
        EXPECT_NEAR(p.at(450, 45)[0], alpha, 1);
        // The character hops between its two frames every 30 frames.
        const bool second = anim.frameCounter % 60 >= 30;
        EXPECT_NEAR(p.at(590, 45)[second ? 2 : 1], alpha, 1);
    }
    EXPECT_EQ(shown, 270);
}

TEST_F(SaveAccessAnimatorTest, ALoadShows25FramesHigherUpWithoutNotice) {
    anim.NotifyLoadBegin();
    anim.draw();
    anim.NotifyLoadDone();
    Pixels p = Frame();
    EXPECT_EQ(p.at(594, 37)[0], 255);  // the icon at y = 75 k
    EXPECT_EQ(p.at(590, 37)[1], 255);  // the character
    EXPECT_EQ(p.at(593, 49)[0], 0);    // where the save icon reaches
    EXPECT_EQ(p.at(450, 37)[0], 0);    // no notice
    int shown = 2;
    while (!Black(Frame())) ++shown;
    EXPECT_EQ(shown, 25);
}

TEST_F(SaveAccessAnimatorTest, AnOpenSaveKeepsTheTimerFull) {
    anim.NotifySaveBegin();
    for (int i = 0; i < 400; ++i) anim.draw();
    EXPECT_EQ(anim.timer, 269);
    EXPECT_TRUE(anim.saving);
    // A load signalled while a save is open changes nothing.
    anim.NotifyLoadBegin();
    anim.draw();
    EXPECT_TRUE(anim.saving);
    anim.NotifySaveDone();
    anim.NotifyLoadDone();
    anim.timer = 0;
}

}  // namespace
