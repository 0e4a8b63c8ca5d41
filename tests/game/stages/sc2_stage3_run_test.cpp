// Scenario 2 stage 3 played whole in process: the song from its first beat,
// the wide field of STATE 9 with the DJ rabbits walking in from the left, the
// mid-boss, the wait for a clear field after the song, the pre-boss talk and
// Motlequin. The player is made unbeatable and presses nothing.
#include <gtest/gtest.h>

#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario2/sc2_stage3_midboss.h"
#include "game/stages/scenario2/sc2_stage3_rabbits.h"
#include "game/stages/scenario2/sc2_stage3_script.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/run/game_flow.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"

namespace {

// The sprite sheet key whose captured draw jobs give the player's drawn position.
constexpr StringCode kPlayerSheet = StrCode("velna");

// SetUp loads the section songs plus the stage song and the boss song, turns on the godmode cheat,
// and starts scenario 2 stage 3 on Normal. TearDown passes the cheat menu singleton to Renew
// before the base teardown.
class Sc2Stage3RunTest : public GameSceneFixture {
protected:
    Sc2Stage3RunTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set3", "sc2-stage3");
        LoadGeneratedSong("music-set3", "sc2-boss3-quin");
        TurnOnCheatToggle("godmode");
        game().setScenario(2, false);
        game().stage = 3;
        game().setCharacterType(kCharacterFirst);
        game().setDifficulty(kDifficultyNormal);
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
        game().startStage(2, 3, false);
    }
    void TearDown() override {
        test_support::Renew(CheatMenu::GetInstance());
        GameSceneFixture::TearDown();
    }
    // Finds the stage's spawner by its movement key; the test expects it to exist on every frame.
    Entity* Script() { return findSpawnerByMovement(kSc2Stage3SpawnerKey); }

    // Whether a live DJ rabbit stands left of column 0.
    static bool DjRabbitOnTheLeft() {
        // Walks every DJ rabbit by passing the previous match back into findEnemyByMovement as a
        // cursor.
        for (Entity* e = findEnemyByMovement(kSc2St3DjRabbitKey); e != nullptr;
             e = findEnemyByMovement(kSc2St3DjRabbitKey, e)) {
            if (e->x < 0) return true;
        }
        return false;
    }

    // The player's animation is drawn into this 32-entry probe on each checked frame, and its jobs
    // are captured from there.
    TempDir dir{true};
    DrawField probe{32};
};

TEST_F(Sc2Stage3RunTest, TheWideFieldHoldsTheDjRabbitsThenTheTalkAndMotlequinFollowTheSong) {
    int playerChecks = 0;
    int wideFrames = 0;
    int leftRabbitTurns = 0;
    int lastLeftTurn = -1;
    bool midbossSeen = false;
    int talkBeat = -1;
    Entity* boss = nullptr;
    // Runs for at most 16000 frames, or stops as soon as the stage's boss word yields a boss.
    for (int frame = 0; frame < 16000 && boss == nullptr; ++frame) {
        Frame();
        Entity* script = Script();
        ASSERT_NE(script, nullptr) << "frame " << frame;
        const int state = script->moveWork[kStageWordState];
        midbossSeen |= findEnemyByMovement(kAmbreKey) != nullptr;
        // Inside STATE 9, once the move to the wide layout has run its 30 frames.
        if (state == 9 && script->moveWork[kStageWordTurnCount] >= 3) {
            // Counts only frames where the origin has finished its slide to 375.0.
            if (game().fieldOriginX == 375.0) ++wideFrames;
            EXPECT_EQ(game().keptColumnMin, -18) << "frame " << frame;
            ClearJobs(probe);
            Entity& player = live().player;
            PatternRegistry::GetInstance().callAnimation(&player, &probe, player.animationKey);
            const auto body = CaptureJobs(probe, kPlayerSheet);
            // Checks only frames where the player has not moved this turn, so the body is not
            // mid-slide. At column -4 the expected x is 375 + 64 × -4 = 119.
            if (!body.empty() && player.x == player.prevX) {
                EXPECT_DOUBLE_EQ(body[0].x, 375.0 + 64.0 * player.x) << "frame " << frame;
                ++playerChecks;
            }
            // Counts distinct turns, not frames, during which a DJ rabbit stands left of column 0.
            if (DjRabbitOnTheLeft() && game().currentTurn != lastLeftTurn) {
                ++leftRabbitTurns;
                lastLeftTurn = game().currentTurn;
            }
        }
        if (talkBeat < 0 && state == kSc2Stage3FirstHandOverState + 1) talkBeat = game().beatClock.beat;
        if (state == kSc2Stage3FirstHandOverState + 2) {
            // The boss comes from the stage's own boss word, not from the machine's
            // kStageWordBossHandle.
            boss = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kSc2Stage3BossHandle]));
        }
    }
    EXPECT_GT(wideFrames, 300);
    EXPECT_GT(playerChecks, 300);
    EXPECT_GT(leftRabbitTurns, 4) << "the DJ rabbits come in on the left";
    EXPECT_TRUE(midbossSeen);
    EXPECT_GE(talkBeat, 457) << "five clear turns after the song's 451 beats";
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->kind, 0xD8B30D025D247B85ull);
    EXPECT_EQ(boss->movementKey, StrCode("mp_sc2_boss3_quin01"));
    EXPECT_EQ(Script()->moveWork[kStageWordBossHandle], 0);
    Frame();  // the boss's section starts at the next frame
    // Once the boss section has started, the turn limit is the largest int32 value, and layer 0
    // plays the boss song at the narrow origin of 225.
    EXPECT_EQ(game().turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(Layer(0).key, StrCode("sc2-boss3-quin"));
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 225.0);
}

}  // namespace
