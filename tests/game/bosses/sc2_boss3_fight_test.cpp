// Motlequin's story fight played in process on the real turn resolution and
// draw pass: made by the stage-3 spawner as its script makes her, started on
// her song, phases 01 to 03 felled by an overpowered player pressing Right,
// then the costume change and phase 04 in costume B. The stage script itself
// is held still so that only the fight runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/shell/cheat_menu.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc2_boss3.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/run/game_flow.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/renew.h"

namespace {

class QuinFightTest : public GameSceneFixture {
protected:
    QuinFightTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set3", "sc2-stage3");
        LoadGeneratedSong("music-set3", "sc2-boss3-quin");
        TurnOnCheatToggle("godmode");
        TurnOnCheatToggle("OPstats");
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

    // Her creation and start as the stage script does them.
    Entity* CreateAndStart() {
        Frame();
        Entity* spawner = findSpawnerByMovement(kSc2Stage3SpawnerKey);
        EXPECT_NE(spawner, nullptr);
        if (spawner == nullptr) return nullptr;
        spawner->movementKey = 0;  // the script's own states stay still
        const EntityHandle handle = createStageBoss(spawner, StageBossBody{kQuinCostumeA, kQuinLook, 5, 0});
        Entity* boss = getEnemyPtr(handle);
        boss->movementKey = kQuinIntroKey;
        for (int i = 0; i < 60; ++i) Frame();
        startStageBoss(handle, StrCode("sc2-boss3-quin"), kQuinPhase01Key);
        return boss;
    }

    // Frames until the next turn has been resolved.
    void NextTurn() {
        const int turn = game().currentTurn;
        for (int i = 0; i < 120 && game().currentTurn == turn; ++i) Frame();
    }

    // Laser segments standing on a row this turn (the last turn's are
    // consumed by now): their leftmost and rightmost columns.
    int SegmentsOnRow(int row, int& left, int& right) {
        int n = 0;
        left = 99;
        right = -99;
        for (Entity& e : live().projectiles) {
            if (!e.isLive() || (e.flags & kEntityConsumed) || e.y != row) continue;
            if (e.movementKey != StrCode("mp_straight_movement")) continue;
            ++n;
            left = std::min(left, e.x);
            right = std::max(right, e.x);
        }
        return n;
    }
};

TEST_F(QuinFightTest, PhasesOneToThreeFallThenSheChangesIntoCostumeBForPhaseFour) {
    Entity* boss = CreateAndStart();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->kind, kQuinCostumeA);

    // Phase 01 on NORMAL: the blue lasers fired at step 1 charge three turns
    // and lie across the field from her column + 1 to column -20 on rows -1
    // and 1 through steps 4 to 7.
    for (int i = 0; i < 30 && boss->moveWork[kPhaseWordStep] < 5; ++i) NextTurn();
    ASSERT_EQ(boss->movementKey, kQuinPhase01Key);
    ASSERT_EQ(boss->moveWork[kPhaseWordStep], 5);
    for (int row : {-1, 1}) {
        int left = 0, right = 0;
        EXPECT_EQ(SegmentsOnRow(row, left, right), 31) << row;
        EXPECT_EQ(left, -20);
        EXPECT_EQ(right, 10);
    }
    EXPECT_EQ(game().keptColumnMin, -5);

    // Right pressed twice a beat: the overpowered player fells a phase a hit.
    std::vector<StringCode> keys{boss->movementKey};
    for (int frame = 0; frame < 6000 && boss->movementKey != kQuinPhase04Key; ++frame) {
        if (frame % 9 == 0) Press(kRight);
        if (frame % 9 == 2) Release(kRight);
        Frame();
        if (boss->movementKey != keys.back()) keys.push_back(boss->movementKey);
    }
    Release(kRight);
    const std::vector<StringCode> expected = {kQuinPhase01Key, kQuinDedKey, kQuinPhase02Key, kQuinDedKey,
                                              kQuinPhase03Key, kQuinDedKey, kQuinPhase04Key};
    EXPECT_EQ(keys, expected);
    ASSERT_EQ(boss->movementKey, kQuinPhase04Key);
    EXPECT_EQ(boss->phasesCleared, 3);

    // The change: she leaves the field guarded and kept, the debris flies in
    // from beyond the right edge, and she comes back in costume B.
    int changeTurns = 0;
    int debrisLaunched = 0;
    double debrisMinX = 1e9, debrisMaxX = -1e9;
    int lastTurn = game().currentTurn;
    for (int frame = 0; frame < 3000 && boss->moveWork[kPhaseWordSetUp] == 0; ++frame) {
        Frame();
        ASSERT_TRUE(boss->isLive()) << "kept off the field";
        for (Entity& p : live().particles) {
            if (!p.isLive() || p.animationKey != kQuinDebrisLook || p.animWork[0] != 1) continue;
            ++debrisLaunched;
            debrisMinX = std::min(debrisMinX, p.animWorkReal[4]);
            debrisMaxX = std::max(debrisMaxX, p.animWorkReal[4]);
        }
        if (game().currentTurn != lastTurn) {
            lastTurn = game().currentTurn;
            ++changeTurns;
            if (boss->moveWork[kPhaseWordSetUp] == 0) {
                EXPECT_TRUE(boss->flags & kEntityGuarded) << changeTurns;
            }
        }
    }
    EXPECT_EQ(changeTurns, 19) << "6 out, 7 changing, 6 back";
    EXPECT_EQ(debrisLaunched, 7 + 9 + 11 + 13);
    EXPECT_GE(debrisMinX, 1300.0);
    EXPECT_LE(debrisMaxX, 1370.0);
    EXPECT_EQ(boss->kind, kQuinCostumeB);
    EXPECT_EQ(boss->x, 9);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(game().keptColumnMin, -5);
    EXPECT_EQ(game().keptColumnMax, 18);
    EXPECT_FALSE(boss->flags & kEntityGuarded);

    // Phase 04 runs in costume B: pink lasers, then fairies from step 17.
    bool sawPink = false, sawFairy = false;
    for (int i = 0; i < 24; ++i) {
        NextTurn();
        const Entity* laser = findProjectileByMovement(kQuinLaserKey);
        sawPink = sawPink || (laser != nullptr && laser->moveWork[kLaserWordColour] == kPinkLaserColour);
        sawFairy = sawFairy || findEnemyByMovement(kQuinFairy04Key) != nullptr;
    }
    EXPECT_TRUE(sawPink);
    EXPECT_TRUE(sawFairy);
    EXPECT_EQ(boss->kind, kQuinCostumeB);
    EXPECT_EQ(boss->movementKey, kQuinPhase04Key);
}

}  // namespace
