/*
 * Tests the ice character's freeze: frozen marker projectiles spread their kind to neighbouring
 * bullets one step per propagateFreeze call, a detonator primes armed freezes and then runs
 * detonateFreeze, and the detonation deals weighted damage, heals, awards ice points, plays
 * sounds, shakes the screen and breaks ice blocks. FreezeTest registers every pattern, picks the
 * ice character and puts a live player at (-10, 4). Its helpers write projectiles, markers and
 * enemies straight into the live world's pools. Table-driven tests re-run SetUp for each case so
 * that one case's entities do not feed the next.
 */
#include "game/player/ice_freeze.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/random_generators.h"
#include "engine/base/save_file_handler.h"
#include "game/assembly/all_patterns.h"
#include "game/player/ice_character.h"
#include "game/player/ice_items.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/damage_number.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// All three flags of a fully frozen projectile; tests mask with this and compare against it, so
// all three must be set.
constexpr uint64_t kFrozenFlags = kEntityGuarded | kEntityNoCollision | kIceObject;

// Records, at each of the player's moves, how many detonators are live.
std::vector<int> gDetonatorsAtPlayerMove;

// Detonators are found by their pre-turn hook key, not by movement, so this scans every live
// projectile for that key.
int LiveDetonators() {
    int n = 0;
    for (const Entity& e : GameControl::GetInstance().liveWorld->projectiles)
        if (e.isLive() && e.preTurnKey == kFreezeDetonatorKey) ++n;
    return n;
}

// Installed as the player's movement pattern. Simulation passes return early, so the record gets
// one entry per really resolved turn, read at the moment the player moves.
int32_t mp_test_detonator_spy(Entity*) {
    if (GameControl::GetInstance().simulating) return 0;
    gDetonatorsAtPlayerMove.push_back(LiveDetonators());
    return 0;
}

class FreezeTest : public LooksFixture {
protected:
    // gDetonatorsAtPlayerMove is global and outlives a test, so it is cleared here; flags is
    // assigned, not ORed, so the player starts with only the live flag.
    void SetUp() override {
        LooksFixture::SetUp();
        registerAllPatterns();
        game().setCharacterType(kCharacterIce);
        Entity& p = player();
        p.flags = kEntityLive;
        p.x = p.prevX = -10;
        p.y = p.prevY = 4;
        p.hp = p.maxHp = 12000;
        gDetonatorsAtPlayerMove.clear();
    }

    Entity& player() { return live().player; }

    // prevX/prevY equal x/y, so the projectile has not moved this turn; flags are ORed onto
    // whatever createProjectile set, and a movement of 0 leaves it with no pattern.
    static Entity* Projectile(int x, int y, StringCode movement = 0, uint64_t flags = 0) {
        Entity* e = createProjectile();
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->movementKey = movement;
        e->flags |= flags;
        return e;
    }
    // A marker or frozen bullet of one kind.
    static Entity* Frozen(int x, int y, StringCode key) { return Projectile(x, y, key, kFrozenFlags); }
    // prevHp starts equal to hp; HealAndKills shows that an enemy whose prevHp is already 0 yields
    // no kill.
    static Entity* Enemy(int x, int y, int hp, int defence = 0) {
        Entity* e = createEnemy();
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->prevHp = e->maxHp = hp;
        e->defence = defence;
        return e;
    }
    // Matches the look and the exact cell, and skips dead particles.
    std::vector<Entity*> ParticlesOn(StringCode look, int x, int y) {
        std::vector<Entity*> out;
        for (Entity& e : live().particles)
            if (e.isLive() && e.animationKey == look && e.x == x && e.y == y) out.push_back(&e);
        return out;
    }
    // The (volume, rate) of each queued request of one sound.
    static std::vector<std::pair<double, double>> Plays(const char* key) {
        std::vector<std::pair<double, double>> out;
        for (const SoundRequest& r : SoundsOf(StrCode(key))) out.emplace_back(r.volume, r.playRate);
        return out;
    }
};

// ---- propagation ----

TEST_F(FreezeTest, AFreezeTravelsOneStepPerCall) {
    // A four-way marker reaches only orthogonal cells, so (1, 0) freezes on the first call and
    // diagonal (1, 1) only on the second, as a neighbour of the freshly frozen (1, 0). The third
    // call finds nothing and returns 0.
    Frozen(0, 0, kFrozenFourWayKey);
    Entity* near = Projectile(1, 0);
    Entity* diagonal = Projectile(1, 1);

    EXPECT_EQ(propagateFreeze(), 1);
    EXPECT_EQ(near->movementKey, kFrozenFourWayKey);
    // Its new movement already ran: inert at once.
    EXPECT_EQ(near->flags & kFrozenFlags, kFrozenFlags);
    EXPECT_EQ(diagonal->movementKey, 0u);
    // A single bullet frozen gives the one-play crack tier (see CrackSoundsByTheCountFrozen).
    EXPECT_EQ(Plays("ice-freeze-crack"), (std::vector<std::pair<double, double>>{{0.66, 1.6}}));
    ASSERT_EQ(ParticlesOn(kIceBlockLook, 1, 0).size(), 1u);
    EXPECT_EQ(ParticlesOn(kIceBlockLook, 1, 0)[0]->animWorkReal[0], 0.0);
    // Each newly frozen cell gets one ice block, with its first real work slot at 0, and three
    // floor particles.
    EXPECT_EQ(ParticlesOn(StrCode("ap_frozen_floor_particle"), 1, 0).size(), 3u);

    EXPECT_EQ(propagateFreeze(), 1);
    EXPECT_EQ(diagonal->movementKey, kFrozenFourWayKey);
    EXPECT_EQ(propagateFreeze(), 0);
}

// Whatever the marking order, the cell holds the strongest kind: EightWay over FourWay over Stop.
// Cells outside x -24..23 and y -5..5 are dropped and do not set marked; (23, 5) and (-24, -5) are
// the corners that still count.
TEST_F(FreezeTest, MarkingKeepsTheStrongestKind) {
    using K = FreezeKind;
    struct Case {
        std::vector<K> marks;  // in order, all on one cell
        K held;
    };
    const Case cases[] = {
        {{K::Stop}, K::Stop},
        {{K::Stop, K::FourWay}, K::FourWay},
        {{K::FourWay, K::Stop}, K::FourWay},
        {{K::EightWay, K::FourWay, K::Stop}, K::EightWay},
        {{K::FourWay, K::EightWay}, K::EightWay},
        {{K::Stop, K::EightWay, K::FourWay}, K::EightWay},
    };
    for (const Case& c : cases) {
        FreezeGrid grid;
        for (K k : c.marks) markFreezeCell(grid, 3, -2, k);
        EXPECT_EQ(grid.at(3, -2), c.held) << c.marks.size();
        EXPECT_TRUE(grid.marked);
    }
    FreezeGrid outside;
    for (auto [x, y] : {std::pair{24, 0}, {-25, 0}, {0, 6}, {0, -6}}) markFreezeCell(outside, x, y, K::EightWay);
    EXPECT_FALSE(outside.marked);
    markFreezeCell(outside, 23, 5, K::Stop);
    markFreezeCell(outside, -24, -5, K::Stop);
    EXPECT_EQ(outside.at(23, 5), K::Stop);
    EXPECT_EQ(outside.at(-24, -5), K::Stop);
}

TEST_F(FreezeTest, ABulletTakesTheKindOfItsCell) {
    // (0, 0): its own kind-0 marker, then the four-way mark of (1, 0).
    Frozen(0, 0, kFrozenStopKey);
    Frozen(1, 0, kFrozenFourWayKey);
    Entity* upgraded = Projectile(0, 0);
    // (4, 0): the eight-way block of (3, 0) first, then the four-way mark of (5, 0).
    Frozen(3, 0, kFrozenEightWayKey);
    Frozen(5, 0, kFrozenFourWayKey);
    Entity* kept = Projectile(4, 0);
    Entity* plain = Projectile(-5, 3);
    Frozen(-5, 3, kFrozenStopKey);

    EXPECT_EQ(propagateFreeze(), 3);
    EXPECT_EQ(upgraded->movementKey, kFrozenFourWayKey);
    EXPECT_EQ(kept->movementKey, kFrozenEightWayKey);
    EXPECT_EQ(plain->movementKey, kFrozenStopKey);
}

TEST_F(FreezeTest, BulletsThatNeverFreeze) {
    // Nothing freezes here: (24, 0) is outside the window even though (23, 0) marks it; each of
    // the four flags exempts its bullet; a consumed marker spreads nothing. With a count of 0 no
    // crack sound plays.
    Frozen(23, 0, kFrozenFourWayKey);
    Entity* offWindow = Projectile(24, 0);
    Frozen(0, 0, kFrozenEightWayKey);
    std::vector<Entity*> exempt;
    for (uint64_t flag : {kIceObject, uint64_t{kEntityLateProjectile}, uint64_t{kEntityNoCollision},
                          uint64_t{kEntityNotConsumed}}) {
        exempt.push_back(Projectile(1, 0, 0, flag));
    }
    // A consumed frozen projectile marks nothing.
    Frozen(-8, 0, kFrozenFourWayKey)->flags |= kEntityConsumed;
    Entity* besideConsumed = Projectile(-7, 0);

    EXPECT_EQ(propagateFreeze(), 0);
    EXPECT_EQ(offWindow->movementKey, 0u);
    for (Entity* e : exempt) EXPECT_EQ(e->movementKey, 0u) << std::hex << e->flags;
    EXPECT_EQ(besideConsumed->movementKey, 0u);
    EXPECT_TRUE(SoundsOf(StrCode("ice-freeze-crack")).empty());
}

TEST_F(FreezeTest, ABulletThatMayNotMoveFreezesWithoutRunning) {
    Frozen(0, 0, kFrozenFourWayKey);
    Entity* waiting = Projectile(1, 0, 0, kEntityFrozen);
    Entity* spent = Projectile(-1, 0);
    spent->hp = 0;
    EXPECT_EQ(propagateFreeze(), 2);
    EXPECT_EQ(waiting->movementKey, kFrozenFourWayKey);
    EXPECT_EQ(waiting->flags & kEntityGuarded, 0u);
    EXPECT_TRUE(spent->isDying());
    EXPECT_EQ(spent->flags & kFrozenFlags, kFrozenFlags);
}

TEST_F(FreezeTest, CrackSoundsByTheCountFrozen) {
    struct Case {
        int bullets;
        std::vector<std::pair<double, double>> plays;
    };
    // The cases pin the sound tiers at both edges: 3 bullets give one play, 4 and 7 give two, 8
    // gives three, each tier quieter.
    const Case cases[] = {
        {3, {{0.66, 1.6}}},
        {4, {{0.6, 1.5}, {0.6, 1.7}}},
        {7, {{0.6, 1.5}, {0.6, 1.7}}},
        {8, {{0.5, 1.4}, {0.5, 1.7}, {0.5, 2.0}}},
    };
    for (const Case& c : cases) {
        SetUp();
        // An eight-way marker at (0, 0) reaches (1, 0); every bullet stacked there freezes in the
        // same call.
        Frozen(0, 0, kFrozenEightWayKey);
        for (int i = 0; i < c.bullets; ++i) Projectile(1, 0);
        EXPECT_EQ(propagateFreeze(), c.bullets);
        EXPECT_EQ(Plays("ice-freeze-crack"), c.plays) << c.bullets;
    }
}

// ---- the detonator ----

TEST_F(FreezeTest, BarrierFromTheHookDetonatesAfterThePlayersMoveOfTurnTPlusDelay) {
    // Registers the spy so that the player's movement key resolves to it.
    const PatternEntry spy[] = {PatternEntry::Movement("mp_test_detonator_spy", "", mp_test_detonator_spy),
                                PatternEntry::End()};
    PatternRegistry::GetInstance().addMovementPatterns(spy);
    game().turnLimit = 1000;
    Entity& p = player();
    // The ice character's pre-turn hook reads the item input and lays the held barrier during turn
    // resolution.
    p.preTurnKey = StrCode("mp_player_dorena_pre");
    p.movementKey = StrCode("mp_test_detonator_spy");
    p.heldItem.set(kIceBarrierItem);
    // 50,000 charge points is a charge of 50, which DelayByCharge maps to a delay of 2.
    p.chargeCounter = 50'000;  // delay 2
    Entity* enemy = Enemy(p.x + 1, p.y, 100);

    p.inputBits = kInputItem;
    game().resolveTurn(1, 1, false);  // T: the barrier is laid, the count is 1
    const Entity* detonator = findProjectileByMovement(0);
    while (detonator && detonator->preTurnKey != kFreezeDetonatorKey) detonator = findProjectileByMovement(0, detonator);
    ASSERT_NE(detonator, nullptr);
    // moveWork[0] holds the delay and moveWork[1] the turn count, which turn 2 raises to 2.
    EXPECT_EQ(detonator->moveWork[0], 2);
    EXPECT_EQ(detonator->moveWork[1], 1);

    p.inputBits = 0;
    game().resolveTurn(2, 1, false);
    EXPECT_EQ(detonator->moveWork[1], 2);
    EXPECT_EQ(enemy->hp, 100);

    game().resolveTurn(3, 1, false);
    // One detonator was live at the player's move in turns 1, 2 and 3, so the detonation of T + 2
    // = 3 comes after that turn's player move and is over once the turn resolves.
    EXPECT_EQ(gDetonatorsAtPlayerMove, (std::vector<int>{1, 1, 1}));  // still there at the move of T + 2
    EXPECT_EQ(LiveDetonators(), 0);
    EXPECT_LT(enemy->hp, 100);
}

TEST_F(FreezeTest, ATriggeredDecoyDetonatesInTPlusDelayPlusOne) {
    game().turnLimit = 1000;
    Entity* decoy = createParticle(StrCode("ap_dorenaIceDecoyProjectile"));
    decoy->movementKey = StrCode("mp_dorenaIceDecoyProjectile");
    decoy->flags |= kIceObject | kEntityNoCollision;
    decoy->x = decoy->prevX = 3;
    decoy->y = decoy->prevY = 0;
    // A decoy delay of 1, so detonation is due in T + 1 + 1.
    decoy->moveWork[0] = 1;
    decoy->moveWork[2] = 10;
    const EntityHandle decoyHandle = decoy->handle;
    // An enemy bullet on the decoy's own cell triggers the decoy in turn 1.
    Projectile(3, 0);
    Entity* enemy = Enemy(3, 1, 100);

    std::vector<int> detonators;
    for (int turn = 1; turn <= 3; ++turn) {
        game().resolveTurn(turn, 1, false);
        detonators.push_back(LiveDetonators());
    }
    // Triggered in turn 1 (T), still armed after T + 1, gone after T + 1 + 1.
    EXPECT_EQ(detonators, (std::vector<int>{1, 1, 0}));
    // A triggered decoy leaves the particle pool, so its handle no longer resolves.
    EXPECT_EQ(getParticlePtr(decoyHandle), nullptr);
    EXPECT_LT(enemy->hp, 100);
}

TEST_F(FreezeTest, PrimingTurnsEveryArmedFreezeOfTheFieldToDetonation) {
    // Delay 1 and count 1 make the detonator due on this call.
    Entity* d = Projectile(0, 0, 0, kIceObject | kEntityNoCollision);
    d->preTurnKey = kFreezeDetonatorKey;
    d->moveWork[0] = 1;
    d->moveWork[1] = 1;
    Entity* four = Frozen(2, 2, kFrozenFourWayKey);
    Entity* eight = Frozen(-2, 2, kFrozenEightWayKey);
    Entity* stop = Frozen(5, 2, kFrozenStopKey);

    // The first call primes: it sets kDetonatorPrimed and switches every four-way and eight-way
    // marker to the pre-detonation movement, leaves Stop markers as they are, and stays live.
    mp_freeze_detonator(d);
    EXPECT_TRUE(d->flags & kDetonatorPrimed);
    EXPECT_EQ(four->movementKey, kFrozenPreDetonationKey);
    EXPECT_EQ(eight->movementKey, kFrozenPreDetonationKey);
    EXPECT_EQ(stop->movementKey, kFrozenStopKey);
    EXPECT_TRUE(d->isLive());

    mp_freeze_detonator(d);  // the restart of the same turn
    EXPECT_FALSE(d->isLive());
    EXPECT_TRUE(four->flags & kEntityConsumed);
    EXPECT_FALSE(stop->flags & kEntityConsumed);
}

// ---- the detonation ----

TEST_F(FreezeTest, WeightsAroundFrozenCells) {
    // Against a high defence every enemy takes exactly its cell's weight.
    struct Case {
        std::vector<std::pair<int, int>> frozen;
        std::vector<std::pair<int, int>> enemies;
        std::vector<int> taken;
    };
    // One frozen cell weighs 3 on itself, 2 on orthogonal neighbours, 1 on diagonals and 0 two
    // cells away. Weights add: with (0, 0) and (1, 0) frozen, (0, 0) gets 3 + 2 = 5, (0, 1) gets 2
    // + 1 = 3, and (2, 1) gets the 1 of a diagonal of (1, 0).
    const Case cases[] = {
        {{{0, 0}}, {{0, 0}, {1, 0}, {0, -1}, {1, 1}, {-1, -1}, {2, 0}}, {3, 2, 2, 1, 1, 0}},
        {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {0, 1}, {2, 1}}, {5, 5, 3, 1}},
        // Outside the window nothing is counted or weighted, but the weight of
        // a frozen cell just outside still reaches in.
        {{{24, 0}}, {{23, 0}, {24, 0}}, {2, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        for (auto [x, y] : c.frozen) Frozen(x, y, kFrozenPreDetonationKey);
        std::vector<Entity*> enemies;
        // Defence 1000 pushes the damage down to its floor, which is the weight itself.
        for (auto [x, y] : c.enemies) enemies.push_back(Enemy(x, y, 100, 1000));
        detonateFreeze(0);
        for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(100 - enemies[i]->hp, c.taken[i]) << i;
    }
}

TEST_F(FreezeTest, DamageByWeightAndDefence) {
    struct Case {
        int defence;
        int guardTurns;
        int hpAfter;
        int guardAfter;
    };
    const Case cases[] = {
        {0, 0, 1000 - 40, 0},  // ceil(3.4 x 11.5) = 40
        {38, 0, 1000 - 3, 0},  // the weight is the floor
        {0, 2, 1000, 1},       // a guard turn absorbs
    };
    for (const Case& c : cases) {
        SetUp();
        Frozen(0, 0, kFrozenPreDetonationKey);
        Entity* enemy = Enemy(0, 0, 1000, c.defence);
        enemy->guardTurns = c.guardTurns;
        detonateFreeze(10);
        EXPECT_EQ(enemy->hp, c.hpAfter) << c.defence;
        EXPECT_EQ(enemy->guardTurns, c.guardAfter);
        // floor(1.5 + 2.5) for the enemy, 1 for the one frozen cell.
        EXPECT_EQ(player().icePoints, 4 + 1) << c.defence;
        EXPECT_EQ(SoundsOf(StrCode("guard-clink")).size(), c.guardTurns > 0 ? 1u : 0u);
    }
}

TEST_F(FreezeTest, SparedEnemiesAndTheDamageNumber) {
    // Each of the three spared enemies carries one flag that excludes it, even on the weight-3
    // cell; only the enemy at (1, 0), weight 2, is hit.
    Frozen(0, 0, kFrozenPreDetonationKey);
    std::vector<Entity*> spared;
    for (uint64_t flag : {kEntityDying, kEntityFinished, kEntityGuarded}) {
        spared.push_back(Enemy(0, 0, 500));
        spared.back()->flags |= flag;
    }
    Entity* hit = Enemy(1, 0, 500);
    // With the damage-number setting on enemies, the detonation spawns a number particle on the
    // hit cell with the amount in animWork[1].
    SettingsStore().GetInt(StrCode("damage-number"), 0) = kDamageNumberEnemy;
    detonateFreeze(10);
    for (Entity* e : spared) EXPECT_EQ(e->hp, 500);
    EXPECT_EQ(hit->hp, 500 - 33);  // ceil(3.0 x 11), weight 2
    const auto numbers = ParticlesOn(StrCode("ap_dmg_number_particle"), 1, 0);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->animWork[1], 33);
}

TEST_F(FreezeTest, HealAndKills) {
    Frozen(0, 0, kFrozenPreDetonationKey);
    // Damage stops at the remaining hp, so a deals 30 and b 5, and the heal and kills are counted
    // from those amounts.
    Entity* a = Enemy(0, 0, 30);
    Entity* b = Enemy(1, 0, 5);
    Entity* alreadyDown = Enemy(0, 1, 0);  // prevHp 0: no kill of this detonation
    alreadyDown->prevHp = 0;
    player().hp = 10000;
    detonateFreeze(10);
    EXPECT_EQ(a->hp, 0);
    EXPECT_EQ(b->hp, 0);
    // Dealt 30 + 5 (+0): three thousandths of HP each.
    EXPECT_EQ(player().hp, 10000 + 3 * 35);
    // 4 + 3 + 3 per enemy, 1 for the cell, 2 kills x 12.
    EXPECT_EQ(player().icePoints, 4 + 3 + 3 + 1 + 24);

    // Second part: the heal is clamped at maxHp, so a player 50 below full is raised just to full.
    SetUp();
    Frozen(0, 0, kFrozenPreDetonationKey);
    Enemy(0, 0, 1000);
    player().hp = player().maxHp - 50;
    detonateFreeze(10);
    EXPECT_EQ(player().hp, player().maxHp);
}

TEST_F(FreezeTest, ShatterByTheNumberOfFrozenCells) {
    struct Case {
        int cells;
        std::vector<std::pair<double, double>> shatter1, shatter2;
        double shake;
        int icePoints;
    };
    // Shatter tiers by distinct frozen cells: up to 9 gives one shatter-2 play and a shake of 15;
    // 10 adds a shatter-1 play and shakes 20; 30 and 46 give two shatter-1 plays and shake 27, and
    // from 30 on the ice points grow past one per cell.
    const Case cases[] = {
        {0, {}, {{1.0, 1.2}}, 15.0, 0},
        {9, {}, {{1.0, 1.2}}, 15.0, 9},
        {10, {{1.0, 1.2}}, {{0.8, 1.0}}, 20.0, 10},
        {30, {{1.0, 1.2}, {1.0, 0.9}}, {{1.0, 1.0}}, 27.0, 40},  // trunc((20 / 90 x 1.5 + 1) x 30)
        {46, {{1.0, 1.2}, {1.0, 0.9}}, {{1.0, 1.0}}, 27.0, 73},
    };
    for (const Case& c : cases) {
        SetUp();
        // The small and medium shatters choose shatter two first.
        RNG_dxlib::GetInstance().ScriptForTesting(1, {1});
        for (int i = 0; i < c.cells; ++i) {
            // Cells fill rows of 23, so 46 cells cover rows 0 and 1 inside the window; the second
            // bullet on each cell shows that bullets are not cells.
            Frozen(i % 23, i / 23, kFrozenPreDetonationKey);
            Frozen(i % 23, i / 23, kFrozenPreDetonationKey);  // a second bullet on the cell adds no cell
        }
        detonateFreeze(10);
        EXPECT_EQ(Plays("ice-shatter-1"), c.shatter1) << c.cells;
        EXPECT_EQ(Plays("ice-shatter-2"), c.shatter2) << c.cells;
        EXPECT_EQ(game().screenShake, c.shake) << c.cells;
        EXPECT_EQ(player().icePoints, c.icePoints) << c.cells;
    }
}

TEST_F(FreezeTest, TheSimulationDoesNotShakeTheScreen) {
    // The simulated world is a copy of the live one; the flag is cleared again before the check so
    // that later steps resolve for real.
    game().simWorld = *game().liveWorld;
    game().simulating = 1;
    detonateFreeze(10);
    game().simulating = 0;
    EXPECT_EQ(game().screenShake, 0.0);
}

TEST_F(FreezeTest, ThawingBulletsComeBackTheOthersAreConsumed) {
    Entity* thawing = Frozen(0, 0, kFrozenPreDetonationKey);
    // kThawsAtDetonation picks this bullet to come back; the nonzero work slots and grazed flag
    // test that the thaw resets them.
    thawing->flags |= kThawsAtDetonation | kEntityGrazed;
    thawing->attackLevel = 7;
    for (int i = 0; i < kEntityWorkSlots; ++i) {
        thawing->moveWork[i] = 99;
        thawing->moveWorkReal[i] = 9.5;
    }
    Entity* vanishing = Frozen(1, 0, kFrozenPreDetonationKey);
    detonateFreeze(10);

    EXPECT_EQ(thawing->movementKey, kThawingBulletKey);
    EXPECT_EQ(thawing->flags & (kIceObject | kThawsAtDetonation | kEntityGrazed | kEntityConsumed), 0u);
    EXPECT_TRUE(thawing->flags & kEntityNoCollision);
    EXPECT_EQ(thawing->attackLevel, 1);
    // After a thaw every integer slot is 0 except [0] = -1 and [3] = [7] = 4, and every real slot
    // is 0.
    int32_t expected[kEntityWorkSlots] = {};
    expected[0] = -1;
    expected[3] = 4;
    expected[7] = 4;
    for (int i = 0; i < kEntityWorkSlots; ++i) {
        EXPECT_EQ(thawing->moveWork[i], expected[i]) << i;
        EXPECT_EQ(thawing->moveWorkReal[i], 0.0) << i;
    }
    EXPECT_TRUE(vanishing->flags & kEntityConsumed);
}

TEST_F(FreezeTest, IceBlocksBreakIntoShards) {
    // An ice block particle is marked broken in animWork[15] and leaves a broken-ice particle on
    // its cell; particles with other looks are not touched.
    Entity* block = createParticle(kIceBlockLook);
    block->x = 4;
    block->y = -2;
    Entity* other = createParticle(StrCode("ap_frozen_floor_particle"));
    detonateFreeze(10);
    EXPECT_EQ(block->animWork[15], 1);
    EXPECT_EQ(other->animWork[15], 0);
    EXPECT_EQ(ParticlesOn(kBrokenIceLook, 4, -2).size(), 1u);
}

TEST_F(FreezeTest, MultiplierTable) {
    // The multiplier rises with the weight, 2.0 at 0 and 7.0 at 20, and stays 7.0 for any higher
    // weight.
    const std::pair<int, double> cases[] = {{0, 2.0}, {1, 2.5}, {3, 3.4}, {10, 5.4}, {15, 6.3}, {20, 7.0}, {21, 7.0},
                                            {500, 7.0}};
    for (auto [w, m] : cases) EXPECT_DOUBLE_EQ(freezeMultiplier(w), m) << w;
}

TEST_F(FreezeTest, DebugViewShowsWeightsAndCounts) {
    // Two markers on (0, 0) and one at (-20, 0), outside the view.
    Frozen(0, 0, kFrozenFourWayKey);
    Frozen(0, 0, kFrozenEightWayKey);
    Frozen(-20, 0, kFrozenFourWayKey);  // outside the view: drawn nowhere
    Entity view;
    ap_dorena_icedmg_debug(&view, &field_);
    const auto jobs = Jobs();
    const auto find = [&](double x, double y) -> const CapturedJob* {
        for (const CapturedJob& j : jobs)
            if (j.x == x && j.y == y) return &j;
        return nullptr;
    };
    // The view covers 26 columns by 7 rows; each cell gets a weight job and there is one count job
    // besides.
    EXPECT_EQ(jobs.size(), 26u * 7u + 1u);  // a weight on every cell, one count
    const CapturedJob* own = find(CellX(0), CellY(0));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->id, 6u);
    EXPECT_EQ(own->blendParam, 255);
    EXPECT_EQ(own->priority, 20);
    const CapturedJob* count = find(CellX(0) + 15, CellY(0) + 15);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->id, 2u);
    EXPECT_DOUBLE_EQ(count->scaleX, 0.2);
    // An empty cell is drawn with id 0, faint at alpha 30, in white.
    const CapturedJob* empty = find(CellX(20), CellY(3));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->id, 0u);
    EXPECT_EQ(empty->blendParam, 30);
    EXPECT_EQ(empty->color & 0xFFFFFF, 0xFFFFFF);
}

}  // namespace
