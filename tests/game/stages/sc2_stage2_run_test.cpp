// Scenario 2 stage 2 played whole in process: the song from its first beat,
// the field view moved right while the ghosts of STATEs 6 and 7 pass and
// back after them, the wait for a clear field, the pre-boss talk and the
// trio with its four song layers. The player is made unbeatable and presses
// nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario2/sc2_stage2_script.h"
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

constexpr StringCode kSc2Stage2RunPlayerSheet = StrCode("velna");

class Sc2Stage2RunTest : public GameSceneFixture {
protected:
    Sc2Stage2RunTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set3", "sc2-stage2");
        for (const char* layer : kTrioLayers) LoadGeneratedSong("music-set3", layer);
        TurnOnCheatToggle("godmode");
        game().setScenario(2, false);
        game().stage = 2;
        game().setCharacterType(kCharacterFirst);
        game().setDifficulty(kDifficultyNormal);
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
        game().startStage(2, 2, false);
    }
    void TearDown() override {
        test_support::Renew(CheatMenu::GetInstance());
        GameSceneFixture::TearDown();
    }
    Entity* Script() { return findSpawnerByMovement(kSc2Stage2SpawnerKey); }
    bool AnyEnemyLeft() {
        for (const Entity& e : live().enemies)
            if (e.isLive()) return true;
        return false;
    }
    // Whether the player's own drawing of this frame stands at `originX` +
    // 64 x its column; false while it slides between cells.
    bool PlayerDrawnFrom(double originX, int frame) {
        Entity& player = live().player;
        if (player.x != player.prevX) return false;
        ClearJobs(probe);
        PatternRegistry::GetInstance().callAnimation(&player, &probe, player.animationKey);
        const auto body = CaptureJobs(probe, kSc2Stage2RunPlayerSheet);
        if (body.empty()) return false;
        EXPECT_DOUBLE_EQ(body[0].x, originX + 64.0 * player.x) << "frame " << frame;
        return true;
    }

    static constexpr const char* kTrioLayers[4] = {"sc2-boss2-0-fairies", "sc2-boss2-1-solar",
                                                   "sc2-boss2-2-lunar", "sc2-boss2-3-stellar"};
    TempDir dir{true};
    DrawField probe{32};
};

TEST_F(Sc2Stage2RunTest, TheViewMovesRightForTheGhostsThenTheTalkAndTheTrioFollowTheSong) {
    int stateSixFirstTurn = -1;  // the frame of STATE 6's first turn
    int stateSevenEnd = -1;      // the frame of STATE 7's last turn (STATE 8 begins)
    int framesMoving = 0, framesRight = 0, framesHome = 0, playerChecks = 0;
    int lastTurnWithEnemies = 0, talkTurn = -1;
    Entity* pomi = nullptr;
    for (int frame = 0; frame < 16000 && pomi == nullptr; ++frame) {
        Frame();
        Entity* script = Script();
        ASSERT_NE(script, nullptr) << "frame " << frame;
        const int state = script->moveWork[kStageWordState];
        const int count = script->moveWork[kStageWordTurnCount];
        const double originX = game().fieldOriginX;
        if (state == 6 && count == 1 && stateSixFirstTurn < 0) stateSixFirstTurn = frame;
        if (state == 8 && stateSevenEnd < 0) stateSevenEnd = frame;
        if (stateSixFirstTurn >= 0 && (state == 6 || state == 7)) {
            if (frame < stateSixFirstTurn + 30) {
                framesMoving += originX < 299.5 ? 1 : 0;
            } else {
                EXPECT_DOUBLE_EQ(originX, 300.0) << "frame " << frame << ", STATE " << state;
                ++framesRight;
                playerChecks += PlayerDrawnFrom(300.0, frame) ? 1 : 0;
            }
        }
        if (state == 8 && frame >= stateSevenEnd + 30) {
            EXPECT_DOUBLE_EQ(originX, 225.0) << "frame " << frame;
            ++framesHome;
            playerChecks += PlayerDrawnFrom(225.0, frame) ? 1 : 0;
        }
        if (state == kSc2Stage2FirstHandOverState && AnyEnemyLeft()) {
            lastTurnWithEnemies = game().currentTurn;
        }
        if (talkTurn < 0 && state == kSc2Stage2FirstHandOverState + 1) talkTurn = game().currentTurn;
        if (state == kSc2Stage2FirstHandOverState + 2) {
            pomi = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kSc2Stage2TrioHandle1]));
        }
    }
    EXPECT_GT(framesMoving, 20) << "the move to 300 takes its 30 frames";
    EXPECT_GT(framesRight, 600) << "STATEs 6 and 7 run 31 turns";
    EXPECT_GT(framesHome, 100);
    EXPECT_GT(playerChecks, 500);

    // The talk comes on the turn after the fifth clear turn past the song's
    // last beat.
    EXPECT_GE(talkTurn, 453);
    EXPECT_EQ(talkTurn, std::max(lastTurnWithEnemies, kSc2Stage2Beats) + 6);

    ASSERT_NE(pomi, nullptr);
    Entity* rone = getEnemyPtr(static_cast<EntityHandle>(Script()->moveWork[kSc2Stage2TrioHandle2]));
    Entity* zoli = getEnemyPtr(static_cast<EntityHandle>(Script()->moveWork[kSc2Stage2TrioHandle3]));
    ASSERT_NE(rone, nullptr);
    ASSERT_NE(zoli, nullptr);
    EXPECT_EQ(pomi->movementKey, StrCode("mp_sc2_boss2_3fpomi01"));
    EXPECT_EQ(rone->movementKey, StrCode("mp_sc2_boss2_3frone01"));
    EXPECT_EQ(zoli->movementKey, StrCode("mp_sc2_boss2_3fzoli01"));
    Frame();  // the trio's section starts at the next frame
    EXPECT_EQ(game().turnLimit, 0x7FFFFFFF);
    for (int layer = 0; layer < 4; ++layer) {
        EXPECT_EQ(Layer(layer).key, StrCode(kTrioLayers[layer])) << "layer " << layer;
    }
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 225.0);
}

}  // namespace
