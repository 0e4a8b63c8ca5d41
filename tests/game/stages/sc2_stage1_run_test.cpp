// Scenario 2 stage 1 played whole in process: the song from its first beat,
// the first unique fairy ringed by its guard balls in STATE 11, the wait for
// a clear field, the pre-boss talk and the boss. The player is made
// unbeatable and presses nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/scenario2/sc2_stage1_script.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/run/game_flow.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"

namespace {

class Sc2Stage1RunTest : public GameSceneFixture {
protected:
    Sc2Stage1RunTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set3", "sc2-stage1");
        LoadGeneratedSong("music-set3", "sc2-boss1-dorena");
        TurnOnCheatToggle("godmode");
        game().setScenario(2, false);
        game().stage = 1;
        game().setCharacterType(kCharacterFirst);
        game().setDifficulty(kDifficultyNormal);
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
        game().startStage(2, 1, false);
    }
    void TearDown() override {
        test_support::Renew(CheatMenu::GetInstance());
        GameSceneFixture::TearDown();
    }
    Entity* Script() { return findSpawnerByMovement(StrCode("mp_spawner_sc2_stage1")); }

    // Whether a live guard ball stands on every neighbour of the fairy.
    bool Ringed(const Entity& fairy) {
        bool taken[3][3] = {};
        int guards = 0;
        for (Entity& e : live().enemies) {
            if (!e.isLive() || e.isDying() || e.movementKey != kSc2UniqueGuardKey) continue;
            const int dx = e.x - fairy.x, dy = e.y - fairy.y;
            if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) return false;
            taken[dx + 1][dy + 1] = true;
            ++guards;
        }
        int covered = 0;
        for (auto& column : taken)
            for (bool t : column) covered += t;
        return guards == 8 && covered == 8;
    }

    TempDir dir{true};
};

TEST_F(Sc2Stage1RunTest, TheUniqueFairyKeepsItsRingThenTheTalkAndDorenaFollowTheSong) {
    int ringedTurns = 0;
    int lastRingedTurn = -1;
    int talkTurn = -1;
    Entity* boss = nullptr;
    for (int frame = 0; frame < 14000 && boss == nullptr; ++frame) {
        Frame();
        Entity* script = Script();
        ASSERT_NE(script, nullptr) << "frame " << frame;
        const int state = script->moveWork[kStageWordState];
        if (state == 11 && game().currentTurn != lastRingedTurn) {
            const Entity* fairy = findEnemyByMovement(kSc2UniqueFairy1Key);
            if (fairy != nullptr && !fairy->isDying() && Ringed(*fairy)) {
                ++ringedTurns;
                lastRingedTurn = game().currentTurn;
            }
        }
        if (talkTurn < 0 && state == kSc2Stage1FirstHandOverState + 1) talkTurn = game().currentTurn;
        if (state == kSc2Stage1FirstHandOverState + 2) {
            boss = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kStageWordBossHandle]));
        }
    }
    EXPECT_GT(ringedTurns, 32) << "the ring stands through most of STATE 11";
    EXPECT_GE(talkTurn, 369);
    // The last rabbits (STATE 19, turns 13 and 15) hop a column every second
    // turn and leave the kept columns well after the song's end.
    EXPECT_EQ(talkTurn, 394);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->x, 10) << "set on column 9; her phase's first step takes her one right";
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->kind, 0x7265F7A2AE8F369Full);
    EXPECT_EQ(boss->movementKey, StrCode("mp_sc2_boss1_dorena01"));
    EXPECT_EQ(Script()->moveWork[kSc2Stage1HitTurns], 0) << "unbeatable, never hit";
    Frame();  // the boss's section starts at the next frame
    EXPECT_EQ(game().turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(Layer(0).key, StrCode("sc2-boss1-dorena"));
}

}  // namespace
