// Scenario 1 stage 1 played whole in process: the song from its first beat,
// the script's spawns locked to it, the wait for a clear field, the pre-boss
// talk and the boss. The player is made unbeatable and presses nothing.
#include <gtest/gtest.h>

#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario1/sc1_stage1_script.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/run/game_flow.h"
#include "tests/support/renew.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr StringCode kGuard = StrCode("mp_zakofairy_s1_05");

class Sc1Stage1RunTest : public GameSceneFixture {
protected:
    Sc1Stage1RunTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set2", "boss1-tovia");
        TurnOnCheatToggle("godmode");
        game().setScenario(1, false);
        game().stage = 1;
        game().setCharacterType(kCharacterFirst);
        game().setDifficulty(kDifficultyNormal);
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
        game().startStage(1, 1, false);
    }
    void TearDown() override {
        test_support::Renew(CheatMenu::GetInstance());
        GameSceneFixture::TearDown();
    }
    Entity* Script() { return findSpawnerByMovement(StrCode("mp_spawner_sc1_stage1")); }

    TempDir dir{true};
};

TEST_F(Sc1Stage1RunTest, GuardsHoldTheOuterRowsThenTheTalkAndTheBossFollowTheSong) {
    bool guardsSeen[15] = {};
    bool guardElsewhere = false;
    int talkTurn = -1;
    Entity* boss = nullptr;
    EntityHandle shotGuard = 0;
    bool guardBack = false;
    for (int frame = 0; frame < 12000 && boss == nullptr; ++frame) {
        Frame();
        Entity* script = Script();
        ASSERT_NE(script, nullptr) << "frame " << frame;
        const int state = script->moveWork[kStageWordState];
        for (Entity& e : live().enemies) {
            if (!e.isLive() || e.isDying() || e.movementKey != kGuard) continue;
            if (state >= 11 && state <= 14) {
                if (e.x == 8 && (e.y == -2 || e.y == 2)) guardsSeen[state] = true;
                else guardElsewhere = true;
            }
        }
        // The upper guard is shot on TURN-COUNT 2 of STATE 11; its knockout
        // flight is drawn over the next beats and it is back by TURN-COUNT 5.
        const int count = script->moveWork[kStageWordTurnCount];
        if (state == 11 && count == 2 && shotGuard == 0) {
            Entity* upper = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[3]));
            ASSERT_NE(upper, nullptr);
            shotGuard = upper->handle;
            upper->hp = 0;
            killEntity(upper, false);
        }
        if (state == 11 && count == 5 && !guardBack) {
            Entity* upper = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[3]));
            guardBack = upper != nullptr && upper->handle != shotGuard && !upper->isDying();
        }
        if (talkTurn < 0 && state == kSc1Stage1FirstHandOverState + 1) talkTurn = game().currentTurn;
        if (state == kSc1Stage1FirstHandOverState + 2) {
            boss = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kStageWordBossHandle]));
        }
    }
    EXPECT_NE(shotGuard, 0u);
    EXPECT_TRUE(guardBack);
    for (int s = 11; s <= 14; ++s) EXPECT_TRUE(guardsSeen[s]) << "STATE " << s;
    EXPECT_FALSE(guardElsewhere);
    EXPECT_GE(talkTurn, 350);
    EXPECT_EQ(talkTurn, 353);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->x, 9);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->movementKey, StrCode("mp_1boss_tovia01"));
    Frame();  // the boss's section starts at the next frame
    EXPECT_EQ(game().turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(Layer(0).key, StrCode("boss1-tovia"));
}

}  // namespace
