// The pause controller, the pause page and its confirmation dialogs under
// the real page manager, with keys through the real input update.
#include "game/menus/pause_menu.h"

#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "game/assembly/game_systems.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_pages.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/training_stats.h"
#include "tests/game/menus/menu_page_host.h"

namespace {

// How many cursor, decide and cancel sounds were queued.
struct Sounds {
    // Counts of queued requests, not the sounds themselves; the defaulted == lets one EXPECT_EQ
    // compare all three counts.
    size_t cursor, decide, cancel;
    bool operator==(const Sounds&) const = default;
};

// Found by googletest through argument-dependent lookup, so a failed Sounds comparison prints the
// three counts instead of raw bytes.
void PrintTo(const Sounds& s, std::ostream* os) {
    *os << "{cursor " << s.cursor << ", decide " << s.decide << ", cancel " << s.cancel << "}";
}

class PauseMenuTest : public MenuPageHostTest {
protected:
    // Every test starts in scenario 1, stage 1, outside training, with a default PauseMenuState,
    // so one down from RESUME reaches RESTART and the first controller call sets everything up
    // from scratch.
    void SetUp() override {
        MenuPageHostTest::SetUp();
        game().scenario = 1;
        game().stage = 1;
        game().training = 0;
        state() = PauseMenuState{};
    }
    // The state lives in GameSystems::Current(), so tests reset it by assigning a default value
    // rather than through the controller.
    static PauseMenuState& state() { return GameSystems::Current().pauseMenu; }

    // One paused frame: keys as given, then the controller.
    int PauseFrame(std::initializer_list<int> held = {}) {
        // Releasing everything first means a key is down only on frames that list it; listing it
        // on consecutive calls reads as a held key. Draw jobs and prompts are cleared before the
        // controller runs, so what a test captures afterwards belongs to this frame alone.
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
        // Gives kPauseStillOpen if `limit` frames pass without a result, so a test expecting a
        // real result fails instead of looping.
        for (int i = 0; i < limit; ++i)
            if (const int r = PauseFrame(); r != kPauseStillOpen) return r;
        return kPauseStillOpen;
    }
    int Tap(int key) {
        // A result on the press frame is returned at once; otherwise the release frame's result is
        // returned.
        const int r = PauseFrame({key});
        return r != kPauseStillOpen ? r : PauseFrame();
    }
    void Idle(int frames) {
        // Asserts that nothing resolves while no key is pressed; tests use it to wait out page
        // transitions of about 16 frames.
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(PauseFrame(), kPauseStillOpen);
    }
    std::string Label(const PauseDialogState& d, int row) { return d.rows[row].text; }
    static void ClearSounds() { SoundControl::GetInstance().requestQueue.clear(); }
    // Counts requests queued since the last ClearSounds, so each check covers only the frames
    // since then.
    static Sounds SoundsSoFar() {
        return {SoundsOf(kMenuCursorSE).size(), SoundsOf(kMenuDecideSE).size(), SoundsOf(kMenuCancelSE).size()};
    }
    // The pause opened and RESTART chosen: the restart dialog is live.
    void OpenRestartDialog(MenuPage dialog) {
        // The first frame opens the pause on RESUME, one down reaches RESTART and ok opens
        // whichever restart dialog the caller's game state selects: a live boss start player or an
        // open training section changes it.
        PauseFrame();
        Tap(kDownKey);
        ASSERT_EQ(state().page.cursor, kPauseRowRestart);
        Tap(kOk);
        ASSERT_TRUE(pages().IsActivated(dialog));
    }
    // The sounds of one frame with `key` pressed (the next frame releases it).
    Sounds SoundsOfPress(int key) {
        // Counts are read before the release frame, so only the press frame's sounds are counted.
        ClearSounds();
        PauseFrame({key});
        const Sounds heard = SoundsSoFar();
        PauseFrame();
        return heard;
    }
    // Frames without keys until a result comes; how many it took.
    int FramesUntilResult(int& result) {
        // Counting starts at 1, so a result on the first frame gives 1; -1 means none came within
        // 60 frames.
        for (int i = 1; i <= 60; ++i)
            if ((result = PauseFrame()) != kPauseStillOpen) return i;
        return -1;
    }
};



TEST_F(PauseMenuTest, FirstCallResetsRegistersAndReadsInputAtOnce) {
    pages().SetValue(kMenuRequestTraining, kMenuResultKey);  // left by the main menu
    EXPECT_EQ(PauseFrame({kCancel}), kPauseStillOpen);  // cancel on RESUME: closing starts
    // Every page the pause can reach is registered by that first call, before any of them is
    // opened.
    for (MenuPage page : {pausePage, restartStageDialog, restartBossDialog, retryTrainingDialog, optionsPage,
                          quitConfirmDialog, inputConfigPage, displayConfigPage, calibrationPage})
        EXPECT_NE(pages().GetEntry(page), nullptr);
    EXPECT_EQ(RunUntilResult(), kPauseResume);
    // Resolving clears the state, so the next pause registers and sets up everything again.
    EXPECT_FALSE(state().initialised);
    // The next pause starts afresh: no stale result.
    EXPECT_EQ(PauseFrame(), kPauseStillOpen);
    // The main menu's leftover value was removed by the first call rather than returned as a
    // result.
    EXPECT_FALSE(pages().HasValue(kMenuResultKey));
}

TEST_F(PauseMenuTest, ScriptedResultsComeFirst) {
    // The scripted result is returned before any input is read; only one is queued here, so the
    // next frame runs the real menu.
    scriptPauseMenuResults({kPauseQuit});
    EXPECT_EQ(PauseFrame({kCancel}), kPauseQuit);
    EXPECT_EQ(PauseFrame(), kPauseStillOpen);
}

TEST_F(PauseMenuTest, RestartIsSkippedWhereItCannotBeUsed) {
    struct Case {
        const char* name;
        int scenario, stage;
        uint8_t training;
        // The row one down from RESUME reaches: RESTART where it can be used, CONFIG where RESTART
        // is skipped.
        int cursorAfterDown;
    } cases[] = {
        {"normal stage", 1, 2, 0, kPauseRowRestart},
        {"tutorial", 0, 0, 0, kPauseRowConfig},
        {"staff roll", 1, 999, 0, kPauseRowConfig},
        {"training between sections", 1, 99, 1, kPauseRowConfig},
    };
    for (const Case& c : cases) {
        // Reset per case so the first frame of each case decides again which rows can be used.
        state() = PauseMenuState{};
        game().scenario = c.scenario;
        game().stage = c.stage;
        game().training = c.training;
        // Only the training case depends on this: with training on and no open section, RESTART is
        // skipped, whereas the retry tests open a section.
        TrainingStats::GetInstance().sectionOpen = false;
        PauseFrame();
        Tap(kDownKey);
        EXPECT_EQ(state().page.cursor, c.cursorAfterDown) << c.name;
        Tap(kUpKey);
        EXPECT_EQ(state().page.cursor, kPauseRowResume) << c.name;
    }
    game().training = 0;
}

// Frame 1 moves, holding on moves again at frame 40 and then every fifth frame, so 50 held frames
// give moves at 1, 40, 45 and 50.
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
    // Cancel off RESUME only moves the cursor there; the pause stays open until cancel or ok is
    // used on RESUME itself.
    EXPECT_EQ(Tap(kCancel), kPauseStillOpen);
    EXPECT_EQ(state().page.cursor, kPauseRowResume);
    EXPECT_EQ(Tap(kOk), kPauseStillOpen);
    EXPECT_EQ(RunUntilResult(), kPauseResume);
}

TEST_F(PauseMenuTest, QuitHoldCountsDownThenLeavesAndReleaseRestores) {
    PauseFrame();
    // Up from RESUME wraps round to QUIT.
    Tap(kUpKey);  // QUIT
    ASSERT_EQ(state().page.cursor, kPauseRowQuit);
    Tap(kOk);
    ASSERT_TRUE(pages().IsActivated(quitConfirmDialog));
    // YES is the row above the dialog's starting row.
    Tap(kUpKey);  // YES
    PauseFrame({kOk});
    // The countdown starts at 20 and loses one each held frame, so the first frame already shows
    // 19.
    EXPECT_EQ(Label(state().quitConfirm, 0), "Are you sure? 19");
    PauseFrame();
    // Releasing ok before the countdown ends restores the label.
    EXPECT_EQ(Label(state().quitConfirm, 0), "YES");
    for (int f = 1; f <= 20; ++f)
        ASSERT_EQ(PauseFrame({kOk}), kPauseStillOpen);
    // Twenty held frames bring it to 0; the dialog acts on the 21st, and the result arrives once
    // it has closed.
    EXPECT_EQ(Label(state().quitConfirm, 0), "Are you sure? 0");
    PauseFrame({kOk});  // 21st: the dialog closes
    EXPECT_EQ(RunUntilResult(), kPauseQuit);
}

TEST_F(PauseMenuTest, RestartStageDialogActsOnPressAndCancelReturns) {
    PauseFrame();
    Tap(kDownKey);
    Tap(kOk);
    ASSERT_TRUE(pages().IsActivated(restartStageDialog));
    // Row 1 is BACK in this two-row dialog.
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
    // Row 0 acts on a single press with no countdown, unlike YES in the quit dialog.
    Tap(kUpKey);
    EXPECT_EQ(Tap(kOk), kPauseStillOpen);
    EXPECT_EQ(RunUntilResult(), kPauseRestartStage);
}

// A live boss start player turns RESTART into a three-row dialog with BACK on row 2. Row 0 acts on
// the press frame: the result is written, one decide sound plays and the dialog starts leaving,
// but the controller returns the result only 16 to 18 frames later.
TEST_F(PauseMenuTest, RestartBossFightActsOnThePressFrame) {
    game().bossStartPlayer.flags |= kEntityLive;
    OpenRestartDialog(restartBossDialog);
    EXPECT_EQ(state().restartBoss.cursor, 2) << "starts on BACK";
    EXPECT_EQ(Label(state().restartBoss, 0), "RESTART BOSS FIGHT");
    Tap(kUpKey);
    Tap(kUpKey);
    ASSERT_EQ(state().restartBoss.cursor, 0);
    ClearSounds();
    EXPECT_EQ(PauseFrame({kOk}), kPauseStillOpen);
    EXPECT_EQ(pages().GetValue(kMenuResultKey), kPauseRestartBoss) << "written on the press frame";
    EXPECT_TRUE(pages().IsDeactivating(restartBossDialog));
    EXPECT_EQ(SoundsSoFar(), (Sounds{0, 1, 0}));
    int result = 0;
    const int frames = FramesUntilResult(result);
    EXPECT_EQ(result, kPauseRestartBoss);
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 18);
    // Resolved: the next pause sets the dialog up again, on BACK.
    OpenRestartDialog(restartBossDialog);
    EXPECT_EQ(state().restartBoss.cursor, 2);
}

// Row 1 counts down from 32: the first held frame shows 31, the 32nd shows 0 and the 33rd writes
// kPauseRestartStage and plays decide. While held, the row's description and colour switch to
// their hold versions and revert on release.
TEST_F(PauseMenuTest, RestartThisStageInTheBossDialogNeedsAHold) {
    game().bossStartPlayer.flags |= kEntityLive;
    OpenRestartDialog(restartBossDialog);
    Tap(kUpKey);
    ASSERT_EQ(state().restartBoss.cursor, 1);
    // A reference into the state, so it reflects each frame's changes.
    const MenuEntry& row = state().restartBoss.rows[1];
    // A single press only starts the countdown; release puts the row back.
    PauseFrame({kOk});
    EXPECT_EQ(Label(state().restartBoss, 1), "Are you sure? 31");
    EXPECT_EQ(row.description, kDialogDescRestartStageHold);
    EXPECT_EQ(row.colour, 0x990000);
    PauseFrame();
    EXPECT_EQ(Label(state().restartBoss, 1), "RESTART THIS STAGE");
    EXPECT_EQ(row.description, kDialogDescRestartStage);
    EXPECT_TRUE(pages().IsActivated(restartBossDialog));
    // Held through: 0 on the 32nd frame, acting on the 33rd.
    for (int f = 1; f <= 32; ++f)
        ASSERT_EQ(PauseFrame({kOk}), kPauseStillOpen);
    EXPECT_EQ(Label(state().restartBoss, 1), "Are you sure? 0");
    EXPECT_FALSE(pages().HasValue(kMenuResultKey));
    ClearSounds();
    PauseFrame({kOk});
    EXPECT_EQ(pages().GetValue(kMenuResultKey), kPauseRestartStage);
    EXPECT_EQ(SoundsSoFar(), (Sounds{0, 1, 0}));
    EXPECT_EQ(RunUntilResult(), kPauseRestartStage);
}

TEST_F(PauseMenuTest, MovingOntoTheHoldRowWithOkHeldLongActsAtOnce) {
    game().bossStartPlayer.flags |= kEntityLive;
    PauseFrame();
    Tap(kDownKey);
    // ok stays held from the press that opened the dialog, which never sees it.
    for (int f = 0; f < 40; ++f)
        ASSERT_EQ(PauseFrame({kOk}), kPauseStillOpen);
    ASSERT_TRUE(pages().IsActivated(restartBossDialog));
    EXPECT_EQ(state().restartBoss.cursor, 2);
    EXPECT_FALSE(pages().HasValue(kMenuResultKey));
    // Moving onto row 1 with ok held for 40 frames acts in that same frame, with no countdown.
    PauseFrame({kOk, kUpKey});
    EXPECT_EQ(pages().GetValue(kMenuResultKey), kPauseRestartStage);
}

TEST_F(PauseMenuTest, CancelInADialogJumpsToBackThenReturns) {
    game().bossStartPlayer.flags |= kEntityLive;
    OpenRestartDialog(restartBossDialog);
    Tap(kUpKey);
    Tap(kUpKey);
    // Cancel off BACK only jumps there and plays the cancel sound.
    EXPECT_EQ(SoundsOfPress(kCancel), (Sounds{0, 0, 1}));
    EXPECT_EQ(state().restartBoss.cursor, 2);
    EXPECT_TRUE(pages().IsActivated(restartBossDialog));
    // Cancel on BACK plays decide as well and sends the pause page back in, which takes about 17
    // frames.
    EXPECT_EQ(SoundsOfPress(kCancel), (Sounds{0, 1, 1})) << "on BACK";
    Idle(17);
    EXPECT_TRUE(pages().IsActivated(pausePage));
    EXPECT_FALSE(pages().IsActivated(restartBossDialog));
}

TEST_F(PauseMenuTest, PausePageSounds) {
    PauseFrame();
    struct Step {
        const char* name;
        int key;
        Sounds sounds;
    } steps[] = {
        {"down", kDownKey, {1, 0, 0}},
        {"cancel off RESUME", kCancel, {0, 0, 1}},
        {"cancel on RESUME", kCancel, {0, 1, 1}},
    };
    for (const Step& step : steps) EXPECT_EQ(SoundsOfPress(step.key), step.sounds) << step.name;
    EXPECT_EQ(RunUntilResult(), kPauseResume);
    // ok on a row that opens a page decides.
    PauseFrame();
    Tap(kUpKey);
    EXPECT_EQ(SoundsOfPress(kOk), (Sounds{0, 1, 0}));
    // BACK chosen by ok in the quit dialog: decide, then cancel.
    EXPECT_EQ(SoundsOfPress(kOk), (Sounds{0, 1, 1}));
}

TEST_F(PauseMenuTest, RetryTrainingDialogFollowsTheTrainingMode) {
    struct Case {
        const char* name;
        int trainingStage;
        const char* label;
        int holdFrames;  // 0: acts on the press
        int result;
        // On the acting frame only: a held row plays decide when it acts, a press row plays none.
        size_t decideSounds;  // on the acting frame
    } cases[] = {
        {"section training", 2, "RETRY", 0, kPauseRetry, 0},
        {"boss rush", 99, "RESTART BOSSRUSH", 32, kPauseRestartBossRush, 1},
    };
    for (const Case& c : cases) {
        state() = PauseMenuState{};
        game().training = 1;
        game().trainingStage = c.trainingStage;
        TrainingStats::GetInstance().sectionOpen = true;
        OpenRestartDialog(retryTrainingDialog);
        EXPECT_EQ(state().retryTraining.cursor, 1) << c.name;
        EXPECT_EQ(Label(state().retryTraining, 0), c.label) << c.name;
        Tap(kUpKey);
        // For boss rush the label counts 31 down to 0 over 32 held frames and the 33rd acts; for
        // section training the loop is empty and the first press acts.
        for (int f = 1; f <= c.holdFrames; ++f) {
            ASSERT_EQ(PauseFrame({kOk}), kPauseStillOpen) << c.name;
            ASSERT_EQ(Label(state().retryTraining, 0), "Are you sure? " + std::to_string(c.holdFrames - f)) << c.name;
        }
        ClearSounds();
        PauseFrame({kOk});
        EXPECT_EQ(pages().GetValue(kMenuResultKey), c.result) << c.name;
        EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), c.decideSounds) << c.name;
        EXPECT_EQ(RunUntilResult(), c.result) << c.name;
    }
    game().training = 0;
}

TEST_F(PauseMenuTest, RetryTrainingDialogReadsTheStageEveryFrameAndBackOnlyCancels) {
    game().training = 1;
    game().trainingStage = 2;
    TrainingStats::GetInstance().sectionOpen = true;
    OpenRestartDialog(retryTrainingDialog);
    EXPECT_EQ(Label(state().retryTraining, 0), "RETRY");
    // The label follows the training stage on the very next frame, without reopening.
    game().trainingStage = 99;
    PauseFrame();
    EXPECT_EQ(Label(state().retryTraining, 0), "RESTART BOSSRUSH");
    // Unlike BACK in the other dialogs, ok on BACK here plays only cancel.
    EXPECT_EQ(SoundsOfPress(kOk), (Sounds{0, 0, 1})) << "BACK by ok";
    Idle(17);
    EXPECT_TRUE(pages().IsActivated(pausePage));
    game().training = 0;
}

TEST_F(PauseMenuTest, TheFourRowsAndTheirPlaces) {
    PauseFrame();
    const struct {
        const char* label;
        int x, y;
    } rows[] = {{"RESUME", 300, 400}, {"RESTART", 320, 450}, {"CONFIG", 340, 500}, {"QUIT", 360, 550}};
    for (int i = 0; i < kPauseRowCount; ++i) {
        const MenuEntry& row = state().page.rows[i];
        EXPECT_EQ(std::string(row.text), rows[i].label);
        EXPECT_EQ(row.x, rows[i].x) << rows[i].label;
        EXPECT_EQ(row.y, rows[i].y) << rows[i].label;
        EXPECT_EQ(row.colour, 0x000000) << rows[i].label;
        EXPECT_EQ(row.priority, 31) << rows[i].label;
        EXPECT_EQ(row.scale, 6.0) << rows[i].label;
    }
    EXPECT_EQ(state().page.rows[kPauseRowQuit].description, kPauseDescQuit);
    // A fresh state makes the next frame build the rows again, now in training, which changes
    // QUIT's description.
    state() = PauseMenuState{};
    game().training = 1;
    PauseFrame();
    EXPECT_EQ(state().page.rows[kPauseRowQuit].description, kPauseDescBackToTraining);
    game().training = 0;
}

TEST_F(PauseMenuTest, ConfigOpensTheOptionsAndBackReturnsToAQuietPageOnResume) {
    PauseFrame();
    Tap(kDownKey);
    Tap(kDownKey);
    ASSERT_EQ(state().page.cursor, kPauseRowConfig);
    Tap(kOk);
    // The pause page must leave fully before the options page finishes coming in; that full leave
    // is what clears its initialised flag.
    for (int i = 0; i < 40 && !pages().IsActivated(optionsPage); ++i) PauseFrame();
    ASSERT_TRUE(pages().IsActivated(optionsPage));
    EXPECT_FALSE(state().page.initialised) << "the pause page deactivated fully";
    // At most four cancels back out of the options pages, stopping as soon as the pause page
    // starts coming back.
    for (int i = 0; i < 4 && !pages().IsActivating(pausePage, true); ++i) Tap(kCancel);
    ASSERT_TRUE(pages().IsActivating(pausePage, true)) << "the options page's Back returns here";
    // The page comes back on RESUME and reads no input while it comes in.
    int quietFrames = 0;
    while (!pages().IsActivated(pausePage) && quietFrames < 40) {
        // Down is held on every frame the page comes in, yet the cursor must stay on RESUME.
        PauseFrame({kDownKey});
        EXPECT_EQ(state().page.cursor, kPauseRowResume);
        ++quietFrames;
    }
    EXPECT_GE(quietFrames, 16);
    // Coming back ends no pause, so 60 idle frames give no result.
    EXPECT_EQ(RunUntilResult(), kPauseStillOpen) << "the pause goes on";
}

}  // namespace
