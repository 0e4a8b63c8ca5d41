/*
 * Tests the ice character's items: the barrier, the rocket launch and its detonation, the dagger
 * hold and release, and the decoy. Also covered are the charge gate, the payload that
 * freezePayload derives from charge, ice level and graze, and the drawing patterns of blocks,
 * shards, smoke, dagger fly-off and decoy. Use runs an item through the pattern registry under its
 * "mpItem_" key, as the held-item runner does. Laying an item puts a detonator projectile, a ring
 * or line of frozen markers and an ice-block particle into the live pools. The freeze tests then
 * carry those objects through propagation and detonation. IceItemsTest starts the player at (2, 1)
 * with a charge of 50 and kept columns -5..18.
 */
#include "game/player/ice_items.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/random_generators.h"
#include "game/assembly/all_patterns.h"
#include "game/player/held_item_runner.h"
#include "game/player/ice_character.h"
#include "game/player/ice_freeze.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// Every object an item lays carries both flags.
constexpr uint64_t kKitFlags = kIceObject | kEntityNoCollision;
// The player's work slot that holds the pending dagger's handle.
constexpr int kPendingDagger = 12;
// The player's work slot that the pre-turn hook writes when it refuses an item.
constexpr int kRefusedMark = 4;

// Charge points for a charge value below 100 (1000 points per unit).
constexpr int32_t ChargeFor(double value) { return static_cast<int32_t>(value * 1000.0); }

class IceItemsTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerAllPatterns();
        game().setCharacterType(kCharacterIce);
        // The kept columns bound the rocket's travel; RocketWrapsAtTheKeptColumns wraps at them.
        game().keptColumnMin = -5;
        game().keptColumnMax = 18;
        Entity& p = player();
        p.flags = kEntityLive;
        p.x = p.prevX = 2;
        p.y = p.prevY = 1;
        p.hp = p.maxHp = 12000;
        p.chargeCounter = ChargeFor(50.0);
    }

    Entity& player() { return live().player; }

    // The item key is built by prefixing "mpItem_", and no second entity is passed; the return is
    // the item result code.
    int32_t Use(StringCode item) {
        return PatternRegistry::GetInstance().callItemPattern(&player(), nullptr, PrependStrCode("mpItem_", item));
    }

    std::vector<Entity*> Projectiles(StringCode movement) {
        std::vector<Entity*> out;
        for (Entity& e : live().projectiles)
            if (e.isLive() && e.movementKey == movement) out.push_back(&e);
        return out;
    }
    std::vector<Entity*> Particles(StringCode look) {
        std::vector<Entity*> out;
        for (Entity& e : live().particles)
            if (e.isLive() && e.animationKey == look) out.push_back(&e);
        return out;
    }
    Entity* Detonator() {
        for (Entity& e : live().projectiles)
            if (e.isLive() && e.preTurnKey == kFreezeDetonatorKey) return &e;
        return nullptr;
    }
    // Counts live projectiles and particles together, to check that a refused item laid nothing.
    int LiveObjects() {
        int n = 0;
        for (const Entity& e : live().projectiles) n += e.isLive();
        for (const Entity& e : live().particles) n += e.isLive();
        return n;
    }
    static Entity* Bullet(int x, int y) {
        Entity* b = createProjectile();
        b->x = b->prevX = x;
        b->y = b->prevY = y;
        return b;
    }
    // Keeps pool order, so comparing cell lists also checks the order in which objects were
    // created.
    static std::vector<std::pair<int, int>> Cells(const std::vector<Entity*>& es) {
        std::vector<std::pair<int, int>> out;
        for (const Entity* e : es) out.emplace_back(e->x, e->y);
        return out;
    }
};

// ---- gate and payload ----

TEST_F(IceItemsTest, ChargeGate) {
    // For each item, 29.9 is refused with the penalty result and leaves charge, graze and the
    // pools untouched, while exactly 30.0 goes through and lays objects. SetUp runs before each
    // half so that both start clean.
    for (StringCode item : {kIceBarrierItem, kIceRocketItem, kIceDaggerItem, kIceDecoyItem}) {
        SetUp();
        player().chargeCounter = ChargeFor(29.9);
        player().grazePoints = 400;
        EXPECT_EQ(Use(item), kItemResultUsedWithPenalty);
        EXPECT_EQ(LiveObjects(), 0);
        EXPECT_EQ(player().chargeCounter, ChargeFor(29.9));
        EXPECT_EQ(player().grazePoints, 400);

        SetUp();
        player().chargeCounter = ChargeFor(30.0);
        EXPECT_EQ(Use(item), kItemResultIceUsed);
        EXPECT_GT(LiveObjects(), 0);
    }
}

TEST_F(IceItemsTest, DelayByCharge) {
    struct Case {
        int32_t chargeCounter;
        int icePoints;
        int32_t delay, decoyDelay;
    };
    // Below 100 the delay steps at 60 and 90: 2, 3, then 4. The decoy's delay is always one less.
    // At level 1 the value stops at 100; with 15,250 ice points it climbs to 200, where the delay
    // reaches 8. The trailing comments give the charge value of each counter.
    const Case cases[] = {
        {ChargeFor(30.0), 0, 2, 1},     {ChargeFor(59.9), 0, 2, 1}, {ChargeFor(60.0), 0, 3, 2},
        {ChargeFor(89.9), 0, 3, 2},     {ChargeFor(90.0), 0, 4, 3}, {ChargeFor(99.9), 0, 4, 3},
        {130'000, 0, 4, 3},             // level 1 caps the value at 100
        {180'000, 15'250, 5, 4},        // 140
        {250'000, 15'250, 6, 5},        // 175
        {260'000, 15'250, 7, 6},        // 180
        {298'000, 15'250, 7, 6},        // 199
        {300'000, 15'250, 8, 7},        // 200, the cap from level 15 on
        {kIceChargeUnlimited, 0, 8, 7}, // 999
    };
    for (const Case& c : cases) {
        Entity& p = player();
        p.chargeCounter = c.chargeCounter;
        p.icePoints = c.icePoints;
        EXPECT_EQ(freezePayload(p, false).delay, c.delay) << c.chargeCounter;
        EXPECT_EQ(freezePayload(p, true).delay, c.decoyDelay) << c.chargeCounter;
    }
}

TEST_F(IceItemsTest, DamageByIceLevelAndGraze) {
    struct Case {
        int grazePoints;
        int32_t damage;
        double share;
    };
    // At ice level 5.9 the graze share is graze points over 1000, at most 1.0. The damage is
    // truncated, so 300 points still give 9 while 301 give 10, and 5000 points are capped at the
    // damage of a full share, 12.
    const Case cases[] = {
        {0, 9, 0.0},
        {300, 9, 0.3},     // 0.999 is truncated away
        {301, 10, 0.301},
        {5000, 12, 1.0},   // capped at 1000
    };
    setIceLevel(&player(), 5.9);
    for (const Case& c : cases) {
        player().grazePoints = c.grazePoints;
        const FreezePayload p = freezePayload(player(), false);
        EXPECT_EQ(p.damage, c.damage) << c.grazePoints;
        EXPECT_NEAR(p.grazeShare, c.share, 1e-12) << c.grazePoints;
    }
}

TEST_F(IceItemsTest, DecoyKeepsHalfTheCharge) {
    // Each case gives the charge left after a decoy: 40,000 leaves 20,000, 31,001 leaves 15,500
    // (rounded down), and 150,000 leaves 50,000. Graze is cleared each time.
    const std::pair<int32_t, int32_t> cases[] = {{150'000, 50'000}, {40'000, 20'000}, {31'001, 15'500}};
    for (auto [before, after] : cases) {
        SetUp();
        player().chargeCounter = before;
        player().grazePoints = 700;
        EXPECT_EQ(Use(kIceDecoyItem), kItemResultIceUsed);
        EXPECT_EQ(player().chargeCounter, after) << before;
        EXPECT_EQ(player().grazePoints, 0);
    }
}

// ---- barrier ----

TEST_F(IceItemsTest, BarrierLaysADetonatorABlockAndNineRingMarkers) {
    player().grazePoints = 300;
    setIceLevel(&player(), 3.0);
    // The detonator sits at (0, 0), not on the player, and holds the delay in moveWork[0] and the
    // graze share in moveWorkReal[0]. Using the barrier spends all charge and graze.
    EXPECT_EQ(Use(kIceBarrierItem), kItemResultIceUsed);

    Entity* d = Detonator();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags & kKitFlags, kKitFlags);
    EXPECT_EQ(std::pair(d->x, d->y), std::pair(0, 0));
    EXPECT_EQ(d->moveWork[0], 2);
    EXPECT_EQ(d->moveWork[2], 7);  // trunc(0.999 + 3 + 4)
    EXPECT_NEAR(d->moveWorkReal[0], 0.3, 1e-12);
    EXPECT_EQ(player().chargeCounter, 0);
    EXPECT_EQ(player().grazePoints, 0);

    const auto ring = Projectiles(kFrozenFourWayKey);
    // The nine four-way markers cover the 3 by 3 cells around the player at (2, 1), laid column by
    // column.
    const std::vector<std::pair<int, int>> columnByColumn = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1},
                                                             {2, 2}, {3, 0}, {3, 1}, {3, 2}};
    EXPECT_EQ(Cells(ring), columnByColumn);
    for (const Entity* m : ring) {
        EXPECT_EQ(m->flags & kKitFlags, kKitFlags);
        // Unlike rockets, daggers and decoys, ring markers lack kEntityFrozen, so their movement
        // may run; prevX/prevY match x/y, so they count as stationary.
        EXPECT_EQ(m->flags & kEntityFrozen, 0u);
        EXPECT_EQ(std::pair(m->prevX, m->prevY), std::pair(m->x, m->y));
        EXPECT_EQ(m->animationKey, 0u);
    }
    const auto blocks = Particles(kIceBlockLook);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(Cells(blocks), (std::vector<std::pair<int, int>>{{2, 1}}));
    // The block sits on the player's cell with a size of 5.5 in its first real work slot.
    EXPECT_EQ(blocks[0]->animWorkReal[0], 5.5);
    const auto freeze = SoundsOf(StrCode("ice-freeze"));
    ASSERT_EQ(freeze.size(), 1u);
    EXPECT_EQ(freeze[0].playRate, 1.0);
}

// ---- rocket ----

TEST_F(IceItemsTest, RocketLaunchSwitchesTheHeldItem) {
    player().heldItem.set(kIceRocketItem);
    // Launching lays a frozen rocket on the player's cell with delay 2 and swaps the held item to
    // the detonation item. It spends the charge and plays the launch sound at rate 1.4, but lays
    // no detonator yet.
    EXPECT_EQ(Use(kIceRocketItem), kItemResultIceUsed);
    const auto rockets = Projectiles(StrCode("mp_dorenaIceRocketProjectile"));
    ASSERT_EQ(rockets.size(), 1u);
    const Entity* r = rockets[0];
    EXPECT_EQ(r->flags & (kKitFlags | kEntityFrozen), kKitFlags | kEntityFrozen);
    EXPECT_EQ(Cells(rockets), (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(r->animationKey, StrCode("ap_dorenaIceRocketProjectile"));
    EXPECT_EQ(r->moveWork[0], 2);
    EXPECT_EQ(player().heldItem.code, kIceRocketDetonationItem);
    EXPECT_EQ(player().chargeCounter, 0);
    const auto launch = SoundsOf(StrCode("ice-rocket-launch"));
    ASSERT_EQ(launch.size(), 1u);
    EXPECT_EQ(launch[0].playRate, 1.4);
    EXPECT_EQ(Detonator(), nullptr);
}

TEST_F(IceItemsTest, RocketWrapsAtTheKeptColumns) {
    struct Case {
        int from, to, prev;
        bool wrapped;
    };
    // A rocket moves three columns per call: 10 reaches 13 and 15 reaches 18, still kept. From 17
    // and 16 it lands on -4 and -5, with prevX -8 and the wrapped flag set. A stack Entity is
    // enough because the pattern reads only the entity passed in.
    const Case cases[] = {{17, -4, -8, true}, {10, 13, 10, false}, {15, 18, 15, false}, {16, -5, -8, true}};
    for (const Case& c : cases) {
        Entity rocket;
        rocket.x = rocket.prevX = c.from;
        EXPECT_EQ(mp_dorenaIceRocketProjectile(&rocket), 0);
        EXPECT_EQ(rocket.x, c.to) << c.from;
        EXPECT_EQ(rocket.prevX, c.prev) << c.from;
        EXPECT_EQ((rocket.flags & kEntityWrapped) != 0, c.wrapped) << c.from;
    }
}

TEST_F(IceItemsTest, RocketDetonationFreezesAroundTheRocket) {
    player().heldItem.set(kIceRocketItem);
    Use(kIceRocketItem);
    Entity* rocket = Projectiles(StrCode("mp_dorenaIceRocketProjectile"))[0];
    // The rocket is moved and its work slots are filled with distinct values, to show what the
    // detonation copies.
    rocket->x = 9;
    rocket->y = -2;
    for (int i = 0; i < kEntityWorkSlots; ++i) {
        rocket->moveWork[i] = 100 + i;
        rocket->moveWorkReal[i] = 0.5 * i;
    }
    EXPECT_EQ(Use(kIceRocketDetonationItem), kItemResultIceUsed);
    EXPECT_FALSE(rocket->isLive());
    EXPECT_EQ(player().heldItem.code, kIceRocketItem);
    Entity* d = Detonator();
    ASSERT_NE(d, nullptr);
    // The detonator takes every integer and real work slot from the rocket, so the payload set at
    // launch reaches the detonation.
    for (int i = 0; i < kEntityWorkSlots; ++i) {
        EXPECT_EQ(d->moveWork[i], 100 + i);
        EXPECT_EQ(d->moveWorkReal[i], 0.5 * i);
    }
    const auto ring = Projectiles(kFrozenFourWayKey);
    ASSERT_EQ(ring.size(), 9u);
    // The centre of the nine-marker ring, index 4, is the rocket's cell.
    EXPECT_EQ(std::pair(ring[4]->x, ring[4]->y), std::pair(9, -2));
    EXPECT_EQ(Cells(Particles(kIceBlockLook)), (std::vector<std::pair<int, int>>{{9, -2}}));
    EXPECT_EQ(SoundsOf(StrCode("ice-freeze")).size(), 1u);
}

TEST_F(IceItemsTest, RocketDetonationWithNoRocketGivesTheLaunchBack) {
    player().heldItem.set(kIceRocketDetonationItem);
    // With no live rocket the detonation is refused at no cost, the launch item comes back, and
    // nothing is laid.
    EXPECT_EQ(Use(kIceRocketDetonationItem), kItemResultRefusedFree);
    EXPECT_EQ(player().heldItem.code, kIceRocketItem);
    EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(IceItemsTest, HeldRocketRoundTripThroughTheRunner) {
    player().heldItem.set(kIceRocketItem);
    player().useHeldItem();
    EXPECT_EQ(player().heldItem.code, kIceRocketDetonationItem);
    // The second use succeeds with zero charge because the detonation item skips the charge gate.
    player().useHeldItem();  // no charge left: the detonation has no gate
    EXPECT_EQ(player().heldItem.code, kIceRocketItem);
    EXPECT_NE(Detonator(), nullptr);
}

// ---- dagger ----

TEST_F(IceItemsTest, DaggerWaitsWithItsPayload) {
    EXPECT_EQ(Use(kIceDaggerItem), kItemResultIceUsed);
    // The waiting dagger is found only through the handle kept in the player's work slot.
    Entity* dagger = getProjectilePtr(static_cast<EntityHandle>(player().moveWork[kPendingDagger]));
    ASSERT_NE(dagger, nullptr);
    EXPECT_EQ(dagger->flags & (kKitFlags | kEntityFrozen), kKitFlags | kEntityFrozen);
    EXPECT_EQ(dagger->movementKey, 0u);
    EXPECT_EQ(dagger->moveWork[0], 2);
    // The dagger has no movement yet and there is no detonator; the player's item timer is set to
    // 1 until release.
    EXPECT_EQ(player().itemTimer, 1);
    EXPECT_EQ(player().chargeCounter, 0);
    EXPECT_EQ(Detonator(), nullptr);
}

TEST_F(IceItemsTest, DaggerLineStopsOnTheFourthEnemyBullet) {
    player().x = player().prevX = 0;
    player().y = player().prevY = 0;
    Use(kIceDaggerItem);
    const EntityHandle dagger = static_cast<EntityHandle>(player().moveWork[kPendingDagger]);
    // Bullets at 2, 3, 5 and 7 count; the one at 4 already carries kIceObject and does not. The
    // line stops on the fourth counted bullet, at x = 7, so the bullet at 9 is never reached.
    for (int x : {2, 3, 5, 7, 9}) Bullet(x, 0);
    Bullet(4, 0)->flags |= kIceObject;  // frozen already: not counted
    player().inputBits = kInputRight;
    Use(kIceDaggerReleaseItem);

    EXPECT_EQ(getProjectilePtr(dagger), nullptr);
    ASSERT_NE(Detonator(), nullptr);
    EXPECT_EQ(Detonator()->moveWork[0], 2);
    const auto markers = Projectiles(kFrozenStopKey);
    std::vector<std::pair<int, int>> expected;
    for (int x = 0; x <= 7; ++x) expected.emplace_back(x, 0);
    // Stop markers fill x 0..7 on the line, then the four cells around the stopping cell (7, 0).
    for (auto cell : {std::pair{6, 0}, {8, 0}, {7, -1}, {7, 1}}) expected.push_back(cell);
    EXPECT_EQ(Cells(markers), expected);
    for (const Entity* m : markers) EXPECT_EQ(m->animationKey, kIceBlockLook);

    const auto slashes = Particles(StrCode("ap_dorena_dagger_particle"));
    ASSERT_EQ(slashes.size(), 8u);
    // Eight slashes, one per line cell; animWork[0] is -1 on the first, 0 in the middle and 1 on
    // the last.
    EXPECT_EQ(slashes.front()->animWork[0], -1);
    EXPECT_EQ(slashes[3]->animWork[0], 0);
    EXPECT_EQ(slashes.back()->animWork[0], 1);
    EXPECT_EQ(Cells(Particles(StrCode("ap_dorenaIceDaggerDisappearParticle"))),
              (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}, {5, 0}}));
    const auto flyoff = Particles(StrCode("ap_dorenaIceDaggerFlyoffParticle"));
    EXPECT_EQ(Cells(flyoff), (std::vector<std::pair<int, int>>{{7, 0}}));
    EXPECT_EQ(SoundsOf(StrCode("ice-freeze")).size(), 1u);
}

TEST_F(IceItemsTest, DaggerWithNothingToStopItRunsOffTheTable) {
    // From x = 20 with no bullet to stop it the line runs ten cells, to x = 29, with no fly-off
    // and no freeze sound; the dagger still leaves the pool.
    player().x = player().prevX = 20;
    player().y = player().prevY = 0;
    Use(kIceDaggerItem);
    const EntityHandle dagger = static_cast<EntityHandle>(player().moveWork[kPendingDagger]);
    player().inputBits = kInputRight;
    Use(kIceDaggerReleaseItem);
    std::vector<std::pair<int, int>> line;
    for (int x = 20; x <= 29; ++x) line.emplace_back(x, 0);
    EXPECT_EQ(Cells(Projectiles(kFrozenStopKey)), line);
    EXPECT_TRUE(Particles(StrCode("ap_dorenaIceDaggerFlyoffParticle")).empty());
    EXPECT_TRUE(SoundsOf(StrCode("ice-freeze")).empty());
    EXPECT_EQ(getProjectilePtr(dagger), nullptr);  // not left behind in the pool
}

TEST_F(IceItemsTest, DaggerAngles) {
    struct Case {
        uint32_t input;
        int angle;
        std::pair<int, int> second;  // the line's second cell from (0, 0)
    };
    // Screen y grows downward, so up is -90 degrees and down-right is 45; the second slash sits
    // one step from (0, 0) in that direction.
    const Case cases[] = {
        {kInputLeft, 180, {-1, 0}}, {kInputUp, -90, {0, -1}}, {kInputDown | kInputRight, 45, {1, 1}},
        {kInputUp | kInputLeft, -135, {-1, -1}},
    };
    for (const Case& c : cases) {
        SetUp();
        player().x = player().y = 0;
        Use(kIceDaggerItem);
        player().inputBits = c.input;
        Use(kIceDaggerReleaseItem);
        const auto slashes = Particles(StrCode("ap_dorena_dagger_particle"));
        ASSERT_GE(slashes.size(), 2u);
        EXPECT_EQ(slashes[0]->animWork[2], c.angle) << c.input;
        EXPECT_EQ(std::pair(slashes[1]->x, slashes[1]->y), c.second) << c.input;
    }
}

// With no direction the line stays on the player's cell for 71 steps, then adds the four markers
// around the end, and the last slash is marked as the end.
TEST_F(IceItemsTest, DirectionlessDaggerWalksSeventyOneStepsOnItsCell) {
    Use(kIceDaggerItem);
    player().inputBits = 0;
    Use(kIceDaggerReleaseItem);
    const auto markers = Projectiles(kFrozenStopKey);
    ASSERT_EQ(markers.size(), 71u + 4u);
    for (int i = 0; i < 71; ++i) EXPECT_EQ(std::pair(markers[i]->x, markers[i]->y), std::pair(2, 1));
    EXPECT_EQ(Particles(StrCode("ap_dorena_dagger_particle")).back()->animWork[0], 1);
}

TEST_F(IceItemsTest, NoReleaseWhileSimulatingOrWithAStaleDagger) {
    // A release run on the simulated player lays no markers and keeps the pending handle, so the
    // real release can still run afterwards.
    Use(kIceDaggerItem);
    const int32_t handle = player().moveWork[kPendingDagger];
    game().simWorld = *game().liveWorld;
    game().simulating = 1;
    PatternRegistry::GetInstance().callItemPattern(&game().simWorld->player, nullptr,
                                                   StrCode("mpItem_dorenaIceDagger_2"));
    game().simulating = 0;
    for (const Entity& e : game().simWorld->projectiles) EXPECT_NE(e.movementKey, kFrozenStopKey);
    EXPECT_EQ(game().simWorld->player.moveWork[kPendingDagger], handle);

    // Clearing the pools leaves the stored handle stale; the release then only clears the slot and
    // lays nothing.
    clearObjectPools();
    const int before = LiveObjects();
    Use(kIceDaggerReleaseItem);
    EXPECT_EQ(player().moveWork[kPendingDagger], 0);
    EXPECT_EQ(LiveObjects(), before);
}

TEST_F(IceItemsTest, TheHookDiscardsADaggerOnTheChargeOrItemInput) {
    struct Case {
        uint32_t input;
        int32_t refusedMark;
    };
    // Up and down runs the held dagger again, refused for want of charge.
    const Case cases[] = {{kInputCharge, 2}, {kInputItem, 1}};
    // SetUp runs per case so that the previous dagger is gone; the hook discards the pending
    // dagger and clears its slot before anything else is laid.
    for (const Case& c : cases) {
        SetUp();
        game().turnLimit = 1000;
        player().heldItem.set(kIceDaggerItem);
        Use(kIceDaggerItem);
        const EntityHandle dagger = static_cast<EntityHandle>(player().moveWork[kPendingDagger]);
        player().inputBits = c.input;
        mp_player_dorena_pre(&player());
        EXPECT_EQ(getProjectilePtr(dagger), nullptr) << c.input;
        EXPECT_EQ(player().moveWork[kPendingDagger], 0) << c.input;
        EXPECT_EQ(player().moveWork[kRefusedMark], c.refusedMark) << c.input;
        EXPECT_TRUE(Projectiles(kFrozenStopKey).empty()) << c.input;
        EXPECT_EQ(Detonator(), nullptr) << c.input;
    }
}

// ---- decoy ----

TEST_F(IceItemsTest, DecoyWaitsForAnEnemyBullet) {
    // A charge of 95 gives a decoy delay of 3, one less than the other items' 4.
    player().chargeCounter = ChargeFor(95.0);
    EXPECT_EQ(Use(kIceDecoyItem), kItemResultIceUsed);
    const auto decoys = Particles(StrCode("ap_dorenaIceDecoyProjectile"));
    ASSERT_EQ(decoys.size(), 1u);
    Entity* decoy = decoys[0];
    EXPECT_EQ(decoy->movementKey, StrCode("mp_dorenaIceDecoyProjectile"));
    EXPECT_EQ(decoy->flags & (kKitFlags | kEntityFrozen), kKitFlags | kEntityFrozen);
    EXPECT_EQ(decoy->moveWork[0], 3);  // 4 for the other items

    // A bullet off the decoy's cell and bullets on it carrying kIceObject or kEntityNoCollision
    // leave the decoy waiting, with return 0.
    Bullet(3, 1);
    Bullet(2, 1)->flags |= kIceObject;
    Bullet(2, 1)->flags |= kEntityNoCollision;
    EXPECT_EQ(mp_dorenaIceDecoyProjectile(decoy), 0);
    EXPECT_TRUE(decoy->isLive());
    EXPECT_EQ(Detonator(), nullptr);

    // A plain bullet on the decoy's cell triggers it: the pattern returns 6, the decoy is removed,
    // and a delay-3 detonator, a nine-marker ring and a block appear.
    Bullet(2, 1);
    EXPECT_EQ(mp_dorenaIceDecoyProjectile(decoy), 6);
    EXPECT_FALSE(decoy->isLive());
    ASSERT_NE(Detonator(), nullptr);
    EXPECT_EQ(Detonator()->moveWork[0], 3);
    EXPECT_EQ(Projectiles(kFrozenFourWayKey).size(), 9u);
    EXPECT_EQ(Cells(Particles(kIceBlockLook)), (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(SoundsOf(StrCode("ice-freeze")).size(), 1u);
}

// ---- drawings ----

TEST_F(IceItemsTest, IceBlockGrowsAndBreaks) {
    Entity* block = createParticle(kIceBlockLook);
    block->x = 1;
    block->y = 0;
    block->animWorkReal[0] = 5.5;
    // The scripted generator fixes the random radius and angle so that the sizes below are exact.
    RNG_dxlib::GetInstance().ScriptForTesting(0x7FFFFFFF, {0, 0});  // r = 3.5, angle 0
    std::vector<double> widths, heights;
    // Each frame draws two jobs; the first grows over four frames to full size and then holds.
    for (int frame = 1; frame <= 5; ++frame) {
        ClearJobs(field_);
        Draw(block);
        const auto jobs = Jobs();
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(jobs[0].priority, 14);
        EXPECT_EQ(jobs[0].family, StrCode("ice-block-0"));
        EXPECT_EQ(jobs[0].color, 0x010000FF);
        EXPECT_EQ(jobs[1].priority, 15);
        EXPECT_EQ(jobs[1].blendParam, 150);
        EXPECT_EQ(jobs[0].x, CellX(1));
        widths.push_back(jobs[0].scaleX);
        heights.push_back(jobs[0].scaleY);
    }
    // Width 5.5 + 3.5, height 5.5 + 7.5 - 3.5, grown over four frames.
    EXPECT_DOUBLE_EQ(widths[0], 9.0 / 4);
    EXPECT_DOUBLE_EQ(heights[0], 9.5 / 4);
    EXPECT_DOUBLE_EQ(widths[3], 9.0);
    EXPECT_DOUBLE_EQ(widths[4], 9.0);
    EXPECT_DOUBLE_EQ(heights[4], 9.5);

    // Setting animWork[15] breaks the block: one fading job per frame, from alpha 110 down to 0
    // over eight frames, after which the particle is removed.
    block->animWork[15] = 1;
    std::vector<int> alphas;
    while (block->isLive()) {
        ClearJobs(field_);
        Draw(block);
        ASSERT_EQ(Jobs().size(), 1u);
        alphas.push_back(Jobs()[0].blendParam);
    }
    EXPECT_EQ(alphas.size(), 8u);
    EXPECT_EQ(alphas.front(), 110);
    EXPECT_EQ(alphas.back(), 0);
}

TEST_F(IceItemsTest, ShardStep) {
    struct Case {
        int sprite;
        double scaleDecay, spinDecay;
    };
    // Per sprite, the pairs give the scale and spin decay of one step.
    const Case cases[] = {{0, 0.999, 0.999}, {3, 0.987, 0.995}, {6, 0.991, 0.987}, {13, 0.995, 0.991}};
    for (const Case& c : cases) {
        // Fields in order: x, y, vx, vy, angle, spin, scale, life, sprite. One step takes one from
        // life, scales vx by 0.999 and adds 0.125 to vy, then moves by the new velocity. The angle
        // gains the spin before the spin decays.
        IceShard s{10.0, -5.0, 2.0, -3.0, 30.0, 8.0, 1.0, 20, c.sprite};
        EXPECT_TRUE(stepIceShard(s));
        EXPECT_EQ(s.life, 19);
        EXPECT_DOUBLE_EQ(s.vx, 2.0 * 0.999);
        EXPECT_DOUBLE_EQ(s.vy, -3.0 + 0.125);
        EXPECT_DOUBLE_EQ(s.x, 10.0 + 2.0 * 0.999);
        EXPECT_DOUBLE_EQ(s.y, -5.0 - 2.875);
        EXPECT_DOUBLE_EQ(s.angle, 38.0);
        EXPECT_DOUBLE_EQ(s.scale, c.scaleDecay) << c.sprite;
        EXPECT_DOUBLE_EQ(s.spin, 8.0 * c.spinDecay) << c.sprite;
    }
    // A step returns false once life is used up or the scale is too small, shown at life 0 and at
    // scale 0.005.
    IceShard dying{0, 0, 0, 0, 0, 0, 1.0, 0, 0};
    EXPECT_FALSE(stepIceShard(dying));
    IceShard tiny{0, 0, 0, 0, 0, 0, 0.005, 50, 3};
    EXPECT_FALSE(stepIceShard(tiny));
}

TEST_F(IceItemsTest, BrokenIceDrawsEightShardsUntilTheyEnd) {
    Entity* shards = createParticle(kBrokenIceLook);
    shards->x = -1;
    shards->y = 2;
    Draw(shards);
    const auto first = Jobs();
    ASSERT_EQ(first.size(), 8u);
    for (const CapturedJob& j : first) {
        EXPECT_EQ(j.priority, 13);
        EXPECT_TRUE(j.family == StrCode("ice-shards-a") || j.family == StrCode("ice-shards-b"));
        EXPECT_LT(j.id, 8u);
        // Each shard starts within 44 px of the cell's x.
        EXPECT_LE(std::abs(j.x - CellX(-1)), 33.0 + 11.0);
    }
    int frames = 1;
    // The 500-frame cap only keeps the loop finite; the particle must end within 115 frames.
    while (shards->isLive() && frames < 500) {
        Draw(shards);
        ++frames;
    }
    EXPECT_FALSE(shards->isLive());
    EXPECT_LE(frames, 115);
}

TEST_F(IceItemsTest, RocketDrawLeavesSmokeThatDriftsAndFades) {
    Entity* rocket = createProjectile();
    rocket->kind = StrCode("ice-rocket");
    rocket->x = rocket->prevX = 3;
    game().framesSinceTurn = 7;
    // The scripted draws set the smoke's offset, which the assertions below use.
    RNG_dxlib::GetInstance().ScriptForTesting(17, {0, 17});  // -9 px and 8 px
    ap_dorenaIceRocketProjectile(rocket, &field_);
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].priority, 12);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 1.3);
    EXPECT_EQ(jobs[0].blendParam, 255);
    EXPECT_EQ(jobs[0].color, 0x0100FFFF);
    EXPECT_EQ(jobs[1].priority, 13);
    const auto smoke = Particles(StrCode("ap_dorenaIceRocketSmokeParticle"));
    ASSERT_EQ(smoke.size(), 1u);
    // Smoke starts 20 px left of the rocket's cell plus the random offset.
    EXPECT_EQ(smoke[0]->animWorkReal[0], CellX(3) - 20 - 9);
    EXPECT_EQ(smoke[0]->animWorkReal[1], CellY(0) + 8);

    ClearJobs(field_);
    int frames = 0;
    while (smoke[0]->isLive()) {
        Draw(smoke[0]);
        ++frames;
    }
    // Seventeen calls, the last removing the particle, with 16 draws, each drifting the smoke 8 px
    // left.
    EXPECT_EQ(frames, 17);  // drawn on 16
    EXPECT_EQ(smoke[0]->animWorkReal[0], CellX(3) - 29 - 16 * 8);
    EXPECT_EQ(Jobs().size(), 16u);
}

TEST_F(IceItemsTest, DaggerFlyoffArcsAndLeavesAfterimages) {
    Entity* fly = createParticle(StrCode("ap_dorenaIceDaggerFlyoffParticle"));
    fly->x = 1;
    fly->animWorkReal[2] = 0.0;
    // The first draw sets the velocity to (20, -20) when the third real slot is 0.
    Draw(fly);
    EXPECT_DOUBLE_EQ(fly->animWorkReal[3], 20.0);
    EXPECT_DOUBLE_EQ(fly->animWorkReal[4], -20.0);
    Draw(fly);
    // The second draw scales x speed by 0.9975 and adds 2.8 of fall to y.
    EXPECT_DOUBLE_EQ(fly->animWorkReal[0], CellX(1) + 20.0 * 0.9975);
    EXPECT_DOUBLE_EQ(fly->animWorkReal[1], CellY(0) - 20.0 + 2.8);
    int frames = 2;
    while (fly->isLive() && frames < 1000) {
        Draw(fly);
        ++frames;
    }
    EXPECT_FALSE(fly->isLive());
    const auto trail = Particles(StrCode("ap_dorenaIceDaggerDisappearParticle"));
    // One afterimage for every six frames of flight, each marked by animWork[0] = 1.
    EXPECT_EQ(trail.size(), static_cast<size_t>(frames / 6));
    EXPECT_EQ(trail[0]->animWork[0], 1);

    // An afterimage with a preset position keeps it.
    Entity* after = trail[0];
    const double x = after->animWorkReal[0];
    Draw(after);
    EXPECT_EQ(after->animWorkReal[0], x);
    int life = 1;
    while (after->isLive()) {
        Draw(after);
        ++life;
    }
    EXPECT_EQ(life, 99);  // removed at its frame 100, counted from the preset 1
}

TEST_F(IceItemsTest, DecoyAssemblesThenStandsOrStartles) {
    Entity* decoy = createParticle(StrCode("ap_dorenaIceDecoyProjectile"));
    // A decoy with moveWork[0] = 2 is drawn piece by piece, starting from nothing.
    decoy->moveWork[0] = 2;
    game().framesSinceTurn = 20;
    Draw(decoy);  // frame 0: piece 1 starts glowing from nothing
    EXPECT_TRUE(Jobs().empty());
    Draw(decoy);
    auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, 1u);
    EXPECT_EQ(jobs[0].priority, 12);
    EXPECT_EQ(jobs[0].blendParam, 255 / 8);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 1.0);
    // After 45 frames the decoy is assembled and draws one job with id 0 at priority 11.
    for (int f = 2; f < 45; ++f) Draw(decoy);
    ClearJobs(field_);
    Draw(decoy);
    jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, 0u);
    EXPECT_EQ(jobs[0].priority, 11);
    // A value of 4 in the player's moveWork[7] switches the decoy's sprite to id 8.
    player().moveWork[7] = 4;
    ClearJobs(field_);
    Draw(decoy);
    EXPECT_EQ(Jobs()[0].id, 8u);
}

}  // namespace
