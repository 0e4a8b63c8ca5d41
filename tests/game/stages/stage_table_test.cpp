// The stage table's lookups and stage start, and the helpers every stage
// script calls each turn.
#include "game/stages/stage_table.h"

#include <gtest/gtest.h>

#include "engine/media/sound_control.h"
#include "game/player/ice_character.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/world_fixture.h"

namespace {

class StageTableTest : public WorldFixture {};

// Every (mode, stage) pair here misses the table, so the lookup must return -1 and leave all its
// outputs untouched, and requestStageStart must fail in the same way without raising a request.
TEST_F(StageTableTest, StagesOutsideTheTableGiveMinusOneAndWriteNothing) {
    // Pairs are (mode, stage): stage 0 and stage 5 fall either side of mode 1's stages (1 and 4
    // are found in the next test), mode 3 and mode 0 have no rows, and mode 101 is known but stage
    // -1 is not.
    const int cases[][2] = {{1, 0}, {1, 5}, {3, 1}, {0, 1}, {101, -1}};
    for (const auto& c : cases) {
        // Every output starts at 7, so any write by a failed lookup, even a partial one, shows up
        // as a mismatch below.
        StringCode movement = 7, animation = 7, songs[kStageSongLayers] = {7, 7, 7, 7, 7, 7};
        int32_t length = 7;
        EXPECT_EQ(lookupStageTable(c[0], c[1], movement, animation, length, songs), -1) << c[0] << "," << c[1];
        EXPECT_EQ(movement, 7u);
        EXPECT_EQ(animation, 7u);
        EXPECT_EQ(length, 7);
        for (StringCode s : songs) EXPECT_EQ(s, 7u);
        // A failed start must not set sectionStartPending, which the fixture leaves at 0.
        EXPECT_EQ(requestStageStart(c[0], c[1], 0), -1);
        EXPECT_EQ(game().sectionStartPending, 0);
    }
}

// Each row gives the expected stage length, the song for layer 0 and the spawner keys; the keys
// follow the pattern mp_/ap_spawner_<scenario>_stage<n>, and mode 101 uses "sd1" where modes 1 and
// 2 use "sc1" and "sc2".
TEST_F(StageTableTest, LookupsGiveEachStagesKeysLengthAndSong) {
    struct Row {
        int mode, stage, length;
        const char *song, *movement, *animation;
    };
    const Row rows[] = {
        {1, 1, 344, "stage1", "mp_spawner_sc1_stage1", "ap_spawner_sc1_stage1"},
        {1, 4, 415, "stage4", "mp_spawner_sc1_stage4", "ap_spawner_sc1_stage4"},
        {2, 3, 451, "sc2-stage3", "mp_spawner_sc2_stage3", "ap_spawner_sc2_stage3"},
        {101, 2, 437, "sd1-stage2", "mp_spawner_sd1_stage2", "ap_spawner_sd1_stage2"},
    };
    for (const Row& r : rows) {
        for (int pass = 0; pass < 2; ++pass) {  // the second lookup reads the cached keys
            // Outputs are reset to 0 on both passes, so the second pass proves the values are
            // written again rather than left over from the first.
            StringCode movement = 0, animation = 0, songs[kStageSongLayers] = {};
            int32_t length = 0;
            // ASSERT ends the test here, because after a failed lookup the outputs below would
            // hold only their reset values.
            ASSERT_EQ(lookupStageTable(r.mode, r.stage, movement, animation, length, songs), 0);
            EXPECT_EQ(movement, StrCode(r.movement)) << r.movement;
            EXPECT_EQ(animation, StrCode(r.animation));
            EXPECT_EQ(length, r.length);
            EXPECT_EQ(songs[0], StrCode(r.song));
            // Only the first song layer is filled for these stages; every other layer is written
            // as 0.
            for (int i = 1; i < kStageSongLayers; ++i) EXPECT_EQ(songs[i], 0u);
        }
    }
}

// With mode 2, stage 4 and a third argument of 1, the request carries the stage's song, its two
// spawner keys and a turn limit of 291, and the start is marked pending for the section code to
// pick up.
TEST_F(StageTableTest, RequestStageStartAsksForTheStagesSectionAtItsBoss) {
    ASSERT_EQ(requestStageStart(2, 4, 1), 0);
    const SectionStartRequest& r = game().sectionStartRequest;
    EXPECT_EQ(game().sectionStartPending, 1);
    EXPECT_EQ(r.turnLimit, 291);
    EXPECT_EQ(r.bgm[0], StrCode("sc2-stage4"));
    // As with the lookup, only bgm layer 0 holds a song and layers 1 to 5 are zero.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(r.bgm[i], 0u);
    EXPECT_EQ(r.firstBeat, 1);
    EXPECT_EQ(r.skipMusic, 1);
    EXPECT_EQ(r.noTempo, 0);
    EXPECT_EQ(r.spawnerMovementKey, StrCode("mp_spawner_sc2_stage4"));
    EXPECT_EQ(r.spawnerAnimationKey, StrCode("ap_spawner_sc2_stage4"));
}

// Moves a freshly created entity to column x, row y, gives it 5 hp so that it counts as having
// health, and ORs in any extra flags; it returns the same pointer so that creation and placement
// fit in one declaration.
Entity* Placed(Entity* e, int x, int y, uint64_t extraFlags = 0) {
    e->x = x;
    e->y = y;
    e->hp = 5;
    e->flags |= extraFlags;
    return e;
}

// The kept columns run from -5 to 18 inclusive for enemies: 18 survives while 19 and -6 are freed.
// Dying, flagged or zero-hp enemies are never freed, however far out they stand. Items keep two
// more columns on the right (20 stays, 21 goes) and still keep -7 on the left. Projectiles are
// also freed by row: 8 stays while 9 and -9 go, and column 19 goes as well.
TEST_F(StageTableTest, ClearingFreesOnlyLiveStraysPastTheKeptColumns) {
    Entity* enemyPast = Placed(createEnemy(), 19, 0);
    Entity* enemyEdge = Placed(createEnemy(), 18, 0);
    Entity* enemyLeft = Placed(createEnemy(), -6, 0);
    Entity* dying = Placed(createEnemy(), 30, 0, kEntityDying);
    Entity* marked = Placed(createEnemy(), 30, 0, 0x10000000);
    Entity* spent = Placed(createEnemy(), 30, 0);
    spent->hp = 0;
    Entity* itemKept = Placed(createItem(), 20, 0);
    Entity* itemFreed = Placed(createItem(), 21, 0);
    Entity* itemLeftKept = Placed(createItem(), -7, 0);
    Entity* shotLow = Placed(createProjectile(), 0, 9);
    Entity* shotHigh = Placed(createProjectile(), 0, -9);
    Entity* shotEdge = Placed(createProjectile(), 0, 8);
    Entity* shotPast = Placed(createProjectile(), 19, 0);

    clearObjectsOutsideColumns(-5, 18);

    // A freed entity has its flags cleared to 0, so the check reads flags directly instead of
    // going through isLive.
    EXPECT_EQ(enemyPast->flags, 0u);
    EXPECT_TRUE(enemyEdge->isLive());
    EXPECT_EQ(enemyLeft->flags, 0u);
    // These three enemies stand at column 30, far outside the kept range, so they survive only
    // because of the dying flag, the extra flag bit and hp 0.
    EXPECT_TRUE(dying->isLive());
    EXPECT_TRUE(marked->isLive());
    EXPECT_TRUE(spent->isLive());
    EXPECT_TRUE(itemKept->isLive());
    EXPECT_EQ(itemFreed->flags, 0u);
    EXPECT_TRUE(itemLeftKept->isLive());
    EXPECT_EQ(shotLow->flags, 0u);
    EXPECT_EQ(shotHigh->flags, 0u);
    EXPECT_TRUE(shotEdge->isLive());
    EXPECT_EQ(shotPast->flags, 0u);
}

// Counting skips both killed and dying enemies, but signalling skips only dying ones. A movement
// key of 0 matches every enemy in both calls.
TEST_F(StageTableTest, CountingSkipsKilledAndDyingEnemiesAndSignallingSkipsDyingOnes) {
    const StringCode a = StrCode("mp_a"), b = StrCode("mp_b");
    Entity* plain = createEnemy();
    plain->movementKey = a;
    Entity* killed = createEnemy();
    killed->movementKey = a;
    killed->flags |= kEntityKilled;
    Entity* dying = createEnemy();
    dying->movementKey = a;
    dying->flags |= kEntityDying;
    Entity* other = createEnemy();
    other->movementKey = b;

    EXPECT_EQ(countStageEnemiesByMovement(a), 1);
    EXPECT_EQ(countStageEnemiesByMovement(b), 1);
    // With key 0, plain and other are counted, while killed and dying are left out, which makes 2.
    EXPECT_EQ(countStageEnemiesByMovement(0), 2);

    signalEnemiesByMovement(a);
    // A signal is delivered by setting moveWork[1] to 1 on each matching enemy.
    EXPECT_EQ(plain->moveWork[1], 1);
    EXPECT_EQ(killed->moveWork[1], 1);  // killed this turn, not yet dying
    EXPECT_EQ(dying->moveWork[1], 0);
    EXPECT_EQ(other->moveWork[1], 0);
    // A second signal with key 0 reaches the remaining non-dying enemy, other, while the dying one
    // is still passed over.
    signalEnemiesByMovement(0);
    EXPECT_EQ(other->moveWork[1], 1);
    EXPECT_EQ(dying->moveWork[1], 0);
}

TEST_F(StageTableTest, TheIceCharacterStartsAStageWithFiftyChargeInSilentSteps) {
    // Only the ice character type gets a top-up, as the next test shows with kCharacterFirst.
    game().setCharacterType(kCharacterIce);
    Entity& p = live().player;
    p.flags = kEntityLive;
    p.kind = StrCode("dorena");
    p.hp = p.maxHp = 12000;
    // The charge must start below 50, or the top-up would have nothing to do and the test would
    // prove nothing.
    ASSERT_LT(iceChargeValue(&p), 50.0);
    // The queue is emptied first, so any sound raised by the top-up can be seen below.
    SoundControl::GetInstance().requestQueue.clear();
    topUpIceChargeForStage();
    EXPECT_GE(iceChargeValue(&p), 50.0);
    // The result lands in [50, 51): the top-up stops at the first value that reaches 50 and does
    // not run on past it.
    EXPECT_LT(iceChargeValue(&p), 51.0);
    EXPECT_TRUE(SoundControl::GetInstance().requestQueue.empty());  // 30 passed silently

    topUpIceChargeForStage();  // already enough: nothing more
    EXPECT_LT(iceChargeValue(&p), 51.0);
}

TEST_F(StageTableTest, TheOtherCharactersGetNoTopUp) {
    game().setCharacterType(kCharacterFirst);
    Entity& p = live().player;
    p.flags = kEntityLive;
    // A full copy of the player is taken before the call, so the charge fields can be compared
    // with their earlier values.
    const Entity before = p;
    topUpIceChargeForStage();
    EXPECT_EQ(p.chargeCounter, before.chargeCounter);
    EXPECT_EQ(p.icePoints, before.icePoints);
}

}  // namespace
