// Scenario 2 stage 2 started at its boss trio in process, as the start seam's
// boss=1 starts it: the four music layers start with only layer 0 heard; the
// trio's phase 01 falls to one hit, and phase 02 begins with Pomi alone,
// the music crossing over to layer 1 in 60 frames.
#include <gtest/gtest.h>

#include "engine/shell/cheat_menu.h"
#include "game/bosses/sc2_boss2.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/run/game_flow.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/renew.h"

namespace {

class Sc2Boss2RunTest : public GameSceneFixture {
protected:
    Sc2Boss2RunTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set3", "sc2-stage2");
        for (const char* song :
             {"sc2-boss2-0-fairies", "sc2-boss2-1-solar", "sc2-boss2-2-lunar", "sc2-boss2-3-stellar"}) {
            LoadGeneratedSong("music-set3", song);
        }
        TurnOnCheatToggle("godmode");
        game().setScenario(2, false);
        game().stage = 2;
        game().setCharacterType(kCharacterFirst);
        game().setDifficulty(kDifficultyNormal);
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
        game().startStage(2, 2, true);
    }
    void TearDown() override {
        test_support::Renew(CheatMenu::GetInstance());
        GameSceneFixture::TearDown();
    }
    // Frames until `done` holds, at most `limit`; whether it came.
    template <typename Fn>
    bool RunUntil(Fn done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
};

TEST_F(Sc2Boss2RunTest, TheTrioStartsOnLayerZeroAndPomisPhase02CrossesToLayerOne) {
    Entity* pomi = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            pomi = findEnemyByMovement(trioPhaseKey(kTrioPomi, 1));
            return pomi != nullptr && pomi->moveWork[0] != 0;
        },
        6000));
    const StringCode songs[] = {StrCode("sc2-boss2-0-fairies"), StrCode("sc2-boss2-1-solar"),
                                StrCode("sc2-boss2-2-lunar"), StrCode("sc2-boss2-3-stellar")};
    for (int i = 0; i < 60; ++i)
        Frame();
    for (int layer = 0; layer < 4; ++layer) {
        EXPECT_EQ(Layer(layer).key, songs[layer]) << layer;
        EXPECT_DOUBLE_EQ(Layer(layer).volume, layer == 0 ? 1.0 : 0.0) << layer;
    }

    // One strong hit on Pomi fells all three; three turns later phase 02.
    damageAtCell(pomi->x, pomi->y, 100000, false);
    ASSERT_TRUE(RunUntil(
        [&] { return pomi->movementKey == trioPhaseKey(kTrioPomi, 2) && pomi->moveWork[0] != 0; }, 600));
    // Her first-turn cell is (13, 0); her first step on the player's row
    // brings her two columns nearer.
    EXPECT_EQ(pomi->x, 11);
    EXPECT_EQ(pomi->y, 0);
    EXPECT_EQ(pomi->hp, kPomiPhase02Hp);
    EXPECT_EQ(findRone()->movementKey, trioAbsentKey(kTrioRone));
    EXPECT_EQ(findZoli()->movementKey, trioAbsentKey(kTrioZoli));
    for (int i = 0; i < 61; ++i)
        Frame();
    EXPECT_DOUBLE_EQ(Layer(0).volume, 0.0);
    EXPECT_DOUBLE_EQ(Layer(1).volume, 1.0);
    EXPECT_DOUBLE_EQ(Layer(2).volume, 0.0);
    EXPECT_DOUBLE_EQ(Layer(3).volume, 0.0);
}

}  // namespace
