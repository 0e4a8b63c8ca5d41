/*
 * Drives showUnlockNotice one frame at a time and checks the draw jobs, sound requests, button
 * prompts, music fades and save slots it leaves behind, plus unlockNoticePose at its curve keys.
 * The fixture resets the sound, input and prompt singletons and the presenter before and after
 * each test. Frame clears every per-frame capture before calling the presenter, so each check sees
 * only that frame's output. Notices are queued into numbered slots of UnlockNoticeCategory in
 * GameStore. The presenter fades the cover and music in, runs its time T from 0 to 100, jumps to
 * 1000 on a press, and leaves at 1030. When a batch ends it clears the slots, restores the music
 * and writes the save files.
 */
#include "game/world/unlock_notice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "engine/core/save_file_handler.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "game/world/unlock_registry.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

// Raw codes for the sound the presenter requests and the label both of its prompts carry; the
// tests compare them as given.
constexpr StringCode kNoticeSound = 0xc8b3c0b056985862ull;
constexpr StringCode kPromptLabel = 0x1d764ed6b7fc8caaull;

// One presenter frame on captured jobs, sound calls and prompts.
class UnlockNoticeTest : public ::testing::Test {
protected:
    // Resetting the singletons and the presenter on both sides of a test keeps fades, queued
    // sounds, held inputs and presenter state from leaking between tests.
    void SetUp() override {
        SoundControl::GetInstance().ResetForTesting();
        InputControl::GetInstance().ResetForTesting();
        ButtonPromptList::GetInstance().prompts.clear();
        unlockNoticePresenter() = UnlockNoticePresenter{};
    }
    void TearDown() override {
        SoundControl::GetInstance().ResetForTesting();
        InputControl::GetInstance().ResetForTesting();
        ButtonPromptList::GetInstance().prompts.clear();
        unlockNoticePresenter() = UnlockNoticePresenter{};
    }

    UnlockNoticePresenter& presenter() { return unlockNoticePresenter(); }
    const BGMLayer& layer0() { return SoundControl::GetInstance().bgmLayers[0]; }
    // The presenter's sprite jobs are read from priority 20, so the field must have more than 20
    // priorities.
    std::vector<DrawJob>& jobs() { return field_.priorities[20].spriteJobs; }

    // One frame; `press` names a game input pressed this frame.
    bool Frame(const char* press = nullptr) {
        // Clearing every capture first means sizes such as one cover job or seven notice jobs
        // count only this frame. Each input is reset to 0 down frames, and `press` is set to 1,
        // which is what makes it a press this frame.
        for (DrawJobList& list : field_.priorities) list.spriteJobs.clear();
        ButtonPromptList::GetInstance().prompts.clear();
        SoundControl::GetInstance().requestQueue.clear();
        SoundControl::GetInstance().requestCounts.clear();
        for (const char* name : {"ok", "cancel", "pause"}) InputControl::GetInstance().GetGameInput(name)->downFrames = 0;
        if (press) InputControl::GetInstance().GetGameInput(press)->downFrames = 1;
        // Returns true while a batch is open, including while the cover rises; it returns false
        // when idle and while the cover falls after a batch.
        return showUnlockNotice(&field_);
    }
    // The cover is the first job of every frame that queues one.
    bool CoverAt(int dim) {
        if (jobs().empty()) return false;
        const DrawJob& c = jobs().front();
        return c.family == GraphCtrl::family_PlainBox && c.x == 0 && c.y == 0 && c.originX == 0 && c.originY == 0 &&
               c.scaleX == 640 && c.scaleY == 360 && c.color == 0 && c.blendMode == 17 && c.blendParam == dim;
    }
    // Runs frames until the open notice is gone (T back to -1), pressing
    // nothing; false when it never ends.
    bool RunOutNotice() {
        for (int i = 0; i < 2000; ++i) {
            if (presenter().time == 100) Frame("ok");
            else Frame();
            if (presenter().time == -1) return true;
        }
        return false;
    }

    // A fresh temporary directory and fresh save stores let the tests check that no save file
    // exists until a batch has ended.
    TempDir dir_{true};
    FreshSaveStores stores_;
    DrawField field_{32};
};

// With nothing queued the presenter keeps slot -1, draws nothing, starts no music fade and writes
// no save file.
TEST_F(UnlockNoticeTest, IdleWithoutNotices) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Frame());
        EXPECT_TRUE(jobs().empty());
    }
    EXPECT_EQ(presenter().slot, -1);
    EXPECT_FALSE(layer0().fading);
    EXPECT_FALSE(std::filesystem::exists(kGameSaveFileName));
}

// Ten frames raise the cover from 0 to 90 while T waits at 0. Only the first of them starts the
// music fade to 0.4 over 20. T then counts 1 to 70 with seven jobs a frame, and presses at 20, 30
// and 34 are ignored. Its one sound is requested at T 24, and both prompts appear only after T 60.
TEST_F(UnlockNoticeTest, CoverRisesThenTheNoticeAnimatesWithSoundInputAndPrompts) {
    unlockContent(UnlockPracticeMode, false);

    // The cover rises by 10 a frame; the notice waits at T = 0.
    for (int dim = 0; dim < 100; dim += 10) {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(CoverAt(dim)) << dim;
        EXPECT_EQ(jobs().size(), 1u);
        EXPECT_EQ(presenter().time, 0);
        if (dim == 0) {
            EXPECT_TRUE(layer0().fading);
            EXPECT_DOUBLE_EQ(layer0().fadeTo, 0.4);
            EXPECT_DOUBLE_EQ(layer0().fadeDuration, 20.0);
        }
    }

    for (int t = 1; t <= 70; ++t) {
        // Before T = 35 a press changes nothing.
        EXPECT_TRUE(Frame(t == 20 ? "ok" : t == 30 ? "cancel" : t == 34 ? "pause" : nullptr));
        ASSERT_EQ(presenter().time, t);
        EXPECT_EQ(presenter().frames, t);
        EXPECT_TRUE(CoverAt(100));
        ASSERT_EQ(jobs().size(), 7u);  // cover, panel, picture, three banner boxes, icon
        EXPECT_EQ(jobs()[2].family, UnlockPictureFamily);
        EXPECT_EQ(jobs()[2].id, UnlockPracticeMode);
        EXPECT_EQ(jobs()[6].family, UnlockIconFamily);
        EXPECT_EQ(jobs()[6].id, UnlockPracticeMode);

        if (t == 70) {  // settled: s = 1, w = 1, v = 1
            const auto& j = jobs();
            // Expected jobs 1 to 6 at T 70: the panel, the picture, the three banner boxes
            // stepping by (-5, -5) from the black one, and the icon tilted by 10·sin(280°).
            const struct {
                double x, y, sx, sy, angle;
                int param, colour;
            } want[] = {{640, 305, 210, 122.5, 360, 255, 0xffffff}, {640, 305, 0.5, 0.5, 360, 255, 0xffffff},
                        {645, 630, 250, 25, 0, 150, 0},                {640, 625, 250, 25, 0, 150, 0xffffff},
                        {635, 620, 250, 25, 0, 150, 0xffffff},         {200, 625, 2, 2, 10 * std::sin(280 * std::numbers::pi / 180), 255, 0xffffff}};
            for (int k = 0; k < 6; ++k) {
                const DrawJob& job = j[k + 1];
                EXPECT_NEAR(job.x, want[k].x, 1e-9) << k;
                EXPECT_NEAR(job.y, want[k].y, 1e-9) << k;
                EXPECT_NEAR(job.scaleX, want[k].sx, 1e-9) << k;
                EXPECT_NEAR(job.scaleY, want[k].sy, 1e-9) << k;
                EXPECT_NEAR(job.angle, want[k].angle, 1e-9) << k;
                EXPECT_EQ(job.blendMode, 17) << k;
                EXPECT_EQ(job.blendParam, want[k].param) << k;
                EXPECT_EQ(job.color, want[k].colour) << k;
                EXPECT_EQ(job.originX, 0.5) << k;
                EXPECT_EQ(job.originY, 0.5) << k;
            }
        }

        const auto& sounds = SoundControl::GetInstance().requestQueue;
        if (t == 24) {
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_EQ(sounds[0].key, kNoticeSound);
            EXPECT_DOUBLE_EQ(sounds[0].volume, 0.8);
            EXPECT_DOUBLE_EQ(sounds[0].playRate, 1.0);
            EXPECT_EQ(sounds[0].perFrameLimit, -999);
            EXPECT_EQ(sounds[0].delay, 0);
        } else {
            EXPECT_TRUE(sounds.empty()) << t;
        }

        const auto& prompts = ButtonPromptList::GetInstance().prompts;
        if (t > 60) {
            ASSERT_EQ(prompts.size(), 2u) << t;
            EXPECT_EQ(prompts[0].labelCode, kPromptLabel);
            EXPECT_EQ(prompts[0].inputCode, StrCode("ok"));
            EXPECT_EQ(prompts[1].labelCode, kPromptLabel);
            EXPECT_EQ(prompts[1].inputCode, StrCode("cancel"));
        } else {
            EXPECT_TRUE(prompts.empty()) << t;
        }
    }

    // The notice rests at 100 until a press, then leaves over 30 frames.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(Frame());
    // Left alone, T stays at 100 while frames keeps counting. Pause then counts as a press.
    EXPECT_EQ(presenter().time, 100);
    EXPECT_GT(presenter().frames, 100);
    EXPECT_TRUE(Frame("pause"));
    // The press jumps T to 1000. The prompts are still drawn that frame and are gone from T 1001.
    EXPECT_EQ(presenter().time, 1000);
    EXPECT_EQ(ButtonPromptList::GetInstance().prompts.size(), 2u);
    for (int t = 1001; t <= 1030; ++t) {
        EXPECT_TRUE(Frame());
        EXPECT_EQ(presenter().time, t);
        EXPECT_TRUE(ButtonPromptList::GetInstance().prompts.empty());
    }
    // The frame after T 1030 closes the notice and sets T back to -1.
    EXPECT_TRUE(Frame());
    EXPECT_EQ(presenter().time, -1);
}

// T 35 is the first time a press is taken. The loop stops at T 34, so the next frame reaches 35
// with cancel held and jumps to 1000.
TEST_F(UnlockNoticeTest, PressAtThirtyFiveClosesTheNotice) {
    queueUnlockNotice(UnlockScenario2);
    while (presenter().time < 34) Frame();
    EXPECT_TRUE(Frame("cancel"));
    EXPECT_EQ(presenter().time, 1000);
}

// Two notices in one batch: the second opens straight at T 1 with no cover rise and no new fade.
// The cover then falls over ten frames while Frame returns false. The following frame clears every
// slot, fades the music back to 1.0 over 20 and writes both save files, which do not exist before
// it.
TEST_F(UnlockNoticeTest, BatchRunsBackToBackThenRestoresMusicFreesSlotsAndSaves) {
    unlockContent(UnlockScenario2, false);
    unlockContent(UnlockItemOrsoline, false);
    ASSERT_TRUE(RunOutNotice());
    // Marks fadeTo with -1 so any new fade request on layer 0 would overwrite it and fail the
    // check below.
    SoundControl::GetInstance().bgmLayers[0].fadeTo = -1;  // mark: no new fade expected

    // The second opens at once: the cover stays at 100 and the music is not faded again.
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(CoverAt(100));
    EXPECT_EQ(presenter().currentId, UnlockItemOrsoline);
    EXPECT_EQ(presenter().time, 1);
    EXPECT_EQ(layer0().fadeTo, -1);
    ASSERT_TRUE(RunOutNotice());

    // The batch has run out: the cover falls by 10 a frame, inputs belong to the menu again.
    for (int dim = 100; dim > 0; dim -= 10) {
        EXPECT_FALSE(Frame());
        EXPECT_TRUE(CoverAt(dim)) << dim;
        EXPECT_EQ(jobs().size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(kGameSaveFileName));
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(jobs().empty());
    EXPECT_DOUBLE_EQ(layer0().fadeTo, 1.0);
    EXPECT_DOUBLE_EQ(layer0().fadeDuration, 20.0);
    for (int s = 0; s < kUnlockNoticeSlots; ++s) EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, s), 0u) << s;
    EXPECT_TRUE(std::filesystem::exists(kGameSaveFileName));
    EXPECT_TRUE(std::filesystem::exists(kSettingsFileName));
    EXPECT_EQ(presenter().phase, UnlockNoticePresenter::kBatchEnded);

    // Idle afterwards, reading slot 0 each frame.
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(jobs().empty());
}

TEST_F(UnlockNoticeTest, NoticeQueuedDuringTheFadeOutOpensTheNextBatch) {
    queueUnlockNotice(UnlockScenario2);
    ASSERT_TRUE(RunOutNotice());
    Frame();
    Frame();  // fading out; the scan has passed slot 1
    queueUnlockNotice(UnlockEndingSeen);
    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 1), UnlockEndingSeen);
    while (presenter().phase == UnlockNoticePresenter::kFadingOut) Frame();

    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 0), UnlockEndingSeen);
    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 1), 0u);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(presenter().currentId, UnlockEndingSeen);
    EXPECT_DOUBLE_EQ(layer0().fadeTo, 0.4);
}

// All slots are full and the presenter is set as if the last slot had just been shown. Within 20
// frames the batch must end without creating any key at or past kUnlockNoticeSlots, and with every
// slot cleared.
TEST_F(UnlockNoticeTest, NoSlotPastTheLastIsEverRead) {
    for (int s = 0; s < kUnlockNoticeSlots; ++s) GameStore().GetCode(UnlockNoticeCategory, s) = UnlockEndingSeen;
    // As after showing slot 99: the next reads run past the end.
    UnlockNoticePresenter& p = presenter();
    p.slot = 99;
    p.phase = UnlockNoticePresenter::kShowing;
    p.dim = 100;
    for (bool& shown : p.shown) shown = true;
    for (int i = 0; i < 20 && p.phase != UnlockNoticePresenter::kBatchEnded; ++i) Frame();
    EXPECT_EQ(p.phase, UnlockNoticePresenter::kBatchEnded);
    for (int key = kUnlockNoticeSlots; key < kUnlockNoticeSlots + 20; ++key)
        EXPECT_FALSE(GameStore().HasCode(UnlockNoticeCategory, key)) << key;
    for (int s = 0; s < kUnlockNoticeSlots; ++s) EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, s), 0u) << s;
}

// Queued slots are saved, so a notice written before a restart still opens on the first frame
// after the save is loaded again.
TEST_F(UnlockNoticeTest, QueuedNoticesShowAfterARestart) {
    unlockContent(UnlockScenario2, false);
    ASSERT_TRUE(WriteSaveFiles());
    GameStore().ResetForTesting();
    ASSERT_TRUE(GameStore().LoadFromFile(kGameSaveFileName));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(presenter().currentId, UnlockScenario2);
}

// With a null field nothing is drawn, but the presenter still advances. Ten frames raise the cover
// at T 0, and frames 11 to 15 take T from 1 to 5.
TEST_F(UnlockNoticeTest, WithoutAFieldNothingIsQueuedButTimeRuns) {
    queueUnlockNotice(UnlockScenario2);
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(showUnlockNotice(nullptr));
    EXPECT_EQ(presenter().time, 5);
}

// Before T 0 and at T 0 the pose is off screen at -240. The expected values ease as (2-u)u, with u
// = 1/3 for the banner at T 25 and u = 0.5 for the text at T 35. On leaving, they ease in as u²,
// with u = 7/30 for the panel (305 to 2000, 360 to 380 degrees) and u = 7/10 for the text at T
// 1007. The banner closes as 1-(2-u)u with u = 7/15. Times past 1030 hold the end pose.
TEST(UnlockNoticePose, CurvesAtTheirKeys) {
    const struct {
        int t;
        double panelY, panelAngle, banner, burst, alpha, offset;
    } cases[] = {
        {-1, -240, -240, 0, 0, 0, -20},
        {0, -240, -240, 0, 0, 0, -20},
        {25, 305, 360, (2 - 1.0 / 3) * (1.0 / 3), 0, 0, -20},
        {35, 305, 360, 1, 1, 255 * (2 - 0.5) * 0.5, -20 + 20 * (2 - 0.5) * 0.5},
        {100, 305, 360, 1, 1, 255, 0},
        {1000, 305, 360, 1, 1, 255, 0},
        {1007, 305 + 1695 * (7.0 / 30) * (7.0 / 30), 360 + 20 * (7.0 / 30) * (7.0 / 30), 1 - (2 - 7.0 / 15) * 7.0 / 15, 0,
         255 - 255 * 0.49, 20 * 0.49},
        {1030, 2000, 380, 0, 0, 0, 20},
        {1031, 2000, 380, 0, 0, 0, 20},
    };
    for (const auto& c : cases) {
        const UnlockNoticePose p = unlockNoticePose(c.t);
        EXPECT_NEAR(p.panelY, c.panelY, 1e-9) << c.t;
        EXPECT_NEAR(p.panelAngle, c.panelAngle, 1e-9) << c.t;
        EXPECT_NEAR(p.bannerWidth, c.banner, 1e-9) << c.t;
        EXPECT_NEAR(p.burstSize, c.burst, 1e-9) << c.t;
        EXPECT_NEAR(p.textAlpha, c.alpha, 1e-9) << c.t;
        EXPECT_NEAR(p.textOffset, c.offset, 1e-9) << c.t;
    }
}

// From T 30 to 60 a damped wave 0.3(1-l)cos(4π(l+l²)), with l = (t-30)/30, rides on the panel
// scale and on the icon, where the icon is the burst size plus the wave. The scale's base eases
// from 0.4 to 1 over three frames: at T 31 it is 0.4 + 0.6·(5/3)·(1/3) ≈ 0.733, and from T 33 it
// is 1. From T 1000 the burst shrinks by 1/7 a frame, leaving 4/7 at T 1003.
TEST(UnlockNoticePose, ScaleAndIconCarryTheDampedWave) {
    EXPECT_DOUBLE_EQ(unlockNoticePose(30).panelScale, 0.4);
    EXPECT_DOUBLE_EQ(unlockNoticePose(30).iconSize, 0.0);
    for (int t : {31, 33, 45, 59}) {
        const double l = (t - 30) / 30.0;
        const double wave = 0.3 * (1 - l) * std::cos(4 * std::numbers::pi * (l + l * l));
        const UnlockNoticePose p = unlockNoticePose(t);
        EXPECT_NEAR(p.panelScale - wave, t >= 33 ? 1.0 : 0.4 + 0.6 * (2 - (t - 30) / 3.0) * (t - 30) / 3.0, 1e-9) << t;
        EXPECT_NEAR(p.iconSize - p.burstSize, wave, 1e-9) << t;
    }
    EXPECT_DOUBLE_EQ(unlockNoticePose(60).panelScale, 1.0);
    EXPECT_DOUBLE_EQ(unlockNoticePose(1020).panelScale, 1.0);  // the panel keeps its size while leaving
    EXPECT_NEAR(unlockNoticePose(1003).burstSize, 1 - 3.0 / 7, 1e-9);
}

}  // namespace
