// Scenario 1 stage 4 played whole in process: the song from its first beat,
// both mid-bosses left alone to walk in, fight and walk off (the field view
// panned over to Gaela's side while she is there), the wait for a clear
// field, the pre-boss talk and the pair. The player is made unbeatable and
// presses nothing.
#include <gtest/gtest.h>

#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario1/sc1_stage4_script.h"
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

constexpr StringCode kPlayerSheet = StrCode("velna");

class Sc1Stage4RunTest : public GameSceneFixture {
protected:
    Sc1Stage4RunTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set2", "stage4");
        LoadGeneratedSong("music-set2", "boss4-gaepel");
        TurnOnCheatToggle("godmode");
        game().setScenario(1, false);
        game().stage = 4;
        game().setCharacterType(kCharacterFirst);
        game().setDifficulty(kDifficultyNormal);
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
        game().startStage(1, 4, false);
    }
    void TearDown() override {
        test_support::Renew(CheatMenu::GetInstance());
        GameSceneFixture::TearDown();
    }
    Entity* Script() { return findSpawnerByMovement(StrCode("mp_spawner_sc1_stage4")); }

    TempDir dir{true};
    DrawField probe{32};
};

TEST_F(Sc1Stage4RunTest, GaelasSideOfTheFieldIsInViewWhileSheFightsThenThePairComes) {
    bool midbossSeen[2] = {};
    int framesOffView = 0;  // STATEs 16 to 19 with the view elsewhere
    int playerChecks = 0;
    Entity* gaela = nullptr;
    Entity* pelia = nullptr;
    for (int frame = 0; frame < 14000 && gaela == nullptr; ++frame) {
        Frame();
        Entity* script = Script();
        ASSERT_NE(script, nullptr) << "frame " << frame;
        const int state = script->moveWork[kStageWordState];
        midbossSeen[0] |= findEnemyByMovement(StrCode("mp_midboss_pelia")) != nullptr;
        midbossSeen[1] |= findEnemyByMovement(StrCode("mp_midboss_gaela")) != nullptr;
        // STATEs 16 to 19 from their first turn on.
        if (state >= 16 && state <= 19 && script->moveWork[kStageWordTurnCount] >= 1) {
            if (game().fieldOriginX != 750.0) ++framesOffView;
            // The player's own drawing of this frame, read back.
            ClearJobs(probe);
            Entity& player = live().player;
            PatternRegistry::GetInstance().callAnimation(&player, &probe, player.animationKey);
            const auto body = CaptureJobs(probe, kPlayerSheet);
            if (!body.empty() && player.x == player.prevX) {
                EXPECT_DOUBLE_EQ(body[0].x, 750.0 + 64.0 * player.x) << "frame " << frame;
                ++playerChecks;
            }
        }
        if (state == kSc1Stage4FirstHandOverState + 2) {
            gaela = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kStageWordBossHandle]));
            pelia = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kSc1Stage4SecondBossHandle]));
        }
    }
    EXPECT_TRUE(midbossSeen[0]);
    EXPECT_TRUE(midbossSeen[1]);
    EXPECT_EQ(framesOffView, 0);
    EXPECT_GT(playerChecks, 1000);
    ASSERT_NE(gaela, nullptr);
    ASSERT_NE(pelia, nullptr);
    // The pair's first turn has run: Pelia's phase 01 sets the fight's
    // column bounds, and both stand on their start cells, rows swapped.
    EXPECT_EQ(game().keptColumnMin, -5);
    EXPECT_EQ(gaela->x, 7);
    EXPECT_EQ(gaela->y, -1);
    EXPECT_EQ(pelia->x, 7);
    EXPECT_EQ(pelia->y, 1);
    EXPECT_EQ(gaela->movementKey, StrCode("mp_4boss_gaela01"));
    EXPECT_EQ(pelia->movementKey, StrCode("mp_4boss_pelia01"));
    Frame();  // the pair's section starts at the next frame
    EXPECT_EQ(game().turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(Layer(0).key, StrCode("boss4-gaepel"));
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 225.0);
}

}  // namespace
