/*
 * Tests the Entity methods that act on one entity at a time. These cover reset defaults, tracing a
 * turn's move onto two edge grids, damage and healing in thousandths of a whole HP point, the
 * attack-level cost table and power spending, turn begin and end bookkeeping with pattern hooks,
 * and killEntity. Each test sets fields on the fixture's player or a pool slot and calls one
 * method. It then compares fields, queued sounds, unlocks or damage-number particles. The
 * "damage-number" setting works by bits: 1 for enemy hits, 2 for heals and 4 for player hits.
 * Unlocks and the wide-hit counter only move while simulating is 0.
 */
#include "game/world/entities/entity.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/renew.h"
#include "tests/support/world_fixture.h"

namespace {

class EntityTest : public WorldFixture {
protected:
    Entity& player() { return live().player; }

    // Writes straight into the stored int for "damage-number", the bit set described above.
    static void SetDamageNumbers(int bits) { SettingsStore().GetInt(StrCode("damage-number"), 0) = bits; }

    // Counts the nonzero marks in both edge grids, ignoring their sign.
    static int CountMarks(Entity& e) {
        int n = 0;
        for (auto& row : e.crossV) for (int v : row) n += v != 0;
        for (auto& row : e.crossH) for (int v : row) n += v != 0;
        return n;
    }
};

int gHookCalls = 0;
Entity* gHookEntity = nullptr;
// Registered below as a movement pattern. It records the call and the entity, and its return value
// of 77 is ignored.
int32_t recordingHook(Entity* e) {
    ++gHookCalls;
    gHookEntity = e;
    return 77;
}

TEST_F(EntityTest, ResetGivesStartingValues) {
    Entity& e = player();
    e.hp = 5;
    e.spriteId = 99;
    e.moveWork[3] = 4;
    e.heldItem.set(StrCode("mallet"));
    // Reset stores the handle, clears the flags and sets 1000 HP, which is one whole point. Levels
    // go to 1, the charge gauges to 10 and the held items' counts to -1. randomTag stays within 24
    // bits.
    e.reset(0x00400001);
    EXPECT_EQ(e.handle, 0x00400001u);
    EXPECT_EQ(e.flags, 0u);
    EXPECT_EQ(e.hp, 1000);
    EXPECT_EQ(e.maxHp, 1000);
    EXPECT_EQ(e.attackMultiplier, 1.0);
    EXPECT_EQ(e.wideLevel, 1);
    EXPECT_EQ(e.spearLevel, 1);
    EXPECT_EQ(e.multiLevel, 1);
    EXPECT_EQ(e.chargeGauge, 10);
    EXPECT_EQ(e.prevChargeGauge, 10);
    EXPECT_EQ(e.spriteId, 0u);
    EXPECT_EQ(e.moveWork[3], 0);
    EXPECT_EQ(e.heldItem.code, 0u);
    EXPECT_EQ(e.heldItem.cooldownLength, -1);
    EXPECT_EQ(e.heldItem.usesLeft, -1);
    EXPECT_EQ(e.heldItem2.maxUses, -1);
    EXPECT_GE(e.randomTag, 0);
    EXPECT_LE(e.randomTag, 0xFFFFFF);
}

struct TraceCase {
    const char* what;
    int px, py, x, y;
    bool wrapped;
    int marks;
};

TEST_F(EntityTest, TraceMovementMarksTheEdgesOfTheWalk) {
    // A straight move marks one edge per cell crossed. A one-step diagonal marks both L-shaped
    // paths, giving 4, and (2,1) shapes mark one path, giving 3. (4,2) gives no marks, yet
    // straight (5,0) still gives 5. A wrapped or wholly off-grid move gives 0, and a partial one
    // counts only edges inside the grid.
    const std::vector<TraceCase> cases = {
        {"still", 0, 0, 0, 0, false, 0},
        {"one right", 0, 0, 1, 0, false, 1},
        {"straight 4", -2, 0, 2, 0, false, 4},
        {"straight 4 down", 1, -2, 1, 2, false, 4},
        {"diagonal", 0, 0, 1, 1, false, 4},
        {"long diagonal", -1, -1, 2, 2, false, 12},
        {"(2,1)", 0, 0, 2, 1, false, 3},
        {"(1,2)", 0, 0, -1, -2, false, 3},
        {"(3,1)", -1, 0, 2, -1, false, 6},
        {"(2,3)", 0, -1, 2, 2, false, 9},
        {"(4,1)", -2, 0, 2, 1, false, 7},
        {"(1,4)", 0, -2, 1, 2, false, 7},
        {"(4,2)", -2, -1, 2, 1, false, 0},
        {"(5,0) shape beyond the table", -3, 0, 2, 0, false, 5},
        {"wrapped", 18, 0, -5, 0, true, 0},
        {"far right, off the grid", 17, 0, 18, 0, false, 0},
        {"leaving the grid", 3, 0, 5, 0, false, 1},
        {"entering from the left edge", -6, 1, -3, 1, false, 1},
    };
    for (const TraceCase& c : cases) {
        Entity& e = player();
        e.prevX = c.px;
        e.prevY = c.py;
        e.x = c.x;
        e.y = c.y;
        e.flags = c.wrapped ? uint64_t{kEntityWrapped} : 0;
        // traceMovement must clear earlier marks, which is why "still" expects 0.
        e.crossV[0][0] = 5;  // stale marks from an earlier turn
        e.traceMovement();
        EXPECT_EQ(CountMarks(e), c.marks) << c.what;
    }
}

TEST_F(EntityTest, TraceMovementSignsAndPlaces) {
    Entity& e = player();
    // (2, 1): right, down, right.
    e.prevX = 0, e.prevY = 0, e.x = 2, e.y = 1;
    e.traceMovement();
    EXPECT_EQ(*e.verticalEdge(0, 0), 1);
    EXPECT_EQ(*e.horizontalEdge(1, 0), 1);
    EXPECT_EQ(*e.verticalEdge(1, 1), 1);

    // Up-left diagonal: both vertical edges -1, both horizontal edges -1.
    e.prevX = 0, e.prevY = 0, e.x = -1, e.y = -1;
    e.traceMovement();
    EXPECT_EQ(*e.verticalEdge(-1, 0), -1);
    EXPECT_EQ(*e.verticalEdge(-1, -1), -1);
    EXPECT_EQ(*e.horizontalEdge(0, -1), -1);
    EXPECT_EQ(*e.horizontalEdge(-1, -1), -1);

    // (4, 1) ends on the current cell: its last edges are in the target row.
    e.prevX = -2, e.prevY = 0, e.x = 2, e.y = 1;
    e.traceMovement();
    EXPECT_EQ(*e.verticalEdge(1, 1), 1);
    EXPECT_EQ(*e.verticalEdge(1, 2), 0);
    EXPECT_EQ(*e.verticalEdge(2, 1), 0);
}

TEST_F(EntityTest, SwapMarksTheSharedEdgeWithOppositeSigns) {
    Entity& a = live().enemies[0];
    Entity& b = live().enemies[1];
    // a crosses vertical edge (0,1) rightward and b crosses it leftward, so the same edge holds +1
    // in a and -1 in b.
    a.prevX = 0, a.prevY = 1, a.x = 1, a.y = 1;
    b.prevX = 1, b.prevY = 1, b.x = 0, b.y = 1;
    a.traceMovement();
    b.traceMovement();
    EXPECT_EQ(*a.verticalEdge(0, 1), 1);
    EXPECT_EQ(*b.verticalEdge(0, 1), -1);
}

TEST_F(EntityTest, EdgeAccessOutsideTheGridsIsNull) {
    Entity& e = player();
    // Vertical edges accept x up to 3 and y up to 4; horizontal edges accept x up to 4 and y up to
    // 3.
    EXPECT_EQ(e.verticalEdge(-5, 0), nullptr);
    EXPECT_EQ(e.verticalEdge(4, 0), nullptr);
    EXPECT_NE(e.verticalEdge(3, 4), nullptr);
    EXPECT_EQ(e.verticalEdge(3, 5), nullptr);
    EXPECT_EQ(e.horizontalEdge(4, 4), nullptr);
    EXPECT_NE(e.horizontalEdge(4, 3), nullptr);
    EXPECT_EQ(e.horizontalEdge(5, 0), nullptr);
}

struct DamageCase {
    const char* what;
    int amount;
    bool raw;
    int defence;
    int cut;
    const char* item;
    int difficulty;
    int dealt;
    int timer;
};

TEST_F(EntityTest, TakeDamage) {
    // Non-raw amounts are in thousandths, with defence subtracted in whole points and a floor of
    // 1000: 5000 - 2000 = 3000. The cut is in thousandths: 1000 · (1000 - 800) / 1000 = 200, and
    // the 1up item adds 200 to the cut. Raw amounts have defence subtracted and are then
    // multiplied by 1000: max(5 - 10, 1) · 1000 less a 25% cut gives 750.
    const std::vector<DamageCase> cases = {
        {"floor of one whole HP", 500, false, 0, 0, "", kDifficultyNormal, 1000, 3},
        {"cut 800", 500, false, 0, 800, "", kDifficultyNormal, 200, 3},
        {"1up adds 200 to the cut", 500, false, 0, 0, "1up", kDifficultyNormal, 800, 3},
        {"defence in whole HP", 5000, false, 2, 0, "", kDifficultyEasy, 3000, 3},
        {"raw takes whole points", 5, true, 0, 0, "", kDifficultyHard, 5000, 2},
        {"raw floor of 1", 5, true, 10, 250, "", kDifficultyNightmare, 750, 2},
        {"cut past 1000 never heals", 500, false, 0, 995, "1up", kDifficultyLunatic, 0, 2},
        {"negative cut counts as 0", 2000, false, 0, -400, "", kDifficultyNormal, 2000, 3},
        {"no overflow", INT_MAX, true, 0, 0, "", kDifficultyNormal, INT_MAX, 3},
    };
    // A cut of 995 + 200 is clamped so that 0 is dealt, and INT_MAX raw saturates. hitTimer
    // becomes 3 on easy and normal and 2 on the harder difficulties, even when 0 is dealt.
    for (const DamageCase& c : cases) {
        Entity& e = player();
        e.reset(0);
        e.hp = 20000;
        e.maxHp = 20000;
        e.defence = c.defence;
        e.damageCut = c.cut;
        e.difficulty = c.difficulty;
        // An empty item name means no held item.
        if (*c.item) e.heldItem.set(StrCode(c.item));
        const int dealt = e.takeDamage(c.amount, c.raw);
        EXPECT_EQ(dealt, c.dealt) << c.what;
        // HP never goes below 0.
        EXPECT_EQ(e.hp, std::max(0, 20000 - c.dealt)) << c.what;
        EXPECT_EQ(e.hitTimer, c.timer) << c.what;
    }
}

TEST_F(EntityTest, GuardsAbsorbDamage) {
    Entity& e = player();
    e.hp = 5000;
    e.guardTurns = 2;
    // A guard turn absorbs the whole hit and one turn is spent.
    EXPECT_EQ(e.takeDamage(3000, false), 0);
    EXPECT_EQ(e.guardTurns, 1);
    e.guardTurns = 0;
    // The guarded flag absorbs the hit without touching HP or the hit timer.
    e.flags = kEntityGuarded;
    EXPECT_EQ(e.takeDamage(3000, false), 0);
    EXPECT_EQ(e.hp, 5000);
    EXPECT_EQ(e.hitTimer, 0);
}

TEST_F(EntityTest, DamageAndHealNumbersFollowTheSetting) {
    Entity& e = player();
    e.x = 1, e.y = -1;
    e.hp = 10000, e.maxHp = 20000;

    // 3 sets bits 1 and 2, so heals show numbers and player hits do not.
    SetDamageNumbers(3);
    e.takeDamage(2000, false);
    EXPECT_EQ(findParticleByAnimation(StrCode("ap_dmg_number_particle")), nullptr);
    // heal with true takes whole points, so 3 becomes 3000.
    EXPECT_EQ(e.heal(3, true), 3000);
    Entity* heal = findParticleByAnimation(StrCode("ap_dmg_number_particle"));
    ASSERT_NE(heal, nullptr);
    EXPECT_EQ(heal->animWork[1], 3000);
    EXPECT_EQ(heal->animWork[2], kDamageNumberKindHeal);
    EXPECT_EQ(heal->x, 1);
    EXPECT_EQ(heal->y, -1);

    // 7 adds bit 4, so player damage now shows a number too.
    SetDamageNumbers(7);
    e.takeDamage(2000, false);
    // Searching after the heal particle finds the newer hit particle.
    Entity* hit = findParticleByAnimation(StrCode("ap_dmg_number_particle"), heal);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->animWork[1], 2000);
    EXPECT_EQ(hit->animWork[2], kDamageNumberKindPlayer);

    // 1 drops the heal bit, so the heal makes no particle.
    SetDamageNumbers(1);
    e.heal(5, true);
    EXPECT_EQ(findParticleByAnimation(StrCode("ap_dmg_number_particle"), hit), nullptr);
}

TEST_F(EntityTest, Heal) {
    Entity& e = player();
    e.hp = 18000, e.maxHp = 20000;
    // Healing is capped at maxHp - hp, here 2000.
    EXPECT_EQ(e.heal(9999, true), 2000);
    EXPECT_EQ(e.hp, 20000);
    e.hp = 100;
    // With false the amount is taken as already in thousandths.
    EXPECT_EQ(e.heal(50, false), 50);
    EXPECT_EQ(e.hp, 150);
    e.maxHp = 0;
    // With maxHp at 0, heal returns 0 and leaves HP above the maximum unchanged.
    EXPECT_EQ(e.heal(5, true), 0);
    EXPECT_EQ(e.hp, 150);
}

TEST_F(EntityTest, LevelCost) {
    struct Case {
        int kind, difficulty, level, cost;
    };
    // For kind 1 at difficulty 1, the cost is 1 up to level 11 and 2 from 12 to 16, then climbs to
    // 10 at level 42. Difficulty 0 makes the kind 0 and kind 2 costs one lower. Every case also
    // expects nextLevelCost() to equal levelCost(attackLevel).
    const std::vector<Case> cases = {
        {1, 1, 1, 1},   {1, 1, 11, 1},  {1, 1, 12, 2},  {1, 1, 16, 2},  {1, 1, 17, 3},  {1, 1, 25, 4},
        {1, 1, 29, 5},  {1, 1, 33, 6},  {1, 1, 36, 7},  {1, 1, 39, 8},  {1, 1, 41, 9},  {1, 1, 42, 10},
        {1, 0, 60, 10}, {0, 1, 8, 8},   {0, 0, 8, 7},   {2, 4, 12, 12}, {2, 0, 12, 11},
    };
    for (const Case& c : cases) {
        Entity& e = player();
        e.characterKind = c.kind;
        e.difficulty = c.difficulty;
        e.attackLevel = c.level;
        EXPECT_EQ(e.levelCost(c.level), c.cost) << "kind " << c.kind << " level " << c.level;
        EXPECT_EQ(e.nextLevelCost(), c.cost);
    }
}

TEST_F(EntityTest, AddPowerLevelsAddOnePowerEach) {
    Entity& e = player();
    e.difficulty = kDifficultyNormal;
    e.attackLevel = 8;
    // Each level given directly also adds one power; that single power is below the next cost, so
    // it stays unspent.
    e.addPower(0, 1, false);
    EXPECT_EQ(e.attackLevel, 9);
    EXPECT_EQ(e.power, 1);
    // A call that gains any level queues two power-up sounds, at volume 0.7 and rates 1.0 and
    // 1.75.
    const auto sounds = SoundsOf(StrCode("power-up"));
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].volume, 0.7);
    EXPECT_EQ(sounds[0].playRate, 1.0);
    EXPECT_EQ(sounds[1].playRate, 1.75);
}

TEST_F(EntityTest, AddPowerSpendsPointsOnLevels) {
    Entity& e = player();
    e.difficulty = kDifficultyNormal;
    e.attackLevel = 8;
    e.addPower(18, 0, false);  // 8 for level 9, 9 for level 10, 1 left
    EXPECT_EQ(e.attackLevel, 10);
    EXPECT_EQ(e.power, 1);
    // Two levels in one call still give only the two sounds.
    EXPECT_EQ(SoundsOf(StrCode("power-up")).size(), 2u);

    e.addPower(3, 0, false);
    EXPECT_EQ(e.attackLevel, 10);
    EXPECT_EQ(e.power, 4);
    // Power that buys no level queues no sound.
    EXPECT_EQ(SoundsOf(StrCode("power-up")).size(), 2u);
}

TEST_F(EntityTest, AddPowerOnLevelZeroEnds) {
    Entity& e = player();
    e.difficulty = kDifficultyEasy;
    e.attackLevel = 0;
    e.addPower(3, 0, false);  // levels 0 and 1 cost nothing on EASY; each still takes one [P]
    EXPECT_EQ(e.attackLevel, 3);
    EXPECT_EQ(e.power, 0);
}

TEST_F(EntityTest, FlowerCharacterPowerFillsTheFlowerCounter) {
    Entity& e = player();
    e.characterKind = kCharacterFlower;
    e.attackLevel = 8;
    // For the flower character with the flag false, the points go to chargeCounter, and the level
    // argument leaves attackLevel as it is.
    e.addPower(5, 2, false);
    EXPECT_EQ(e.chargeCounter, 5);
    EXPECT_EQ(e.attackLevel, 8);
    EXPECT_EQ(e.power, 0);
    e.addPower(1, 1, true);  // level 9 and 2 [P], spent on levels 10 and 11 at cost 1
    EXPECT_EQ(e.attackLevel, 11);
    EXPECT_EQ(e.power, 0);
    EXPECT_EQ(e.chargeCounter, 5);
}

TEST_F(EntityTest, PowerThirtyAchievement) {
    game().scenario = 1;
    game().characterType = kCharacterFirst;
    Entity& e = player();
    e.attackLevel = 29;
    game().simulating = 1;
    // While simulating, reaching level 30 unlocks nothing.
    e.addPower(0, 1, false);
    EXPECT_TRUE(Unlocks().empty());
    game().simulating = 0;
    e.addPower(0, 1, false);
    EXPECT_EQ(Unlocks(), std::vector<StringCode>{StrCode("sc1-power-30")});
    game().scenario = 2;
    // In scenario 2, further levels add no unlock.
    e.addPower(0, 1, false);
    EXPECT_EQ(Unlocks().size(), 1u);
}

TEST_F(EntityTest, BeginTurn) {
    Entity& e = player();
    // The high word is kept as set. The expected value clears six bits of the low word: 0xFFFFFFFF
    // becomes 0x9FFFF7D5.
    e.flags = 0xABCD0000FFFFFFFFULL;
    e.x = 2, e.y = -1, e.hp = 700, e.maxHp = 900, e.guardTurns = 2, e.attackLevel = 9, e.defence = 3;
    e.grazePoints = 40, e.power = 6, e.chargeCounter = 12, e.icePoints = 30;
    e.knockRight = 1, e.knockLeft = 0, e.noSurvival = 1;
    e.hitTimer = 2, e.itemTimer = 0, e.shieldTimer = 1;
    e.damageCut = 300;
    e.heldItem.set(StrCode("bomb"));
    e.heldItem.cooldown = 17;
    // beginTurn copies the current values into the prev fields and counts the timers down without
    // going below 0. It also clears knockRight, noSurvival and damageCut.
    e.beginTurn();
    EXPECT_EQ(e.flags, 0xABCD00009FFFF7D5ULL);
    EXPECT_EQ(e.prevX, 2);
    EXPECT_EQ(e.prevY, -1);
    EXPECT_EQ(e.prevHp, 700);
    EXPECT_EQ(e.prevMaxHp, 900);
    EXPECT_EQ(e.prevGuardTurns, 2);
    EXPECT_EQ(e.prevAttackLevel, 9);
    EXPECT_EQ(e.prevDefence, 3);
    EXPECT_EQ(e.prevGrazePoints, 40);
    EXPECT_EQ(e.prevPower, 6);
    EXPECT_EQ(e.prevChargeCounter, 12);
    EXPECT_EQ(e.prevIcePoints, 30);
    EXPECT_EQ(e.prevKnockRight, 1);
    EXPECT_EQ(e.knockRight, 0);
    EXPECT_EQ(e.noSurvival, 0);
    EXPECT_EQ(e.hitTimer, 1);
    EXPECT_EQ(e.itemTimer, 0);
    EXPECT_EQ(e.shieldTimer, 0);
    EXPECT_EQ(e.damageCut, 0);
    // The expected useCount equals the cooldown set before the call.
    EXPECT_EQ(e.heldItem.useCount, 17);
}

TEST_F(EntityTest, CharmKeepsItsCutAcrossTurns) {
    Entity& e = player();
    // The charm item keeps its damageCut through beginTurn; its code is that of "newbie".
    e.heldItem.set(kCharmItemCode);
    e.damageCut = 550;
    e.beginTurn();
    e.beginTurn();
    EXPECT_EQ(e.damageCut, 550);
    EXPECT_EQ(kCharmItemCode, StrCode("newbie"));
}

TEST_F(EntityTest, TurnHooksRunAsMovementPatterns) {
    // End() terminates the list given to addMovementPatterns.
    const PatternEntry hooks[] = {PatternEntry::Movement("mp_test_hook", "test", recordingHook), PatternEntry::End()};
    PatternRegistry::GetInstance().addMovementPatterns(hooks);
    gHookCalls = 0;
    Entity& e = live().enemies[3];
    // beginTurn runs the preTurnKey pattern on the entity, and endTurn runs the postTurnKey
    // pattern.
    e.preTurnKey = StrCode("mp_test_hook");
    e.beginTurn();
    EXPECT_EQ(gHookCalls, 1);
    EXPECT_EQ(gHookEntity, &e);
    EXPECT_EQ(e.pose, 0);  // the hook's result is ignored
    e.postTurnKey = StrCode("mp_test_hook");
    e.endTurn();
    EXPECT_EQ(gHookCalls, 2);
}

TEST_F(EntityTest, EndTurnThawsTheFirstFrozenStage) {
    Entity& e = live().projectiles[0];
    // endTurn moves stage _0 on to _1 and leaves _1 as it is.
    e.movementKey = StrCode("mp_frozen_projectile_0");
    e.endTurn();
    EXPECT_EQ(e.movementKey, StrCode("mp_frozen_projectile_1"));
    e.endTurn();
    EXPECT_EQ(e.movementKey, StrCode("mp_frozen_projectile_1"));
}

TEST_F(EntityTest, EndTurnChargeAttackAchievements) {
    game().characterType = kCharacterFlower;
    Entity& e = live().enemies[0];
    // The setup is the flower character, a dying enemy with the wide-hit flag, 3 off-row hits, no
    // own-row hits and guard turns dropping from 3 to 0 during the turn.
    e.flags = kEntityLive | kEntityDying | kEntityWideHit;
    e.offRowHits = 3;
    e.ownRowHits = 0;
    e.prevGuardTurns = 3;
    e.guardTurns = 0;
    game().simulating = 1;
    e.endTurn();
    EXPECT_EQ(e.wideHitTurns, 1);
    EXPECT_TRUE(Unlocks().empty());

    game().simulating = 0;
    e.wideHitTurns = 0;
    e.endTurn();
    // Outside simulation, both unlocks are granted in this order.
    EXPECT_EQ(Unlocks(), (std::vector<StringCode>{StrCode("sc2-wideattack"), StrCode("sc2-multiattack")}));

    // Another character, or no wide hit this turn: nothing counted.
    game().characterType = kCharacterFirst;
    e.endTurn();
    game().characterType = kCharacterFlower;
    e.flags = kEntityLive | kEntityDying;
    e.endTurn();
    // The counter stays at 1: neither call counted a wide-hit turn.
    EXPECT_EQ(e.wideHitTurns, 1);
}

TEST_F(EntityTest, ChargeReadyPose) {
    Entity& e = player();
    e.wideLevel = 5, e.spearLevel = 4, e.multiLevel = 9;
    // For types 0 to 4, even chargeType picks wideLevel and odd picks spearLevel; multiLevel 9
    // never appears.
    const int expected[] = {5, 4, 5, 4, 5};
    for (int type = 0; type <= 4; ++type) {
        e.chargeType = type;
        EXPECT_EQ(e.chargeReadyPose(), expected[type]) << type;
    }
}

TEST_F(EntityTest, KillEntity) {
    Entity& e = live().enemies[0];
    e.flags = kEntityLive;
    // With true, the entity is marked dying and killed and both down sounds play at volume 0.9
    // with a rate between 0.9 and 1.1.
    killEntity(&e, true);
    EXPECT_EQ(e.flags, kEntityLive | kEntityDying | kEntityKilled);
    for (const char* name : {"enemy-down-1", "enemy-down-2"}) {
        const auto sounds = SoundsOf(StrCode(name));
        ASSERT_EQ(sounds.size(), 1u) << name;
        EXPECT_EQ(sounds[0].volume, 0.9);
        EXPECT_GE(sounds[0].playRate, 0.9);
        EXPECT_LE(sounds[0].playRate, 1.1);
    }

    // Already dying: nothing changes, nothing plays.
    test_support::Renew(SoundControl::GetInstance());
    e.flags = kEntityLive | kEntityDying;
    killEntity(&e, true);
    EXPECT_EQ(e.flags, kEntityLive | kEntityDying);
    EXPECT_TRUE(SoundControl::GetInstance().requestQueue.empty());

    Entity& quiet = live().enemies[1];
    killEntity(&quiet, false);
    EXPECT_TRUE(quiet.isDying());
    EXPECT_TRUE(SoundControl::GetInstance().requestQueue.empty());
}

}  // namespace
