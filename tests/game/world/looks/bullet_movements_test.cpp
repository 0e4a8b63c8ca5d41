/*
 * Tests the movement patterns that registerCommonPatterns puts in PatternRegistry, driving each
 * one by its StrCode key. Bullet creates a projectile at a cell under a key. Turn copies x and y
 * into prevX and prevY and then runs callMovement, so a pattern can see the cell it left. Each
 * test runs turns and then checks position, flags, movementKey, moveWork and the return value (0
 * while the entity lives, -1 on the turn it is freed). TurnByTurn is table-driven: each case gives
 * the expected state after every turn.
 */
#include "game/world/looks/bullet_movements.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/common_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/world_fixture.h"

namespace {

// Flag bit that the attack-box test clears before each turn and expects the pattern to set again.
constexpr uint64_t kNoEdgeTrace = 0x20;

// What one entity looks like after a turn of its movement pattern.
struct After {
    // Expected cell after the turn; consumed and noCollision are the expected states of
    // kEntityConsumed and kEntityNoCollision.
    int x, y;
    bool consumed;
    bool noCollision;
};

struct MovementCase {
    // name feeds SCOPED_TRACE; key is hashed by StrCode into movementKey; setUp runs after Bullet
    // has placed the entity at (5, 0) and may move it.
    const char* name;
    const char* key;
    std::function<void(Entity&)> setUp;
    std::vector<After> turns;  // the state after each turn, in order
};

class BulletMovementTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Every key used below comes from this registration, so it runs after the fixture has
        // built the world.
        registerCommonPatterns();
    }
    // One turn through the registry: the turn start remembers the cell.
    int32_t Turn(Entity* e) {
        // The weak-bullet test relies on this copy: a bullet that turns from x 3 to x 2 stores 3,
        // its prevX, in moveWork[1].
        e->prevX = e->x;
        e->prevY = e->y;
        // The tests read this result as 0 for a living entity and -1 on the turn that frees it.
        return PatternRegistry::GetInstance().callMovement(e, e->movementKey);
    }
    Entity* Bullet(const char* key, int x, int y) {
        // Only the key and position are set here; moveWork comes as createProjectile leaves it,
        // and each case writes the slots it needs.
        Entity* e = createProjectile();
        e->movementKey = StrCode(key);
        e->x = x;
        e->y = y;
        return e;
    }
};

TEST_F(BulletMovementTest, TurnByTurn) {
    const std::vector<MovementCase> cases = {
        {"straight, period 0, speed 1", "mp_straight_movement", [](Entity& e) { e.moveWork[0] = 1; },
         {{4, 0, false, false}, {3, 0, false, false}, {2, 0, false, false}}},
        {"straight with delay 3 stands still first", "mp_straight_movement",
         [](Entity& e) {
             // Speed 1 with period 0 moves x left one cell each turn, 5 to 4, 3, 2.
             e.moveWork[0] = 1;
             // A delay of 3 keeps x at 5 for three turns; the fourth turn moves it to 4.
             e.moveWork[2] = 3;
         },
         {{5, 0, false, false}, {5, 0, false, false}, {5, 0, false, false}, {4, 0, false, false}}},
        {"straight with lifetime 1 steps twice, consumed by the second", "mp_straight_movement",
         [](Entity& e) {
             e.moveWork[0] = 1;
             // Lifetime 1 still allows two steps; the second step, to x 3, also sets
             // kEntityConsumed.
             e.moveWork[3] = 1;
         },
         {{4, 0, false, false}, {3, 0, true, false}}},
        {"straight with period 2 steps every other turn", "mp_straight_movement",
         [](Entity& e) {
             e.moveWork[0] = 2;
             // Speed 2 with period 2 steps only on turns 2 and 4, giving 5, 3, 3, 1.
             e.moveWork[1] = 2;
         },
         {{5, 0, false, false}, {3, 0, false, false}, {3, 0, false, false}, {1, 0, false, false}}},
        {"x/y with countdown 2 collides from its third turn", "mp_xy_movement",
         [](Entity& e) {
             e.flags |= kEntityNoCollision;
             e.moveWork[1] = 1;
             // A countdown of 2 keeps kEntityNoCollision through two turns and clears it on the
             // third, while y climbs 1, 2, 3.
             e.moveWork[7] = 2;
         },
         {{5, 1, false, true}, {5, 2, false, true}, {5, 3, false, false}}},
        {"x/y with countdown 0 collides from its first turn", "mp_xy_movement",
         [](Entity& e) {
             e.flags |= kEntityNoCollision;
             // With countdown 0 the flag set just above is gone after the first turn.
             e.moveWork[0] = -1;
         },
         {{4, 0, false, false}, {3, 0, false, false}}},
        {"x/y countdown runs during the delay", "mp_xy_movement",
         [](Entity& e) {
             e.flags |= kEntityNoCollision;
             e.moveWork[0] = -1;
             e.moveWork[3] = 2;
             // Delay 2 holds x at 5 for two turns, but countdown 1 still clears the flag on turn
             // 2, so the bullet can collide before it first moves.
             e.moveWork[7] = 1;
         },
         {{5, 0, false, true}, {5, 0, false, false}, {4, 0, false, false}}},
        {"vanishing bullet moving left is consumed reaching x = -4", "mp_xy_movement_auto_disappear",
         [](Entity& e) {
             e.x = -2;
             // Moving left from -2, the bullet is consumed on the turn it reaches -4.
             e.moveWork[0] = -1;
         },
         {{-3, 0, false, false}, {-4, 0, true, false}}},
        {"vanishing bullet moving down is consumed reaching y = 4", "mp_xy_movement_auto_disappear",
         [](Entity& e) {
             e.x = 0;
             e.y = 3;
             // Moving down from 3, one step to y 4 consumes it at once.
             e.moveWork[1] = 1;
         },
         {{0, 4, true, false}}},
        {"vanishing bullet with dx = 0 never vanishes by x", "mp_xy_movement_auto_disappear",
         [](Entity& e) {
             e.x = -9;
             // x -9 is already past -4, yet with no horizontal motion it stays at -9 and is never
             // consumed.
             e.moveWork[0] = 0;
         },
         {{-9, 0, false, false}, {-9, 0, false, false}}},
        {"bouncing bullet at y = 2 moving down turns back to y = 1", "mp_bullet_bounceoff",
         [](Entity& e) {
             e.y = 2;
             // From y 2 moving down, the bullet turns back to 1 and then 0, while x keeps going 4,
             // 3.
             e.moveWork[0] = 1;
         },
         {{4, 1, false, false}, {3, 0, false, false}}},
        {"bouncing bullet defaults to up and left; at y = -2 it turns down", "mp_bullet_bounceoff",
         [](Entity& e) { e.y = -1; },
         {{4, -2, false, false}, {3, -1, false, false}}},
        {"bouncing bullet clamps a vertical step of 3 to 1", "mp_bullet_bounceoff",
         [](Entity& e) {
             e.y = 0;
             e.moveWork[0] = 3;
             e.moveWork[1] = 1;
             // Expected: y goes 1, 2, 1 while x goes 6, 6 after its first turn at 5.
             e.moveWork[2] = 2;
         },
         {{5, 1, false, false}, {6, 2, false, false}, {6, 1, false, false}}},
    };
    for (const MovementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts at (5, 0); setUp may then move it, as the vanishing and bouncing cases
        // do.
        Entity* e = Bullet(c.key, 5, 0);
        c.setUp(*e);
        for (size_t t = 0; t < c.turns.size(); ++t) {
            SCOPED_TRACE("turn " + std::to_string(t + 1));
            Turn(e);
            EXPECT_EQ(e->x, c.turns[t].x);
            EXPECT_EQ(e->y, c.turns[t].y);
            EXPECT_EQ((e->flags & kEntityConsumed) != 0, c.turns[t].consumed);
            EXPECT_EQ((e->flags & kEntityNoCollision) != 0, c.turns[t].noCollision);
        }
        // Clears every flag, the same state the freed entities below are checked for, before the
        // next case makes its own projectile.
        e->flags = 0;
    }
}

// The cases put the entry at x 2: a bullet moving left from x 3 is deflected for y from -2 to 2
// and not for y ±3.
TEST_F(BulletMovementTest, WeakBulletIsDeflectedInTheTurnItEntersThePlayersArea) {
    struct Case {
        int x, y;
        bool deflected;
    };
    for (const Case c : {Case{3, 0, true}, Case{3, -2, true}, Case{3, 2, true}, Case{3, 3, false},
                         Case{3, -3, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Entity* e = Bullet("mp_xy_movement_weak", c.x, c.y);
        // dx -1 makes each case cross from x 3 into x 2 in this one turn.
        e->moveWork[0] = -1;
        Turn(e);
        EXPECT_EQ(e->x, 2);
        EXPECT_EQ((e->flags & kEntityNoCollision) != 0, c.deflected);
        if (c.deflected) {
            EXPECT_EQ(e->movementKey, StrCode("mp_weakbullet_refracted"));
            EXPECT_EQ(e->moveWork[0], 0);
            EXPECT_EQ(e->moveWork[1], 3);  // the cell it came from
            EXPECT_EQ(e->moveWork[2], c.y);
            EXPECT_EQ(e->moveWork[3], 0);
        } else {
            EXPECT_EQ(e->movementKey, StrCode("mp_xy_movement_weak"));
        }
        e->flags = 0;
    }
}

// Deflected bullet: two turns return 0, moveWork[3] counts them to 2, and kEntityNoCollision stays
// set. After the test forces moveWork[0] to -1, the next turn returns -1 and leaves flags at 0.
TEST_F(BulletMovementTest, DeflectedBulletCountsTurnsAndIsFreedOnceShrunkAway) {
    Entity* e = Bullet("mp_weakbullet_refracted", 2, 0);
    EXPECT_EQ(Turn(e), 0);
    EXPECT_EQ(Turn(e), 0);
    EXPECT_EQ(e->moveWork[3], 2);
    EXPECT_NE(e->flags & kEntityNoCollision, 0u);
    e->moveWork[0] = -1;
    EXPECT_EQ(Turn(e), -1);
    EXPECT_EQ(e->flags, 0u);
}

TEST_F(BulletMovementTest, StarSparkIsFreedOnceItsLookIsOver) {
    // Same release check for a star particle: it lives through one turn, then moveWork[0] = -1
    // makes the next turn free it.
    Entity* e = createParticle(StrCode("ap_smol_star_particle"));
    e->movementKey = StrCode("mp_smol_star_particle");
    EXPECT_EQ(Turn(e), 0);
    EXPECT_TRUE(e->isLive());
    e->moveWork[0] = -1;
    EXPECT_EQ(Turn(e), -1);
    EXPECT_EQ(e->flags, 0u);
}

TEST_F(BulletMovementTest, AttackBoxLivesItsTurnsUntraced) {
    // A turn count of 0 or less still lives one turn. For n = 3 the box lives turns 1 to 3 and is
    // gone after turn 4.
    for (const int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        Entity* e = Bullet("mp_attackBox", 0, 0);
        e->moveWork[0] = n;
        const int lives = n <= 0 ? 1 : n;
        for (int t = 0; t < lives; ++t) {
            // Turn does not clear the flag, so the test does; otherwise the check below would pass
            // on a value left from an earlier turn.
            e->flags &= ~kNoEdgeTrace;  // turn start clears it
            Turn(e);
            EXPECT_TRUE(e->isLive()) << "turn " << t + 1;
            EXPECT_NE(e->flags & kNoEdgeTrace, 0u);
        }
        // This extra turn, past the last living one, frees the box.
        Turn(e);
        EXPECT_FALSE(e->isLive());
    }
}

TEST_F(BulletMovementTest, ThawingBulletBecomesAnXYBulletAndMovesThatTurn) {
    // Countdown 1: the first turn moves x to 4 but keeps the key and kEntityNoCollision. The
    // second turn switches to mp_xy_movement, clears the flag and still moves, to 3. The third
    // turn moves as an x/y bullet.
    Entity* e = Bullet("mp_thawing_bullet", 5, 0);
    e->flags |= kEntityNoCollision;
    e->moveWork[0] = -1;
    e->moveWork[7] = 1;
    Turn(e);
    EXPECT_EQ(e->x, 4);
    EXPECT_EQ(e->movementKey, StrCode("mp_thawing_bullet"));
    EXPECT_NE(e->flags & kEntityNoCollision, 0u);
    Turn(e);
    EXPECT_EQ(e->x, 3);
    EXPECT_EQ(e->movementKey, StrCode("mp_xy_movement"));
    EXPECT_EQ(e->flags & kEntityNoCollision, 0u);
    Turn(e);
    EXPECT_EQ(e->x, 2);
}

TEST_F(BulletMovementTest, FrozenBulletStaysInertUnderAllFourKeys) {
    // Each frozen key returns 0, sets the guarded, no-collision and direct-damage flags together
    // and leaves x at 1.
    for (const char* key : {"mp_frozen_projectile_0", "mp_frozen_projectile_1", "mp_frozen_projectile_2",
                            "mp_frozen_projectile_pre_detonation"}) {
        SCOPED_TRACE(key);
        Entity* e = Bullet(key, 1, 1);
        EXPECT_EQ(Turn(e), 0);
        EXPECT_EQ(e->flags & (kEntityGuarded | kEntityNoCollision | kEntityDirectDamage),
                  kEntityGuarded | kEntityNoCollision | kEntityDirectDamage);
        EXPECT_EQ(e->x, 1);
        e->flags = 0;
    }
}

}  // namespace
