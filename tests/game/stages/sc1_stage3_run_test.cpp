// Scenario 1 stage 3 played whole in process: the song from its first beat,
// the dance section, the wait for a clear field, the pre-boss talk and the
// boss; then, with the boss taken away, the post-boss talk and stage 4. The
// player is made unbeatable and presses nothing.
#include <gtest/gtest.h>

#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario1/sc1_stage3_enemies.h"
#include "game/stages/scenario1/sc1_stage3_script.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/run/game_flow.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr StringCode kDancer01 = StrCode("mp_dance_rabbit_s3_01");
constexpr StringCode kDancer02 = StrCode("mp_dance_rabbit_s3_02");

class Sc1Stage3RunTest : public GameSceneFixture {
protected:
    Sc1Stage3RunTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set2", "stage3");
        LoadGeneratedSong("music-set2", "boss3-holchan");
        TurnOnCheatToggle("godmode");
        game().setScenario(1, false);
        game().stage = 3;
        game().setCharacterType(kCharacterFirst);
        game().setDifficulty(kDifficultyNormal);
        gameinit_game();
        gameinit_player(false);
        gameinit_finalize_and_start();
        game().startStage(1, 3, false);
    }
    void TearDown() override {
        test_support::Renew(CheatMenu::GetInstance());
        GameSceneFixture::TearDown();
    }
    Entity* Script() { return findSpawnerByMovement(StrCode("mp_spawner_sc1_stage3")); }

    TempDir dir{true};
};

// Whether every dancer that has stepped stands on its choreography's row:
// kind 01 on the mirrored row, kind 02 on the row as written.
struct DanceWatch {
    bool upSeen = false;    // a kind-01 dancer above the middle
    bool downSeen = false;  // a kind-02 dancer below it
    int offRow = 0;

    void look(const World& w) {
        for (const Entity& e : w.enemies) {
            if (!e.isLive() || e.isDying()) continue;
            if (e.movementKey != kDancer01 && e.movementKey != kDancer02) continue;
            const int stepped = e.moveWork[kDanceWordBeat] - 1;
            if (stepped < 1) continue;
            const int m = danceMoveAt(stepped).row;
            const bool down = e.movementKey == kDancer02;
            if (e.y != (down ? m : -m)) ++offRow;
            if (!down && e.y < 0) upSeen = true;
            if (down && e.y > 0) downSeen = true;
        }
    }
};

TEST_F(Sc1Stage3RunTest, DancersKeepMirroredRowsThenTheBossAndStageFourFollow) {
    DanceWatch dance;
    bool danceSeen = false;
    int talkTurn = -1;
    Entity* boss = nullptr;
    for (int frame = 0; frame < 16000 && boss == nullptr; ++frame) {
        Frame();
        Entity* script = Script();
        ASSERT_NE(script, nullptr) << "frame " << frame;
        const int state = script->moveWork[kStageWordState];
        if (state >= kSc1Stage3FirstDanceState && state <= kSc1Stage3LastDanceState) {
            danceSeen = true;
            dance.look(live());
        }
        if (talkTurn < 0 && state == kSc1Stage3FirstHandOverState + 1) talkTurn = game().currentTurn;
        if (state == kSc1Stage3FirstHandOverState + 2) {
            boss = getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kStageWordBossHandle]));
        }
    }
    EXPECT_TRUE(danceSeen);
    EXPECT_TRUE(dance.upSeen);
    EXPECT_TRUE(dance.downSeen);
    EXPECT_EQ(dance.offRow, 0);
    // Five clear turns after the song's 487 beats, once the last stragglers
    // have left the field: STATE 31's last fairy leaves from its turn 21.
    EXPECT_GE(talkTurn, 493);
    EXPECT_EQ(talkTurn, 509);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->x, 9);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->kind, 0xA3508F3434AA0DEEull);
    EXPECT_EQ(boss->movementKey, StrCode("mp_3boss_holchan01"));
    Frame();  // the boss's section starts at the next frame
    EXPECT_EQ(game().turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(Layer(0).key, StrCode("boss3-holchan"));

    boss->flags = 0;  // the fight is over
    bool postTalk = false;
    for (int frame = 0; frame < 6000 && game().stage != 4; ++frame) {
        Frame();
        if (Entity* script = Script()) {
            postTalk |= script->moveWork[kStageWordState] == kSc1Stage3FirstHandOverState + 3;
        }
    }
    EXPECT_TRUE(postTalk);
    EXPECT_EQ(game().stage, 4);
}

}  // namespace
