// Scenario 1 stage 2 played whole in process: the song from its first beat,
// the guards, the wait for a clear field, the pre-boss talk and the boss;
// then, with the boss taken away, the post-boss talk and stage 3. The
// player is made unbeatable and presses nothing.
#include <gtest/gtest.h>

#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario1/sc1_stage2_script.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/run/game_flow.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr StringCode kGuard = StrCode("mp_fairy_s2_03");

class Sc1Stage2RunTest : public GameSceneFixture {
protected:
    Sc1Stage2RunTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set2", "stage2");
        LoadGeneratedSong("music-set2", "boss2-nadele");
        TurnOnCheatToggle("godmode");
        game().setScenario(1, false);
        game().stage = 2;
        game().setCharacterType(kCharacterFirst);
        game().setDifficulty(kDifficultyNormal);
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
        game().startStage(1, 2, false);
    }
    void TearDown() override {
        test_support::Renew(CheatMenu::GetInstance());
        GameSceneFixture::TearDown();
    }
    Entity* Script() { return findSpawnerByMovement(StrCode("mp_spawner_sc1_stage2")); }

    TempDir dir{true};
};

TEST_F(Sc1Stage2RunTest, GuardsHoldTheOuterRowsThenTheBossAndStageThreeFollow) {
    bool guardsSeen[8] = {};
    bool guardElsewhere = false;
    int talkTurn = -1;
    Entity* boss = nullptr;
    for (int frame = 0; frame < 14000 && boss == nullptr; ++frame) {
        Frame();
        Entity* script = Script();
        ASSERT_NE(script, nullptr) << "frame " << frame;
        const int state = script->moveWork[kStageWordState];
        for (Entity& e : live().enemies) {
            if (!e.isLive() || e.isDying() || e.movementKey != kGuard || e.moveWork[0] != -1) continue;
            if (state >= 4 && state <= 7) {
                if (e.x == 9 && (e.y == -2 || e.y == 2)) guardsSeen[state] = true;
                else guardElsewhere = true;
            }
        }
        if (talkTurn < 0 && state == kSc1Stage2FirstHandOverState + 1) talkTurn = game().currentTurn;
        if (state == kSc1Stage2FirstHandOverState + 2) {
            boss = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kStageWordBossHandle]));
        }
    }
    for (int s = 4; s <= 7; ++s) EXPECT_TRUE(guardsSeen[s]) << "STATE " << s;
    EXPECT_FALSE(guardElsewhere);
    // Five clear turns after the song's 424 beats, once the last stragglers
    // have left the field.
    EXPECT_GE(talkTurn, 429);
    EXPECT_EQ(talkTurn, 435);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->x, 8) << "set on column 9; her phase's first step moves her one left";
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->kind, 0xBEF43344EA3016C3ull);
    EXPECT_EQ(boss->movementKey, StrCode("mp_2boss_nadele01"));
    Frame();  // the boss's section starts at the next frame
    EXPECT_EQ(game().turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(Layer(0).key, StrCode("boss2-nadele"));

    boss->flags = 0;  // the fight is over
    bool postTalk = false;
    for (int frame = 0; frame < 6000 && game().stage != 3; ++frame) {
        Frame();
        if (Entity* script = Script()) {
            postTalk |= script->moveWork[kStageWordState] == kSc1Stage2FirstHandOverState + 3;
        }
    }
    EXPECT_TRUE(postTalk);
    EXPECT_EQ(game().stage, 3);
}

}  // namespace
