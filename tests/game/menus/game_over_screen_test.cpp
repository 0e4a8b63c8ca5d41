// The game-over screen frame by frame: its phases, the rows it offers, the
// confirm counter, the help items and their effect on the snapshots, the
// training attempt it closes, and what it queues on the field.
#include "game/menus/game_over_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/app_class.h"
#include "engine/media/game_input.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "game/hud/hud_state.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/player/doll_and_contract.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/progress/training_stats.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/looks_fixture.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

// Language codes passed to `SetLanguage`: the row spacing and the second line of labels depend on
// them.
constexpr StringCode kJapanese = 0x001ae3fc6733cf42ull;
constexpr StringCode kEnglish = 0x0000d09e50062b77ull;

class GameOverScreenTest : public LooksFixture {
protected:
    // The player is live, dying and at 0 HP, so the screen runs as after a knock-out. Music layer
    // 0 plays so its fade and stop can be seen. The seven inputs are asserted to exist because
    // `Frame` writes through their pointers.
    void SetUp() override {
        LooksFixture::SetUp();
        AppClass::GetInstance().SetLanguage(kEnglish);
        game().scenario = 1;
        game().stage = 2;
        player().flags = kEntityLive | kEntityDying;
        player().x = player().prevX = 0;
        player().hp = 0;
        player().maxHp = 10000;
        SoundControl& sound = SoundControl::GetInstance();
        for (BGMLayer& layer : sound.bgmLayers) layer = BGMLayer{};
        sound.bgmLayers[0].key = StrCode("stage1");
        sound.bgmLayers[0].playing = true;
        for (const char* name : {"ok", "charge", "cancel", "menu-up", "menu-down", "menu-left", "menu-right"})
            ASSERT_NE(InputControl::GetInstance().GetGameInput(name), nullptr) << name;
    }
    // The language is app-wide, so it is set back to English even when a test changed it.
    void TearDown() override {
        AppClass::GetInstance().SetLanguage(kEnglish);
        LooksFixture::TearDown();
    }

    Entity& player() { return live().player; }
    // The screen keeps its phase, frame, cursor, confirm count and similar counters in the
    // player's `animWork` slots. These are read through the `kGameOver` slot names.
    int W(int slot) { return player().animWork[slot]; }

    // One frame with these inputs held (a held input counts its frames on).
    void Frame(std::initializer_list<const char*> held = {}) {
        // The held counts are rebuilt each frame: an input held on consecutive frames goes 1, 2,
        // 3, and any input not listed falls back to 0.
        std::map<std::string, int> next;
        for (const char* name : held) next[name] = held_[name] + 1;
        held_ = next;
        for (const char* name : {"ok", "charge", "cancel", "menu-up", "menu-down", "menu-left", "menu-right"}) {
            const auto it = held_.find(name);
            InputControl::GetInstance().GetGameInput(name)->downFrames = it == held_.end() ? 0 : it->second;
        }
        // Jobs, primitive counts and the sound queue are cleared first, so every check sees this
        // one frame only.
        ClearJobs(field_);
        Primitive::GetInstance().ResetCounts();
        SoundControl::GetInstance().requestQueue.clear();
        gameOverScreen(&field_, characterType_);
    }
    void Frames(int n, std::initializer_list<const char*> held = {}) {
        for (int i = 0; i < n; ++i) Frame(held);
    }
    // Through the defeat to the first menu frame.
    void ToMenu() {
        // The defeat takes 159 frames, so frame 160 is the first menu frame.
        Frames(160);
        ASSERT_EQ(W(kGameOverPhase), kGameOverMenu);
    }
    // A one-frame press then a release. Cursor moves do not repeat while held, so each step needs
    // its own tap.
    void Tap(const char* input) {
        Frame({input});
        Frame();
    }
    std::vector<std::string> RowLabels() {
        GameOverRow rows[kGameOverMaxRows];
        std::vector<std::string> out;
        for (int i = 0, n = gameOverRows(player(), rows); i < n; ++i) out.push_back(rows[i].label);
        return out;
    }
    // The glyph text queued on row y (give or take the jitter) from x on.
    std::string GlyphsOnRow(double y, double fromX = 0.0) {
        std::string text;
        for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont))
            if (j.y > y - 3 && j.y < y + 3 && j.x >= fromX) text += static_cast<char>(j.id);
        return text;
    }

    // Passed to the screen every frame; the help-item tests change it to pick the character.
    int characterType_ = 0;
    std::map<std::string, int> held_;
    FreshSaveStores stores_;
    TempDir dir_{true};  // the save files the screen writes land here
};

TEST_F(GameOverScreenTest, FirstFrameFadesTheMusicAndDimsTheField) {
    // The frame counter is reset to 1 whatever the drawing code left in it.
    player().animWork[kGameOverFrame] = 77;  // left by the live drawing
    Frame();
    EXPECT_EQ(W(kGameOverFrame), 1);
    EXPECT_EQ(W(kGameOverAction), kGameOverNoAction);
    EXPECT_EQ(W(kGameOverChosenItem), -1);
    // The knock-out stage is taken from `game().stage`, which `SetUp` set to 2.
    EXPECT_EQ(W(kGameOverKnockoutStage), 2);
    EXPECT_NE(player().flags & kEntityKnockedOut, 0u) << "no pause from now on";
    const BGMLayer& layer = SoundControl::GetInstance().bgmLayers[0];
    EXPECT_TRUE(layer.fading);
    EXPECT_EQ(layer.fadeTo, 0.0);
    EXPECT_EQ(layer.fadeDuration, 45.0);
    EXPECT_EQ(hudState().displayLevelFrames, 60);
    // Over 60 frames, display level 0 goes to 0 and levels 1 to 3 to 1.
    EXPECT_EQ(hudState().displayLevelTo[0], 0.0);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(hudState().displayLevelTo[i], 1.0) << i;
}

TEST_F(GameOverScreenTest, NoDisplayMoveWhileSimulating) {
    game().simulating = 1;
    Frame();
    game().simulating = 0;
    EXPECT_EQ(hudState().displayLevelFrames, 0);
}

TEST_F(GameOverScreenTest, FrameHundredStopsTheMusicAndClearsThePoolsButKeepsTheDoll) {
    // A particle moving with the doll's react key counts as the doll. Frame 100 keeps it while it
    // clears the bullet pools.
    Entity* doll = createParticle(0);
    doll->movementKey = StrCode(kDollReactKey);
    Entity* bullet = createProjectile();
    ASSERT_NE(bullet, nullptr);
    Frames(99);
    EXPECT_TRUE(bullet->isLive());
    EXPECT_TRUE(SoundControl::GetInstance().bgmLayers[0].key != 0 && SoundControl::GetInstance().bgmLayers[0].playing);
    Frame();
    EXPECT_FALSE(bullet->isLive());
    EXPECT_FALSE(SoundControl::GetInstance().bgmLayers[0].playing);
    EXPECT_EQ(findParticleByMovement(StrCode(kDollReactKey)), doll) << "the doll stays beside the player";
    Frames(59);
    EXPECT_EQ(W(kGameOverPhase), kGameOverDefeat);
    Frame();
    // The defeat phase lasts to frame 159 and the menu begins on frame 160.
    EXPECT_EQ(W(kGameOverPhase), kGameOverMenu) << "frame 160";
}

TEST_F(GameOverScreenTest, TheBossRushGoesToItsOwnMenu) {
    game().training = 1;
    // Training with training stage 99 is treated as the boss rush, which has two rows with no
    // hold.
    game().trainingStage = 99;
    Frames(160);
    EXPECT_EQ(W(kGameOverPhase), kGameOverBossRushMenu);
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"RETRY the boss rush", "Go back to training menu"}));
    GameOverRow rows[kGameOverMaxRows];
    gameOverRows(player(), rows);
    EXPECT_EQ(rows[0].hold, 0);
    EXPECT_EQ(rows[1].hold, 0);
    EXPECT_EQ(rows[1].action, kGameOverToTitle);
    game().training = 0;
}

TEST_F(GameOverScreenTest, RowsFollowTheStageTheBossSnapshotAndTheHelpItems) {
    struct Case {
        int stage;
        bool boss;
        bool help;
        std::vector<std::string> labels;
        std::vector<int> actions;
        std::vector<int> holds;
    } cases[] = {
        {1, false, false, {"RESTART this stage", "Go back to title screen"}, {2, 3}, {0, 40}},
        {1, true, false, {"RESTART the boss fight", "START a new game", "Go back to title screen"}, {0, 2, 3}, {0, 40, 40}},
        {3, false, false, {"RESTART this stage", "START a new game", "Go back to title screen"}, {1, 2, 3}, {0, 40, 40}},
        {3, true, true,
         {"RESTART the boss fight", "RESTART this stage", "START a new game", "Go back to title screen", "Use an item"},
         {0, 1, 2, 3, 4},
         {0, 32, 40, 40, 0}},
        {1, false, true, {"RESTART this stage", "Go back to title screen", "Use an item"}, {2, 3, 4}, {0, 40, 0}},
    };
    // Actions: 0 restart boss, 1 restart stage, 2 new game, 3 title, 4 item. On stage 1, RESTART
    // this stage carries the new-game action and START a new game is left out. New game and title
    // need a 40-frame hold; among these cases the stage restart needs 32 only where the boss row
    // sits above it.
    for (const Case& c : cases) {
        const std::string name = "stage " + std::to_string(c.stage) + (c.boss ? " boss" : "") + (c.help ? " help" : "");
        player().animWork[kGameOverKnockoutStage] = c.stage;
        player().animWork[kGameOverKnockoutBoss] = c.boss;
        player().animWork[kGameOverPhase] = kGameOverMenu;
        helpItemOffer().available = c.help;
        GameOverRow rows[kGameOverMaxRows];
        const int n = gameOverRows(player(), rows);
        EXPECT_EQ(RowLabels(), c.labels) << name;
        ASSERT_EQ(n, static_cast<int>(c.actions.size())) << name;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(rows[i].action, c.actions[i]) << name << " row " << i;
            EXPECT_EQ(rows[i].hold, c.holds[i]) << name << " row " << i;
        }
    }
}

TEST_F(GameOverScreenTest, OkHeldThroughTheDefeatConfirmsTheFirstRowOnTheSecondMenuFrame) {
    game().stage = 1;
    // Ok held across frame 160 starts the confirm count there, so the next frame confirms row 0,
    // which has no hold.
    Frames(160, {"ok"});  // the last is the first menu frame: the counter starts
    EXPECT_EQ(W(kGameOverPhase), kGameOverMenu);
    Frame({"ok"});
    EXPECT_EQ(W(kGameOverPhase), kGameOverLeaving);
    EXPECT_EQ(W(kGameOverAction), kGameOverNewGame) << "stage 1's RESTART starts a new game";
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
}

TEST_F(GameOverScreenTest, AHoldRowNeedsItsFortyFramesAndAMoveStartsAgain) {
    ToMenu();
    Tap("menu-down");  // START a new game
    Tap("menu-down");  // Go back to title screen
    ASSERT_EQ(W(kGameOverCursor), 2);
    // 30 held frames, then two moves (up and back down) end on the title row with the count back
    // at 0.
    Frames(30, {"ok"});
    Frame({"ok", "menu-up"});  // the move zeroes the count
    Frame({"ok", "menu-down"});
    EXPECT_EQ(W(kGameOverConfirm), 0);
    Frames(40, {"ok"});
    // The count reaches 40 on the 40th held frame, yet the phase only changes on the frame after.
    EXPECT_EQ(W(kGameOverPhase), kGameOverMenu) << "the counter reaches 40 on this frame";
    Frame({"ok"});
    EXPECT_EQ(W(kGameOverPhase), kGameOverLeaving);
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u) << "going back plays cancel";
    EXPECT_TRUE(SoundsOf(kMenuDecideSE).empty());
}

TEST_F(GameOverScreenTest, CancelDoesNothingInTheMenuAndUpWraps) {
    ToMenu();
    Tap("cancel");
    EXPECT_EQ(W(kGameOverPhase), kGameOverMenu);
    Frame({"menu-up"});
    // Up from row 0 wraps to the last of the three rows.
    EXPECT_EQ(W(kGameOverCursor), 2);
    EXPECT_EQ(SoundsOf(kMenuCursorSE).size(), 1u);
    Frame({"menu-up"});
    EXPECT_EQ(W(kGameOverCursor), 2) << "no repeat";
}

TEST_F(GameOverScreenTest, LeavingWritesTheSavesOnPhaseFrameTwentySixThenGoesBack) {
    ToMenu();
    Tap("menu-down");
    Tap("menu-down");
    // The title row's 40-frame hold plus the leaving frame.
    Frames(41, {"ok"});
    ASSERT_EQ(W(kGameOverPhase), kGameOverLeaving);
    Frames(25);
    EXPECT_EQ(game().backToTitle, 0);
    EXPECT_FALSE(std::filesystem::exists(kSettingsFileName));
    // The saves are written and `backToTitle` set on the 26th frame of the leaving phase, not the
    // 25th.
    Frame();  // phase frame 26
    EXPECT_EQ(game().backToTitle, 1);
    EXPECT_TRUE(std::filesystem::exists(kSettingsFileName)) << "the save files are written first";
    EXPECT_TRUE(std::filesystem::exists(kGameSaveFileName));
}

TEST_F(GameOverScreenTest, RestartTheBossFightRestoresTheBossSnapshotAndAStartedScreenBeginsAgain) {
    player().flags = kEntityLive;
    // Both snapshots are taken while the player is live: the stage start at the default attack,
    // the boss start at attack 5.
    game().saveStageStartPlayer();
    player().attackLevel = 5;
    game().saveBossStartPlayer();
    player().flags |= kEntityDying;
    ToMenu();
    // With a boss snapshot the first row is RESTART the boss fight. The first ok frame starts the
    // count and the second confirms it.
    Frame({"ok"});
    Frame({"ok"});
    ASSERT_EQ(W(kGameOverAction), kGameOverRestartBoss);
    // After 26 leaving frames the boss snapshot is back, with attack 5 and no knock-out flag.
    Frames(26);
    EXPECT_EQ(player().flags & kEntityKnockedOut, 0u) << "the restored player is not knocked out";
    EXPECT_EQ(player().attackLevel, 5);
    // A second knock-out starts from phase 0 again.
    player().flags |= kEntityDying;
    Frame();
    EXPECT_EQ(W(kGameOverFrame), 1);
    EXPECT_EQ(W(kGameOverPhase), kGameOverDefeat);
}

// Stage 3 without a boss snapshot: RESTART this stage (a press) restores the
// stage-start snapshot on stage 3; START a new game (held 40) starts stage 1
// with a fresh player.
TEST_F(GameOverScreenTest, RestartTheStageOrStartANewGame) {
    struct Case {
        const char* name;
        int downs, holdFrames;
        int stage, attackLevel;
    } cases[] = {{"restart this stage", 0, 2, 3, 5}, {"new game", 1, 41, 1, 8}};
    for (const Case& c : cases) {
        game().stage = 3;
        player().flags = kEntityLive;
        player().attackLevel = 5;
        game().saveStageStartPlayer();
        player().attackLevel = 9;
        // Each case sets the player dying again so `ToMenu` sees a fresh knock-out.
        player().flags |= kEntityDying;
        ToMenu();
        for (int i = 0; i < c.downs; ++i) Tap("menu-down");
        Frames(c.holdFrames, {"ok"});
        ASSERT_EQ(W(kGameOverPhase), kGameOverLeaving) << c.name;
        Frames(26);
        EXPECT_EQ(game().stage, c.stage) << c.name;
        EXPECT_EQ(player().attackLevel, c.attackLevel) << c.name;
        EXPECT_EQ(player().flags & kEntityKnockedOut, 0u) << c.name;
    }
}

TEST_F(GameOverScreenTest, HelpItemsAreOfferedOnceAfterThreeDefeatsToTheFirstTwoCharacters) {
    struct Case {
        int type, defeats;
        bool offered;
    } cases[] = {{0, 3, true}, {1, 4, true}, {2, 5, false}, {0, 2, false}};
    for (const Case& c : cases) {
        helpItemOffer().offered = 0;
        helpItemOffer().available = 0;
        game().stageDefeats = c.defeats;
        characterType_ = c.type;
        player().flags = kEntityLive | kEntityDying;
        Frame();
        EXPECT_EQ(helpItemOffer().offered != 0, c.offered) << c.type << "/" << c.defeats;
        if (!c.offered) continue;
        // Slots 0 and 1 hold the character's own item, slot 2 power and slot 3 multiplier.
        const StringCode own = c.type == 0 ? kHelpItemFirstCharacter : kHelpItemFlowerCharacter;
        EXPECT_EQ(helpItemOffer().items[0].code, own);
        EXPECT_EQ(helpItemOffer().items[1].code, own);
        EXPECT_EQ(helpItemOffer().items[0].kind, kHelpItemOwn);
        EXPECT_EQ(helpItemOffer().items[2].code, 0x2B5F5u);
        EXPECT_EQ(helpItemOffer().items[2].kind, kHelpItemPower);
        EXPECT_EQ(helpItemOffer().items[3].code, 0x2B5E3u);
        EXPECT_EQ(helpItemOffer().items[3].kind, kHelpItemMultiplier);
    }
    // Once per process: a later knock-out does not fill the slots again.
    helpItemOffer().items[0] = {kHelpItemUsedCode, kHelpItemUsed};
    characterType_ = 0;
    player().flags = kEntityLive | kEntityDying;
    Frame();
    EXPECT_EQ(helpItemOffer().items[0].kind, kHelpItemUsed);
}

class GameOverHelpItemTest : public GameOverScreenTest {
protected:
    // The snapshots hold 4000 of 10000 HP, attack 8 and multiplier 1.0. Three defeats bring the
    // items. Up from row 0 wraps to "Use an item"; two ok frames confirm it and a blank frame
    // enters the item menu.
    void SetUp() override {
        GameOverScreenTest::SetUp();
        player().maxHp = 10000;
        player().hp = 4000;
        player().attackLevel = 8;
        player().attackMultiplier = 1.0;
        player().flags = kEntityLive;
        game().saveStageStartPlayer();
        game().saveBossStartPlayer();
        player().flags = kEntityLive | kEntityDying;
        game().stageDefeats = 3;
        ToMenu();
        // Rows: boss, stage, new game, title, Use an item.
        Tap("menu-up");
        Frame({"ok"});
        Frame({"ok"});
        Frame();
        EXPECT_EQ(W(kGameOverPhase), kGameOverItemMenu);
        EXPECT_EQ(helpItemOffer().menuSeen, 1);
    }
    // Holds ok on the slot under the item cursor until it is used and applied.
    void UseSlot() {
        // An item slot needs more than 44 held frames: the 45th uses it. The in-use phase then
        // lasts 15 frames before returning to the item menu.
        Frames(44, {"ok"});
        ASSERT_EQ(W(kGameOverPhase), kGameOverItemMenu);
        Frame({"ok"});
        ASSERT_EQ(W(kGameOverPhase), kGameOverItemInUse);
        Frames(14);
        ASSERT_EQ(W(kGameOverPhase), kGameOverItemInUse);
        Frame();  // phase frame 15
        ASSERT_EQ(W(kGameOverPhase), kGameOverItemMenu);
    }
};

TEST_F(GameOverHelpItemTest, EachKindChangesBothSnapshotsAndTheBoostState) {
    // The item cursor starts on slot 0, and two lefts wrap it to slot 2.
    Tap("menu-left");
    Tap("menu-left");  // slot 2: power
    UseSlot();
    // Power raises the attack in both snapshots from 8 to 11.
    EXPECT_EQ(game().stageStartPlayer.attackLevel, 11);
    EXPECT_EQ(game().bossStartPlayer.attackLevel, 11);
    EXPECT_EQ(player().attackLevel, 8) << "the knocked-out player keeps its own";
    EXPECT_EQ(W(kGameOverBoost), 3);
    EXPECT_EQ(W(kGameOverPhaseFrames), 10);
    EXPECT_EQ(W(kGameOverFlash), 99) << "100, then one down this frame";
    EXPECT_EQ(helpItemOffer().items[2].kind, kHelpItemUsed);
    EXPECT_EQ(helpItemOffer().items[2].code, kHelpItemUsedCode);
    Tap("menu-left");
    // From slot 2, two lefts reach slot 0. The own item brings the snapshots from 10000/4000 to
    // 11000/9500.
    Tap("menu-left");  // slot 0: the character's own item
    UseSlot();
    EXPECT_EQ(W(kGameOverBoost), 7) << "power, then own item";
    for (const Entity* snapshot : {&game().stageStartPlayer, &game().bossStartPlayer}) {
        EXPECT_EQ(snapshot->maxHp, 11000);
        EXPECT_EQ(snapshot->hp, 9500);
    }
    // Left from slot 0 wraps to slot 3. The multiplier takes the boss snapshot from 1.0 to 1.5.
    Tap("menu-left");  // slot 3: multiplier
    UseSlot();
    EXPECT_DOUBLE_EQ(game().bossStartPlayer.attackMultiplier, 1.5);
    EXPECT_EQ(W(kGameOverBoost), 5) << "the multiplier after a state of 7 (1, 4, 7 lead to 5)";
}

TEST_F(GameOverHelpItemTest, AUsedSlotCannotBeChosenAndTheRowGoesWhenNoneIsLeft) {
    UseSlot();  // slot 0
    // Ok held for 50 frames on the used slot 0 does not use it again.
    Frames(50, {"ok"});
    EXPECT_EQ(W(kGameOverPhase), kGameOverItemMenu) << "a used slot is not chosen again";
    Frame();
    for (int slot = 1; slot < 4; ++slot) {
        Tap("menu-right");
        UseSlot();
    }
    EXPECT_EQ(helpItemOffer().available, 0);
    // With all four slots used the offer is gone. Cancel and 10 frames return to the main menu
    // without the item row.
    Tap("cancel");
    Frames(10);
    EXPECT_EQ(W(kGameOverPhase), kGameOverMenu);
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"RESTART the boss fight", "RESTART this stage",
                                                      "START a new game", "Go back to title screen"}));
}

TEST_F(GameOverHelpItemTest, ChoosingAnItemReleasesTheDollAndTheVariantSwaps) {
    Entity* doll = createParticle(0);
    doll->movementKey = StrCode(kDollReactKey);
    doll->animWork[0] = kDollReactWait;
    doll->animWork[1] = 9;
    Tap("menu-right");
    Tap("menu-right");
    // Three rights reach slot 3. The multiplier chosen first gives boost 2, against 5 after a
    // state of 7.
    Tap("menu-right");  // slot 3: multiplier
    UseSlot();
    // A waiting doll is switched to its released wait with its counter zeroed.
    EXPECT_EQ(doll->animWork[0], kDollReactWaitReleased);
    EXPECT_EQ(doll->animWork[1], 0);
    EXPECT_EQ(W(kGameOverBoost), 2);
    EXPECT_EQ(W(kGameOverFrame), 1) << "the defeat scene starts again";
    EXPECT_EQ(player().animWork[19], 1) << "drawn with the swapped variant from frame 1";
}

TEST_F(GameOverHelpItemTest, ADollAlreadyActingIsLeftAlone) {
    Entity* doll = createParticle(0);
    doll->movementKey = StrCode(kDollReactKey);
    // A doll already acting keeps its state and counter through the item's use.
    doll->animWork[0] = kDollReactAct;
    doll->animWork[1] = 7;
    UseSlot();
    EXPECT_EQ(doll->animWork[0], kDollReactAct);
    EXPECT_EQ(doll->animWork[1], 7);
}

TEST_F(GameOverScreenTest, ATrainingKnockOutClosesTheAttemptAsFailed) {
    game().training = 1;
    game().trainingStage = 99;
    TrainingStats& stats = TrainingStats::GetInstance();
    stats.currentSection = StrCode("some-section");
    stats.currentBoss = StrCode("some-boss");
    stats.sectionOpen = true;
    stats.flawlessStreak = 3;
    game().sectionTurns = 12;
    game().sectionHitTurns = 2;
    game().missCountingOn = 1;
    // The training attempt is closed as failed on the first defeat frame. The turn counts are
    // recorded before being cleared, and the flawless streak is reset.
    Frame();
    EXPECT_FALSE(stats.lastSucceeded);
    EXPECT_EQ(stats.lastSection, StrCode("some-section"));
    EXPECT_EQ(stats.lastBoss, StrCode("some-boss"));
    EXPECT_EQ(stats.totalTurns, 12) << "recorded before the counters are cleared";
    EXPECT_EQ(stats.worstHitTurns, 2);
    EXPECT_EQ(stats.flawlessStreak, 0);
    EXPECT_TRUE(stats.rows.empty());
    EXPECT_FALSE(stats.sectionOpen);
    EXPECT_EQ(stats.currentSection, 0u);
    EXPECT_EQ(stats.currentBoss, 0u);
    EXPECT_EQ(game().sectionTurns, 0);
    EXPECT_EQ(game().missCountingOn, 0);
    Frame();
    EXPECT_EQ(stats.totalTurns, 12) << "closed only on the first frame";
    EXPECT_EQ(stats.lastSection, StrCode("some-section"));
    game().training = 0;
}

// ---- the look ----

// The badge of "Use an item" (the fourth row here) sits on its row: rows
// 41 px apart in English, 52 in Japanese, 30 px higher while the row exists.
TEST_F(GameOverScreenTest, RowSpacingFollowsTheLanguage) {
    struct Case {
        StringCode language;
        double badgeY;
    } cases[] = {{kEnglish, 335 + 3 * 41 - 30}, {kJapanese, 335 + 3 * 52 - 30}};
    for (const Case& c : cases) {
        AppClass::GetInstance().SetLanguage(c.language);
        helpItemOffer().offered = 0;
        helpItemOffer().menuSeen = 0;
        game().stageDefeats = 3;
        player().flags = kEntityLive | kEntityDying;
        ToMenu();
        Frames(40);
        const auto badges = CaptureJobs(field_, kGameOverBadgeSprite);
        ASSERT_EQ(badges.size(), 1u);
        EXPECT_EQ(badges[0].x, 653);
        EXPECT_EQ(badges[0].y, c.badgeY);
        // The second line of labels, at x ≥ 700, is only drawn in Japanese, 32 px below the first
        // row.
        const bool labels = !GlyphsOnRow(335 - 30 + 32, 700).empty();
        EXPECT_EQ(labels, c.language == kJapanese) << "English labels only in Japanese";
    }
}

TEST_F(GameOverScreenTest, InJapaneseTheEnglishLabelsFollowFiftyTwoPixelsApart) {
    AppClass::GetInstance().SetLanguage(kJapanese);
    ToMenu();
    Frames(40);  // the rows have dropped in
    // Stage 2 without a boss snapshot: RESTART this stage, START a new game,
    // Go back to title screen; rows from y 335, 52 apart, labels 32 lower.
    EXPECT_EQ(GlyphsOnRow(335 + 32, 700), "RESTART this stage");
    EXPECT_EQ(GlyphsOnRow(335 + 52 + 32, 700), "START a new game");
    EXPECT_EQ(GlyphsOnRow(335 + 104 + 32, 700), "Go back to title screen");
    for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont)) {
        if (j.x < 700 || j.y < 300) continue;
        EXPECT_EQ(j.scaleX, 2.0);
        // Glyphs are tested down from y 300. Only the cursor row, row 0 (below y 375), is
        // 0x777777; the others are 0x444444.
        EXPECT_EQ(j.color & 0xFFFFFF, j.y < 335 + 40 ? 0x777777 : 0x444444) << "the cursor row is lighter";
    }
    Frame({"menu-down"});
    // Ok held on START a new game replaces its label with "Are you sure?".
    Frames(2, {"ok"});  // START a new game counts down, drawn from the next frame
    EXPECT_EQ(GlyphsOnRow(335 + 52 + 32, 700), "Are you sure?");
}

TEST_F(GameOverScreenTest, TheBossRushRowsAreSixtyApart) {
    AppClass::GetInstance().SetLanguage(kJapanese);
    game().training = 1;
    game().trainingStage = 99;
    // In the boss rush the rows start at y 475 and sit 60 px apart.
    Frames(200);
    EXPECT_EQ(GlyphsOnRow(475 + 32, 700), "RETRY the boss rush");
    EXPECT_EQ(GlyphsOnRow(535 + 32, 700), "Go back to training menu");
    game().training = 0;
}

TEST_F(GameOverScreenTest, GameOverIsShakenButWhatFollowsIsNot) {
    ToMenu();
    Frames(40);
    int shaken = 0;
    for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont)) {
        // Only the title's glyphs are scaled 4, which sets them apart from the row labels.
        if (j.scaleX != 4.0) continue;
        EXPECT_NEAR(j.x, 640, 2.01);
        EXPECT_NEAR(j.y, 240, 2.01);
        ++shaken;
    }
    EXPECT_EQ(shaken, 9) << "the nine glyphs of Game Over";
    // The shake is off again, but its amplitude and probability stay as set.
    EXPECT_FALSE(field_.shakeOn) << "switched off right after the title";
    EXPECT_EQ(field_.shakeAmplitude, 2.0);
    EXPECT_EQ(field_.shakeProbability, 0.15);
}

TEST_F(GameOverScreenTest, TheLightIsABeamAndAPoolAtPriorityThirtyOneAndTheLampLightsUp) {
    ToMenu();
    Frames(30);  // light value 30: full colour
    const Primitive& shapes = Primitive::GetInstance();
    ASSERT_EQ(shapes.aaCount, 2);
    // Beam and pool are placed relative to cell 0's position.
    const double x = CellX(0), y = CellY(0);
    const PrimitiveEntryAA& beam = shapes.aaTable[0];
    EXPECT_EQ(beam.x1, x - 60);
    EXPECT_EQ(beam.y1, y + 20);
    EXPECT_EQ(beam.x2, x + 61);
    EXPECT_EQ(beam.x3, x);
    EXPECT_EQ(beam.y3, y - 475);
    EXPECT_EQ(beam.color, 0xFFFF88);
    const PrimitiveEntryAA& pool = shapes.aaTable[1];
    EXPECT_EQ(pool.radiusX, 60);
    EXPECT_EQ(pool.radiusY, 35);
    EXPECT_EQ(pool.segments, 32);
    EXPECT_EQ(shapes.priorityIndex, 0) << "the pushed priority is popped";
    std::vector<int> blends;
    for (const DrawJob& j : field_.priorities[31].spriteJobs)
        if (j.family == DrawFamily::Primitive) blends.push_back(j.blendMode);
    // At priority 31 the beam is queued with blend mode 18 and then the pool with mode 17.
    EXPECT_EQ(blends, (std::vector<int>{18, 17})) << "the beam adds, the pool blends";
    const auto lamps = CaptureJobs(field_, kGameOverLampSprite);
    ASSERT_EQ(lamps.size(), 1u);
    // Id 1 is the lit lamp; the defeat draws id 0.
    EXPECT_EQ(lamps[0].id, 1u);
    EXPECT_EQ(lamps[0].y, y - 535);
}

TEST_F(GameOverScreenTest, TheLampStaysDarkInTheDefeat) {
    Frame();
    const auto lamps = CaptureJobs(field_, kGameOverLampSprite);
    ASSERT_EQ(lamps.size(), 1u);
    EXPECT_EQ(lamps[0].id, 0u);
    // In the first defeat frame the lamp sits near y − 625, moved 90/80 px down, and no light
    // primitives are drawn yet.
    EXPECT_NEAR(lamps[0].y, CellY(0) - 625 + 90.0 / 80, 0.01);
    EXPECT_EQ(Primitive::GetInstance().aaCount, 0) << "no light before its flashes";
}

TEST_F(GameOverHelpItemTest, TheRingFillsWithTheCounter) {
    // The item hold is 44 frames. The ring is drawn before the frame adds to the count, so after
    // 22 held frames it shows 21 of 44.
    Frames(22, {"ok"});
    const DrawJob* ring = nullptr;
    for (const DrawJob& j : field_.priorities[31].spriteJobs)
        if (j.family == kGameOverRingSprite) ring = &j;
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->circular);
    EXPECT_DOUBLE_EQ(ring->gaugePercentage, 21.0 / 44.0 * 100.0) << "drawn before this frame's count";
    EXPECT_EQ(ring->gaugeStartAngle, -90.0);
    EXPECT_EQ(ring->scaleX, 0.33);
}

// Beside both restart rows: the snapshot's bar, 4 px per HP, at priority 31.
TEST_F(GameOverHelpItemTest, TheSnapshotPanelsShowTheBarFourPixelsPerHp) {
    // The red back and yellow fill boxes tell the bar apart from other plain boxes.
    Frames(20);  // the panels have slid in
    std::vector<CapturedJob> backs, fills;
    for (const CapturedJob& j : CaptureJobs(field_, GraphCtrl::family_PlainBox)) {
        if ((j.color & 0xFFFFFF) == 0xBB0000) backs.push_back(j);
        if ((j.color & 0xFFFFFF) == 0xBBBB00) fills.push_back(j);
    }
    ASSERT_EQ(backs.size(), 2u) << "the boss-start and the stage-start panel";
    ASSERT_EQ(fills.size(), 2u);
    for (const CapturedJob& j : backs) {
        EXPECT_EQ(j.priority, 31);
        EXPECT_EQ(j.x, 720);
        // The 10000 max HP counts as 10 HP here, at 4 px each: 40 px wide. The fill's 16 px is the
        // snapshot's 4000 HP.
        EXPECT_EQ(j.scaleX * 2, 40) << "10 max HP";
    }
    EXPECT_EQ(fills[0].scaleX * 2, 16) << "4 HP";
}

}  // namespace
