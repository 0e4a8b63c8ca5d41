/*
 * Tests the game control singleton. They check that reset restores field geometry, turn and rewind
 * counters and frees pooled entities, and that it seeds the world generator from the global
 * generator. They also check that rebuilding the instance in place clears the run state, that
 * world slots build on first use, and that clearWorlds frees pooled entities while keeping
 * players, stage-start snapshots and dummies. The last tests cover section-start requests and the
 * character and difficulty setters. Every test goes through the fixture's game(), so fields set in
 * one step are what the next call sees.
 */
#include "game/world/entities/game_control.h"

#include <cstring>
#include <memory>
#include <type_traits>

#include <gtest/gtest.h>

#include "game/world/entities/entity_pools.h"
#include "tests/support/renew.h"
#include "tests/support/world_fixture.h"

namespace {

// Slot copies and the memcmp in WorldSlotsBuildOnFirstUse treat World as raw bytes, which is valid
// only while it stays trivially copyable.
static_assert(std::is_trivially_copyable_v<World>);
// The size is pinned to exactly 1983 entities, so adding a field that is not an entity, or
// resizing any pool, fails here.
static_assert(sizeof(World) == 1983 * sizeof(Entity));

class GameControlTest : public WorldFixture {};

TEST_F(GameControlTest, ResetValues) {
    GameControl& g = game();
    g.fieldOriginX = 3;
    g.fieldExtentUp = 3;
    g.currentTurn = 40;
    g.turnLimit = 12;
    g.serialCounter = 99;
    g.cellSize = 1;
    g.playbackPosition = 5;
    g.framesSinceTurn = 5;
    g.paused = 1;
    g.missedThisTurn = 1;
    g.flowerCountShown = 1;
    g.flowerClearCount = 4;
    g.noTempo = 1;
    g.rewindCount = 3;
    g.rewindIndex = 2;
    // An enemy is made before reset so the test can show that reset also frees live entities, not
    // just counters.
    createEnemy();
    g.reset();

    EXPECT_EQ(g.fieldOriginX, 225.0);
    EXPECT_EQ(g.fieldOriginY, 360.0);
    EXPECT_EQ(g.fieldExtentLeft, 2);
    EXPECT_EQ(g.fieldExtentRight, 2);
    EXPECT_EQ(g.fieldExtentUp, 2);
    EXPECT_EQ(g.fieldExtentDown, 2);
    EXPECT_EQ(g.currentTurn, -1);
    // reset sets turnLimit to the largest 32-bit int, 2147483647, not to 0.
    EXPECT_EQ(g.turnLimit, 2147483647);
    EXPECT_EQ(g.serialCounter, 0);
    EXPECT_EQ(g.cellSize, 64);
    EXPECT_EQ(g.playbackPosition, 0);
    EXPECT_EQ(g.framesSinceTurn, 0);
    EXPECT_EQ(g.paused, 0);
    EXPECT_EQ(g.missedThisTurn, 0);
    EXPECT_EQ(g.flowerCountShown, 0);
    EXPECT_EQ(g.flowerClearCount, 0);
    EXPECT_EQ(g.noTempo, 0);
    EXPECT_EQ(g.rewindCount, 0);
    EXPECT_EQ(g.rewindIndex, -1);
    EXPECT_FALSE(g.liveWorld->enemies[0].isLive());
}

// Four draws are taken after seeding 777, then the generator is reseeded so reset consumes the
// same four. They land reversed: w takes the first draw and x the fourth.
TEST_F(GameControlTest, ResetSeedsTheWorldGeneratorFromTheGlobalOne) {
    RNG_dxlib& global = RNG_dxlib::GetInstance();
    global.Seed(777);
    const uint32_t d1 = global.Below(0x7FFFFFFF);
    const uint32_t d2 = global.Below(0x7FFFFFFF);
    const uint32_t d3 = global.Below(0x7FFFFFFF);
    const uint32_t d4 = global.Below(0x7FFFFFFF);
    global.Seed(777);
    game().reset();
    EXPECT_EQ(game().rng.x, d4);
    EXPECT_EQ(game().rng.y, d3);
    EXPECT_EQ(game().rng.z, d2);
    EXPECT_EQ(game().rng.w, d1);
}

TEST_F(GameControlTest, ConstructionClearsTheRunState) {
    GameControl& g = game();
    g.simulating = 1;
    g.training = 1;
    g.trainingStage = 3;
    g.sectionStartPending = 1;
    g.stageStartPlayer.flags = kEntityLive;
    g.liveWorld->player.hp = 1;
    // Renew runs construction again on the existing object. Equal addresses show the singleton's
    // storage is reused, while the run flags, the snapshot and the live player's hp of 1000 are
    // rebuilt.
    test_support::Renew(GameControl::GetInstance());
    EXPECT_EQ(&GameControl::GetInstance(), &g);
    EXPECT_EQ(g.simulating, 0);
    EXPECT_EQ(g.training, 0);
    EXPECT_EQ(g.trainingStage, 0);
    EXPECT_EQ(g.sectionStartPending, 0);
    EXPECT_FALSE(g.stageStartPlayer.isLive());
    EXPECT_EQ(g.stageStartPlayer.handle, 0u);
    EXPECT_EQ(g.liveWorld->player.hp, 1000);
    EXPECT_EQ(g.currentTurn, -1);
}

// A world slot holds no world until it is used: read first, it is a free
// world like a fresh one; copied into first, it holds the copy; and the copy
// a rewind takes of the live world is the live world's, whole.
TEST_F(GameControlTest, WorldSlotsBuildOnFirstUse) {
    const auto fresh = std::make_unique<World>();
    auto read = std::make_unique<WorldSlot>();
    EXPECT_FALSE(read->built());
    // Dereferencing an unbuilt slot builds it, and its contents then match a fresh World. For
    // example, the last projectile's hp equals the first projectile's hp in a new World.
    const World& seen = **read;
    EXPECT_TRUE(read->built());
    EXPECT_FALSE(seen.player.isLive());
    EXPECT_EQ(seen.projectiles[kProjectilePoolSize - 1].hp, fresh->projectiles[0].hp);
    EXPECT_EQ(seen.enemyDummy.maxHp, fresh->enemyDummy.maxHp);

    GameControl& g = game();
    Entity* enemy = createEnemy();
    enemy->hp = 77;
    auto copied = std::make_unique<WorldSlot>();
    *copied = *g.liveWorld;
    // Assigning the live world into an unbuilt slot builds the slot and copies every byte, as the
    // memcmp then checks.
    ASSERT_TRUE(copied->built());
    EXPECT_EQ(std::memcmp(&**copied, &*g.liveWorld, sizeof(World)), 0);
    enemy->hp = 5;
    // The pointer difference gives the enemy's pool index, which finds the same slot in the copy.
    EXPECT_EQ((*copied)->enemies[enemy - g.liveWorld->enemies].hp, 77) << "a copy, not a view";
}

TEST_F(GameControlTest, ClearWorldsKeepsPlayersSnapshotsAndDummies) {
    GameControl& g = game();
    g.liveWorld->player.flags = kEntityLive;
    g.bossStartPlayer.flags = kEntityLive;
    g.liveWorld->enemyDummy.hp = 5;
    createSpawner(StrCode("mp_s"), 0);
    createEnemy();
    // A projectile made while simulating goes into simWorld, which is why the check below reads
    // simWorld rather than liveWorld.
    g.simulating = 1;
    createProjectile();
    g.simulating = 0;
    g.rewindCount = 4;
    g.rewindIndex = 1;
    g.clearWorlds();
    EXPECT_FALSE(g.liveWorld->spawners[0].isLive());
    EXPECT_FALSE(g.liveWorld->enemies[0].isLive());
    EXPECT_FALSE(g.simWorld->projectiles[0].isLive());
    EXPECT_TRUE(g.liveWorld->player.isLive());
    EXPECT_TRUE(g.bossStartPlayer.isLive());
    EXPECT_EQ(g.liveWorld->enemyDummy.hp, 5);
    EXPECT_EQ(g.rewindCount, 0);
    EXPECT_EQ(g.rewindIndex, -1);
}

TEST_F(GameControlTest, RequestSectionStart) {
    GameControl& g = game();
    // bgm codes 10 to 15 come from the third argument and the seventh to eleventh, firstBeat is 2
    // and turnLimit is 300. Both flag arguments are 1, while audibleLayer and sectionState come
    // out 0.
    g.requestSectionStart(StrCode("mp_sp"), StrCode("ap_sp"), 10, 2, 300, 1, 11, 12, 13, 14, 15, 1);
    EXPECT_EQ(g.sectionStartPending, 1);
    const SectionStartRequest& r = g.sectionStartRequest;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.bgm[i], StringCode(10 + i));
    EXPECT_EQ(r.audibleLayer, 0);
    EXPECT_EQ(r.firstBeat, 2);
    EXPECT_EQ(r.turnLimit, 300);
    EXPECT_EQ(r.spawnerMovementKey, StrCode("mp_sp"));
    EXPECT_EQ(r.spawnerAnimationKey, StrCode("ap_sp"));
    EXPECT_EQ(r.skipMusic, 1);
    EXPECT_EQ(r.noTempo, 1);
    EXPECT_EQ(r.sectionState, 0);

    g.sectionStartPending = 0;
    g.simulating = 1;
    // While simulating, the request is ignored: pending stays 0 and the stored request still holds
    // firstBeat 2.
    g.requestSectionStart(1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(g.sectionStartPending, 0);
    EXPECT_EQ(r.firstBeat, 2);
}

TEST_F(GameControlTest, SetCharacterType) {
    // Only types 1 and 2 reach the player's characterKind. Types 0 and 7 are still kept in
    // characterType, but the player gets kind 0.
    for (int type : {1, 2, 0, 7}) {
        game().setCharacterType(type);
        EXPECT_EQ(game().characterType, type);
        EXPECT_EQ(game().liveWorld->player.characterKind, type == 1 || type == 2 ? type : 0);
    }
    game().setDifficulty(kDifficultyHard);
    EXPECT_EQ(game().difficulty, kDifficultyHard);
}

}  // namespace
