// The stage script machine on a small synthetic script (two timed STATEs of
// 16 and 2 turns), and its hand-over on scenario 1 stage 1's real script.
#include "game/stages/stage_machine.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/hud/hud_state.h"
#include "game/stages/scenario1/sc1_stage1_script.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/progress/stage_records.h"
#include "tests/support/renew.h"
#include "tests/support/world_fixture.h"

namespace {

// States below 2 are timed by the lengths table; state 2 and the ones after it belong to the
// hand-over, which this file drives through runStageHandOver.
constexpr int kSyntheticHandOver = 2;
// Only four rows are given, so a move to any state past them seeks the sum of all rows, 16 + 2 =
// 18.
constexpr int32_t kSyntheticLengths[] = {16, 2, 0, 0};
constexpr StageStateLengths kSyntheticTable{kSyntheticLengths, 4};
constexpr StringCode kTovia = 0x72666AF71DB3EE00ull;

// The (STATE, TURN-COUNT) pairs on which the synthetic script did its work.
std::vector<std::pair<int, int>> workLog;

// Passed to the hand-over as its boss factory; the tests check the boss it makes has kind kTovia
// and a phase count of 2.
EntityHandle createTestBoss(const Entity* spawner) {
    return createStageBoss(spawner, StageBossBody{kTovia, StrCode("ap_tovia"), 2, 0});
}
// Passed as the boss starter: the first key becomes the boss fight's first BGM entry in the
// section start request, and the second becomes the boss's movement key.
void startTestBoss(EntityHandle boss) { startStageBoss(boss, StrCode("boss1-tovia"), StrCode("mp_1boss_tovia01")); }

// finalStage picks between the fade to the next stage and the fade to the ending; the tests check
// "pre" and "post" as the sprite ids of the talk spawners before and after the boss.
StageHandOver SyntheticHandOver(bool finalStage) {
    return StageHandOver{kSyntheticHandOver, 1, 1, StrCode("pre"), StrCode("post"),
                         createTestBoss, startTestBoss, false, finalStage};
}

// Plays one script turn the way a stage script would. The turn is opened, counted and topped up
// first, so the first turn after a reset sees count 1. Below the hand-over, the turn logs its work
// and then asks to advance once the count reaches the state's length. State 0 therefore works on
// counts 1 to 16, and state 1 starts again at count 1.
void SyntheticTurn(Entity* spawner, bool finalStage = false) {
    openStageTurn(spawner);
    countStageTurn(spawner);
    topUpOnStageStart(spawner);
    // The state is read only after the three calls, so a first turn that initialises the script is
    // seen in state 0.
    const int state = spawner->moveWork[kStageWordState];
    if (state < kSyntheticHandOver) {
        workLog.emplace_back(state, spawner->moveWork[kStageWordTurnCount]);
        advanceStageStateAt(spawner, kSyntheticLengths[state]);
    } else {
        runStageHandOver(spawner, SyntheticHandOver(finalStage));
    }
}

// Gives a stage-1 world with a live player at 1000 of 10000 hp and one normal-difficulty spawner
// that runs the script.
class StageMachineTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        workLog.clear();
        game().keptColumnMin = -5;
        game().keptColumnMax = 18;
        game().scenario = 1;
        game().stage = 1;
        Entity& p = live().player;
        p.flags = kEntityLive;
        p.hp = 1000;
        p.maxHp = 10000;
        spawner = createSpawner(StrCode("mp_test"), StrCode("ap_test"));
        spawner->difficulty = kDifficultyNormal;
    }
    // The debug-key and jump-to-boss tests register into these singletons, so they are renewed to
    // keep those registrations out of later tests.
    void TearDown() override {
        test_support::Renew(InputControl::GetInstance());
        test_support::Renew(CheatMenu::GetInstance());
    }
    int State() const { return spawner->moveWork[kStageWordState]; }
    int Count() const { return spawner->moveWork[kStageWordTurnCount]; }
    // Marks the script initialised so the next turn does not start over at state 0. Count 0 makes
    // the next countStageTurn give 1.
    void Enter(int state) {
        spawner->moveWork[kStageWordInitialised] = 1;
        spawner->moveWork[kStageWordState] = state;
        spawner->moveWork[kStageWordTurnCount] = 0;
    }
    // Both handles live in the spawner's move words. A handle that no longer resolves gives
    // nullptr, which the tests compare against.
    Entity* Talk() { return getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner])); }
    Entity* Boss() { return getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordBossHandle])); }

    Entity* spawner = nullptr;
};

// The first turn initialises the script and announces the state and count on screen.
TEST_F(StageMachineTest, TheFirstTurnRunsStateZeroCountOneAndSaysSo) {
    SyntheticTurn(spawner);
    EXPECT_EQ(spawner->moveWork[kStageWordInitialised], 1);
    ASSERT_EQ(workLog.size(), 1u);
    EXPECT_EQ(workLog[0], std::make_pair(0, 1));
    int colour = 0, lifetime = 0;
    ASSERT_TRUE(OnScreenMessage("STATE 00 -- TURN-COUNT 01", colour, lifetime));
    EXPECT_EQ(colour, 0x6600FF);
    EXPECT_EQ(lifetime, 40);
}

TEST_F(StageMachineTest, AStateRunsItsLastTurnsWorkThenTheNextStartsAtCountOne) {
    // Turns 1 to 16 are state 0 and turns 17 and 18 are state 1, so 18 logged turns come before
    // the hand-over.
    for (int i = 0; i < 19; ++i) SyntheticTurn(spawner);
    ASSERT_EQ(workLog.size(), 18u);
    EXPECT_EQ(workLog[15], std::make_pair(0, 16));
    EXPECT_EQ(workLog[16], std::make_pair(1, 1));
    EXPECT_EQ(workLog[17], std::make_pair(1, 2));
    EXPECT_EQ(State(), kSyntheticHandOver);  // the 19th turn waits in the hand-over
    EXPECT_EQ(Count(), 1);
}

// A move resets the count, seeks the beat clock to the sum of the lengths before the target, and
// removes enemies, shots, items and particles. For state 1 that sum is 16, and the spawner and the
// player stay live.
TEST_F(StageMachineTest, MovingToAStateSeeksItsFirstBeatAndClearsTheField) {
    Entity* enemy = createEnemy();
    Entity* shot = createProjectile();
    Entity* item = createItem();
    Entity* particle = createParticle(StrCode("ap_x"));
    spawner->moveWork[kStageWordTurnCount] = 7;

    moveStageToState(spawner, 1, kSyntheticTable);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(spawner->moveWork[kStageWordInitialised], 1);
    EXPECT_EQ(game().beatClock.beat, 16);
    EXPECT_FALSE(enemy->isLive());
    EXPECT_FALSE(shot->isLive());
    EXPECT_FALSE(item->isLive());
    EXPECT_FALSE(particle->isLive());
    EXPECT_TRUE(spawner->isLive());
    EXPECT_TRUE(live().player.isLive());
    int colour = 0, lifetime = 0;
    ASSERT_TRUE(OnScreenMessage("moved to STATE 01", colour, lifetime));
    EXPECT_EQ(colour, 0x6600FF);
    EXPECT_EQ(lifetime, 40);

    // State 2 seeks 16 + 2 = 18, state 9 seeks the same 18, and -3 seeks beat 0.
    const std::pair<int, int> seeks[] = {{2, 18}, {9, 18}, {-3, 0}};  // past the table: the song's end
    for (auto [target, beat] : seeks) {
        moveStageToState(spawner, target, kSyntheticTable);
        EXPECT_EQ(game().beatClock.beat, beat) << target;
    }
    // The negative target left the script in state 0.
    EXPECT_EQ(State(), 0);
}

// The next key fires on the first pressed frame. After frame 20 it fires on every third frame, so
// frames 21 and 24 fire but 20 and 22 do not.
TEST_F(StageMachineTest, DebugKeysFireWhenPressedAndEveryThirdFrameAfterTwenty) {
    GameInput* next = InputControl::GetInstance().RegisterDefault("debug-gonext", 0);
    const std::pair<int, bool> cases[] = {{0, false}, {1, true},  {2, false}, {20, false},
                                          {21, true}, {22, false}, {24, true}};
    for (auto [frames, fires] : cases) {
        // Each case starts again from state 0, because a firing case moves the script to state 1.
        Enter(0);
        next->downFrames = frames;
        runStageFrame(spawner, nullptr, kSyntheticTable, kSyntheticHandOver);
        EXPECT_EQ(State(), fires ? 1 : 0) << "held " << frames;
    }
}

// There is no state before 0, so going back re-enters state 0 with count and beat both reset.
TEST_F(StageMachineTest, GoingBackFromStateZeroReentersItAtBeatZero) {
    GameInput* prev = InputControl::GetInstance().RegisterDefault("debug-goprev", 0);
    Enter(0);
    spawner->moveWork[kStageWordTurnCount] = 5;
    game().beatClock.beat = 9;
    prev->downFrames = 1;
    runStageFrame(spawner, nullptr, kSyntheticTable, kSyntheticHandOver);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(game().beatClock.beat, 0);
}

// A delivered jumptoboss cheat acts like a move to the first hand-over state. It seeks the song's
// end (18) and clears the field.
TEST_F(StageMachineTest, JumpToBossMovesToTheFirstHandOverStateAtTheSongsEnd) {
    CheatMenu& menu = CheatMenu::GetInstance();
    menu.enabled = true;
    menu.AddEntry("jumptoboss", "root", "jumptoboss", "");
    menu.entries.find(StrCode("jumptoboss")).value().state = true;
    menu.delivered = true;
    Entity* enemy = createEnemy();
    runStageFrame(spawner, nullptr, kSyntheticTable, kSyntheticHandOver);
    EXPECT_EQ(State(), kSyntheticHandOver);
    EXPECT_EQ(game().beatClock.beat, 18);
    EXPECT_FALSE(enemy->isLive());
}

// At sectionState 4 nothing happens. At 5 the hand-over opens the "pre" talk, clears any old boss
// handle (77 here) and records one reach for the stage.
TEST_F(StageMachineTest, TheWaitHoldsUntilTheSectionStateRisesAboveFour) {
    Enter(kSyntheticHandOver);
    game().sectionState = 4;
    SyntheticTurn(spawner);
    EXPECT_EQ(State(), kSyntheticHandOver);
    EXPECT_EQ(Talk(), nullptr);
    EXPECT_EQ(getStageReachCount(1, 1), 0);

    game().sectionState = 5;
    spawner->moveWork[kStageWordBossHandle] = 77;
    SyntheticTurn(spawner);
    EXPECT_EQ(State(), kSyntheticHandOver + 1);
    ASSERT_NE(Talk(), nullptr);
    EXPECT_EQ(Talk()->movementKey, StrCode("mp_talk_spawner"));
    EXPECT_EQ(Talk()->animationKey, StrCode("ap_talk_spawner"));
    EXPECT_EQ(Talk()->spriteId, StrCode("pre"));
    EXPECT_EQ(spawner->moveWork[kStageWordBossHandle], 0);
    EXPECT_EQ(getStageReachCount(1, 1), 1);
}

// Word 1 of the talk spawner marks the scene as ended. Word 2 left at zero means no cue came, so
// the boss is created and started in the same turn.
TEST_F(StageMachineTest, ATalkEndingWithoutACueCreatesAndStartsTheBossAtOnce) {
    Enter(kSyntheticHandOver + 1);
    Entity* talk = createSpawner(StrCode("mp_talk_spawner"), StrCode("ap_talk_spawner"));
    spawner->moveWork[kStageWordTalkSpawner] = static_cast<int32_t>(talk->handle);
    SyntheticTurn(spawner);  // TURN-COUNT 1: the boss-start snapshot, no cue yet
    // The count-1 turn saves the player as the boss-start snapshot before any boss exists.
    EXPECT_TRUE(game().hasBossStartPlayer());
    EXPECT_EQ(spawner->moveWork[kStageWordBossHandle], 0);

    talk->moveWork[1] = 1;
    SyntheticTurn(spawner);
    Entity* boss = Boss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(State(), kSyntheticHandOver + 2);
    EXPECT_EQ(boss->flags, uint64_t{kEntityLive});  // the guard 0x100 is gone once started
    EXPECT_EQ(boss->x, 9);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->prevX, 16);
    EXPECT_EQ(boss->hp, 500);
    EXPECT_EQ(boss->maxHp, 500);
    EXPECT_EQ(boss->kind, kTovia);
    EXPECT_EQ(boss->phaseCount, 2);
    EXPECT_EQ(boss->difficulty, kDifficultyNormal);
    EXPECT_EQ(boss->movementKey, StrCode("mp_1boss_tovia01"));
    const SectionStartRequest& r = game().sectionStartRequest;
    EXPECT_EQ(r.bgm[0], StrCode("boss1-tovia"));
    // The start request has the largest int32 as its turn limit, and no spawner key.
    EXPECT_EQ(r.turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(r.spawnerMovementKey, 0u);
    EXPECT_EQ(r.skipMusic, 0);
    EXPECT_FALSE(talk->isLive());  // the script is done with the scene

    SyntheticTurn(spawner);  // the fight goes on while the boss lives
    EXPECT_EQ(State(), kSyntheticHandOver + 2);
    // Clearing the flags stands in for a killed boss. The next turn moves on to the post-boss
    // talk.
    boss->flags = 0;
    SyntheticTurn(spawner);
    EXPECT_EQ(State(), kSyntheticHandOver + 3);
}

// A cue in word 2 creates the boss early but does not start it. It stays guarded with no movement
// key while the talk goes on, and no section start is queued.
TEST_F(StageMachineTest, ACueCreatesTheBossStandingGuardedUntilTheSceneEnds) {
    Enter(kSyntheticHandOver + 1);
    Entity* talk = createSpawner(StrCode("mp_talk_spawner"), StrCode("ap_talk_spawner"));
    spawner->moveWork[kStageWordTalkSpawner] = static_cast<int32_t>(talk->handle);
    talk->moveWork[2] = 1;
    SyntheticTurn(spawner);
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(Boss()->flags, uint64_t{kEntityLive | kEntityGuarded});
    EXPECT_EQ(Boss()->movementKey, 0u);
    EXPECT_EQ(State(), kSyntheticHandOver + 1);
    EXPECT_EQ(game().sectionStartPending, 0);
}

TEST_F(StageMachineTest, NoBossWhenTheTalkEndsGoesStraightToThePostBossTalk) {
    // Drains the enemy pool until createEnemy returns the dummy, so the boss cannot be created.
    while (createEnemy() != &live().enemyDummy) {
    }
    Enter(kSyntheticHandOver + 1);
    Entity* talk = createSpawner(StrCode("mp_talk_spawner"), StrCode("ap_talk_spawner"));
    spawner->moveWork[kStageWordTalkSpawner] = static_cast<int32_t>(talk->handle);
    talk->moveWork[1] = 1;
    SyntheticTurn(spawner);
    EXPECT_EQ(State(), kSyntheticHandOver + 3);
    EXPECT_EQ(Count(), 0);
}

// A talk handle that resolves to nothing is taken as an ended scene, both before and after the
// boss.
TEST_F(StageMachineTest, ALostTalkSpawnerCountsAsAFinishedScene) {
    Enter(kSyntheticHandOver + 1);
    spawner->moveWork[kStageWordTalkSpawner] = 12345;  // resolves to nothing
    SyntheticTurn(spawner);
    EXPECT_EQ(State(), kSyntheticHandOver + 2);
    ASSERT_NE(Boss(), nullptr);

    Enter(kSyntheticHandOver + 3);
    SyntheticTurn(spawner);  // TURN-COUNT 1 creates the post-boss talk
    // The talk spawner is removed, not signalled through word 1.
    Talk()->flags = 0;
    SyntheticTurn(spawner);
    EXPECT_EQ(State(), kSyntheticHandOver + 4);
}

TEST_F(StageMachineTest, AfterThePostBossTalkTheStageClearsHealsAndFades) {
    // The heal adds 5000 and is capped at maxHp: 1000 goes to 6000, and 8000 gives 13000, which is
    // held to 10000.
    const std::pair<int, int> heals[] = {{1000, 6000}, {8000, 10000}};
    for (auto [hp, expected] : heals) {
        // Each case needs a fresh world, so SetUp is called again inside the loop.
        SetUp();
        live().player.hp = hp;
        Enter(kSyntheticHandOver + 3);
        SyntheticTurn(spawner);
        ASSERT_NE(Talk(), nullptr);
        EXPECT_EQ(Talk()->spriteId, StrCode("post"));
        SyntheticTurn(spawner);  // not ended yet
        EXPECT_EQ(State(), kSyntheticHandOver + 3);
        EXPECT_EQ(live().player.hp, hp);

        Talk()->moveWork[1] = 1;
        SyntheticTurn(spawner);
        EXPECT_EQ(State(), kSyntheticHandOver + 4);
        EXPECT_EQ(live().player.hp, expected) << hp;
        // The clear fades all six BGM layers and the HUD display levels over the same 45 frames.
        for (int layer = 0; layer < 6; ++layer) {
            const BGMLayer& l = SoundControl::GetInstance().bgmLayers[layer];
            EXPECT_TRUE(l.fading);
            EXPECT_EQ(l.fadeTo, 0.0);
            EXPECT_EQ(l.fadeDuration, 45.0);
        }
        const double levels[] = {0, 0, 0, 1};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(hudState().displayLevelTo[i], levels[i]);
        EXPECT_EQ(hudState().displayLevelFrames, 45);
    }
}

// State +4 waits until the HUD fade reaches its last frame. Then the script removes its own
// spawner, saves the stage-start snapshot and queues the next stage's spawner for scenario 1 stage
// 2.
TEST_F(StageMachineTest, TheNextStageStartsOnceTheFadeHasRun) {
    Enter(kSyntheticHandOver + 4);
    hudState().setDisplayLevels(0, 0, 0, 1, 45);
    SyntheticTurn(spawner);
    EXPECT_TRUE(spawner->isLive());
    EXPECT_EQ(game().sectionStartPending, 0);

    hudState().displayLevelFrame = hudState().displayLevelFrames;
    SyntheticTurn(spawner);
    EXPECT_EQ(spawner->flags, 0u);
    EXPECT_TRUE(game().hasStageStartPlayer());
    EXPECT_EQ(game().sectionStartPending, 1);
    EXPECT_EQ(game().sectionStartRequest.spawnerMovementKey, StrCode("mp_spawner_sc1_stage2"));
    EXPECT_EQ(game().stage, 2);
    const double levels[] = {1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hudState().displayLevelTo[i], levels[i]);
    EXPECT_EQ(hudState().displayLevelFrames, 30);
}

// A final stage opens no post-boss talk. It waits through count 4 and fades at count 5, over 180
// frames with its own HUD levels.
TEST_F(StageMachineTest, AFinalStageFadesToTheEnding) {
    Enter(kSyntheticHandOver + 3);
    SyntheticTurn(spawner, true);
    EXPECT_EQ(Talk(), nullptr);
    for (int i = 2; i <= 4; ++i) SyntheticTurn(spawner, true);
    EXPECT_EQ(State(), kSyntheticHandOver + 3);
    EXPECT_FALSE(SoundControl::GetInstance().bgmLayers[0].fading);
    SyntheticTurn(spawner, true);  // TURN-COUNT 5
    EXPECT_EQ(State(), kSyntheticHandOver + 4);
    EXPECT_EQ(SoundControl::GetInstance().bgmLayers[0].fadeDuration, 180.0);
    const double levels[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hudState().displayLevelTo[i], levels[i]);
    EXPECT_EQ(hudState().displayLevelFrames, 180);

    // After the fade, the ending flag is raised. Unlike the next-stage path, the spawner is kept
    // live.
    SyntheticTurn(spawner, true);
    EXPECT_EQ(game().ending, 0);
    hudState().displayLevelFrame = hudState().displayLevelFrames;
    SyntheticTurn(spawner, true);
    EXPECT_EQ(game().ending, 1);
    EXPECT_TRUE(spawner->isLive());
}

// The boss-start state creates the boss guarded on its first turn and starts it on the next. It
// skips the talk and the boss-start snapshot and lands in the fight state.
TEST_F(StageMachineTest, StartingAtTheBossCreatesItThenStartsItWithoutATalk) {
    Enter(kStageStateBossStart);
    SyntheticTurn(spawner);
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(Boss()->flags, uint64_t{kEntityLive | kEntityGuarded});
    EXPECT_EQ(State(), kStageStateBossStart);
    SyntheticTurn(spawner);
    EXPECT_EQ(State(), kSyntheticHandOver + 2);
    EXPECT_EQ(Boss()->movementKey, StrCode("mp_1boss_tovia01"));
    EXPECT_FALSE(game().hasBossStartPlayer());
    for (const Entity& s : live().spawners) {
        if (s.isLive()) {
            EXPECT_NE(s.movementKey, StrCode("mp_talk_spawner"));
        }
    }
}

// mp_b matches two rows and the first one (kind 2) wins. An unknown key and key 0 both fall back
// to row 0.
TEST_F(StageMachineTest, KeyedLookupTakesTheFirstMatchOrTheFirstRow) {
    const StageEnemyKind table[] = {
        {1, StrCode("mp_a"), 0, 5, 0}, {2, StrCode("mp_b"), 0, 6, 0}, {3, StrCode("mp_b"), 0, 7, 0}};
    EXPECT_EQ(stageEnemyKindByKey(table, 3, StrCode("mp_b")).kind, 2u);
    EXPECT_EQ(stageEnemyKindByKey(table, 3, StrCode("mp_z")).kind, 1u);
    EXPECT_EQ(stageEnemyKindByKey(table, 3, 0).kind, 1u);
}

}  // namespace
