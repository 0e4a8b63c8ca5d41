// The pause controller, the pause page and its confirmation dialogs under
// the real page manager, with keys through the real input update.
#include "game/menus/pause_menu.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "game/menus/menu_codes.h"
#include "game/menus/menu_pages.h"
#include "game/world/entities/game_control.h"
#include "game/world/game_systems.h"
#include "tests/game/menus/menu_page_host.h"

namespace {

class PauseMenuTest : public MenuPageHostTest {
protected:
    void SetUp() override {
        MenuPageHostTest::SetUp();
        game().scenario = 1;
        game().stage = 1;
        game().training = 0;
        state() = PauseMenuState{};
    }
    static PauseMenuState& state() { return GameSystems::Current().pauseMenu; }

    // One paused frame: keys as given, then the controller.
    int PauseFrame(std::initializer_list<int> held = {}) {
        ReleaseKeys();
        for (int key : held)
            kit::PushKeyEvent(key, true);
        Pump(kFrameSamples);
        ClearJobs(field_);
        ButtonPromptList::GetInstance().prompts.clear();
        return pauseMenu(&field_);
    }
    // Frames without keys until a result comes (at most `limit`).
    int RunUntilResult(int limit = 60) {
        for (int i = 0; i < limit; ++i)
            if (const int r = PauseFrame(); r != kPauseStillOpen) return r;
        return kPauseStillOpen;
    }
    int Tap(int key) {
        const int r = PauseFrame({key});
        return r != kPauseStillOpen ? r : PauseFrame();
    }
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(PauseFrame(), kPauseStillOpen);
    }
    std::string Label(const PauseDialogState& d, int row) { return d.rows[row].text; }
};

TEST_F(PauseMenuTest, FirstCallResetsRegistersAndReadsInputAtOnce) {
    pages().SetValue(kMenuRequestTraining, kMenuResultKey);  // left by the main menu
    EXPECT_EQ(PauseFrame({kCancel}), kPauseStillOpen);  // cancel on RESUME: closing starts
    for (MenuPage page : {pausePage, restartStageDialog, restartBossDialog, retryTrainingDialog, optionsPage,
                          quitConfirmDialog, inputConfigPage, displayConfigPage, calibrationPage})
        EXPECT_NE(pages().GetEntry(page), nullptr);
    EXPECT_EQ(RunUntilResult(), kPauseResume);
    EXPECT_FALSE(state().initialised);
    // The next pause starts afresh: no stale result.
    EXPECT_EQ(PauseFrame(), kPauseStillOpen);
    EXPECT_FALSE(pages().HasValue(kMenuResultKey));
}

TEST_F(PauseMenuTest, ScriptedResultsComeFirst) {
    scriptPauseMenuResults({kPauseQuit});
    EXPECT_EQ(PauseFrame({kCancel}), kPauseQuit);
    EXPECT_EQ(PauseFrame(), kPauseStillOpen);
}

TEST_F(PauseMenuTest, RestartIsSkippedWhereItCannotBeUsed) {
    struct Case {
        const char* name;
        int scenario, stage;
        uint8_t training;
        int cursorAfterDown;
    } cases[] = {
        {"normal stage", 1, 2, 0, kPauseRowRestart},
        {"tutorial", 0, 0, 0, kPauseRowConfig},
        {"staff roll", 1, 999, 0, kPauseRowConfig},
        {"training between sections", 1, 99, 1, kPauseRowConfig},
    };
    for (const Case& c : cases) {
        state() = PauseMenuState{};
        game().scenario = c.scenario;
        game().stage = c.stage;
        game().training = c.training;
        game().trainingSectionKey = 0;
        PauseFrame();
        Tap(kDownKey);
        EXPECT_EQ(state().page.cursor, c.cursorAfterDown) << c.name;
        Tap(kUpKey);
        EXPECT_EQ(state().page.cursor, kPauseRowResume) << c.name;
    }
    game().training = 0;
}

TEST_F(PauseMenuTest, HeldDownMovesOnFrameOneThenFortyFortyFive) {
    PauseFrame();
    int moves = 0;
    for (int f = 1; f <= 50; ++f) {
        const int before = state().page.cursor;
        PauseFrame({kDownKey});
        if (state().page.cursor != before) {
            ++moves;
            EXPECT_TRUE(f == 1 || f == 40 || f == 45 || f == 50) << f;
        }
    }
    EXPECT_EQ(moves, 4);
}

TEST_F(PauseMenuTest, CancelOffResumeOnlyJumpsThere) {
    PauseFrame();
    Tap(kDownKey);
    Tap(kDownKey);
    EXPECT_EQ(Tap(kCancel), kPauseStillOpen);
    EXPECT_EQ(state().page.cursor, kPauseRowResume);
    EXPECT_EQ(Tap(kOk), kPauseStillOpen);
    EXPECT_EQ(RunUntilResult(), kPauseResume);
}

TEST_F(PauseMenuTest, QuitHoldCountsDownThenLeavesAndReleaseRestores) {
    PauseFrame();
    Tap(kUpKey);  // QUIT
    ASSERT_EQ(state().page.cursor, kPauseRowQuit);
    Tap(kOk);
    ASSERT_TRUE(pages().IsActivated(quitConfirmDialog));
    Tap(kUpKey);  // YES
    PauseFrame({kOk});
    EXPECT_EQ(Label(state().quitConfirm, 0), "Are you sure? 19");
    PauseFrame();
    EXPECT_EQ(Label(state().quitConfirm, 0), "YES");
    for (int f = 1; f <= 20; ++f)
        ASSERT_EQ(PauseFrame({kOk}), kPauseStillOpen);
    EXPECT_EQ(Label(state().quitConfirm, 0), "Are you sure? 0");
    PauseFrame({kOk});  // 21st: the dialog closes
    EXPECT_EQ(RunUntilResult(), kPauseQuit);
}

TEST_F(PauseMenuTest, RestartBossDialogActsOnPressAndCancelReturns) {
    PauseFrame();
    Tap(kDownKey);
    Tap(kOk);
    ASSERT_TRUE(pages().IsActivated(restartStageDialog));
    EXPECT_EQ(state().restartStage.cursor, 1) << "starts on BACK";
    // ok and cancel in one frame do neither.
    PauseFrame({kOk, kCancel});
    PauseFrame();
    EXPECT_TRUE(pages().IsActivated(restartStageDialog));
    Idle(17);      // the pause page deactivates fully meanwhile
    Tap(kCancel);  // on BACK: back to the pause page
    Idle(17);
    EXPECT_TRUE(pages().IsActivated(pausePage));
    EXPECT_EQ(state().page.cursor, kPauseRowResume) << "set up again after a full deactivation";
    Tap(kDownKey);
    Tap(kOk);
    EXPECT_EQ(state().restartStage.cursor, 1) << "BACK keeps the dialog's cursor";
    Idle(17);  // still enabled: this time it comes in over 16 frames
    Tap(kUpKey);
    EXPECT_EQ(Tap(kOk), kPauseStillOpen);
    EXPECT_EQ(RunUntilResult(), kPauseRestartStage);
}

}  // namespace
