// Scenario 2 stage 4's enemies turn by turn: the walking fairy's pace, the
// fast fairy's dashes and its signalled leave, the row-hunting ball, the
// bonus and unique fairies, the guard balls' bursts and orphaning, and the
// warning particle's rings.
#include "game/stages/scenario2/sc2_stage4_enemies.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// Pickup keys compared by Pickups, so the tests can tell power drops apart from heart drops.
constexpr const char* kPower = "pu_poweritem";
constexpr const char* kHeart = "pu_heartitem";

// One projectile made during a Turn, copied out before Turn frees the pool: its cell, its kind as
// the group, its sprite, the turn number the caller passed, and moveWork words 0, 1, 3 and 4 read
// as direction, delay and lifetime.
struct Shot {
    int x, y;
    uint64_t group;
    int sprite;
    int turn;
    int dx, dy, delay, lifetime;
};

class Sc2Stage4EnemiesTest : public LooksFixture {
protected:
    // The stage 4 patterns are registered so that callMovement finds their keys. The player stands
    // live at cell (0, 0), and the hunting ball reads the player's row.
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc2Stage4EnemyPatterns();
        live().player.flags = kEntityLive;
        live().player.x = 0;
        live().player.y = 0;
    }
    // Makes a live enemy at (x, y). Its previous cell equals its cell, so no move shows on its
    // first run, and it has 30 in all three HP words.
    Entity* Enemy(StringCode key, int x, int y, int difficulty = 0) {
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->prevHp = e->maxHp = 30;
        e->difficulty = difficulty;
        e->movementKey = key;
        return e;
    }
    // One turn as turn resolution runs it: the owners, then the last move
    // group; the projectiles made this turn are collected, not moved.
    void Turn(std::vector<Shot>* shots = nullptr, int turn = 0) {
        // Enemies flagged kEntityLastGroup are gathered apart, so they run after every other enemy
        // in the same turn.
        std::vector<Entity*> first, last;
        for (Entity& e : live().enemies) {
            if (!e.isLive()) continue;
            (e.flags & kEntityLastGroup ? last : first).push_back(&e);
        }
        // Notes the projectiles that are already live, so that only shots made during this turn
        // are reported.
        std::vector<const Entity*> before;
        for (Entity& p : live().projectiles)
            if (p.isLive()) before.push_back(&p);
        for (auto* group : {&first, &last}) {
            for (Entity* e : *group) {
                // Checked again because an earlier run in this same turn can end this enemy.
                if (!e->isLive()) continue;
                // The previous cell is refreshed before each run, so a pattern can compare its new
                // cell with where it stood at the start of the turn.
                e->prevX = e->x;
                e->prevY = e->y;
                e->pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
            }
        }
        for (Entity& p : live().projectiles) {
            // Skips projectiles that were live before the turn, by pointer.
            if (!p.isLive() || std::find(before.begin(), before.end(), &p) != before.end()) continue;
            if (shots != nullptr) {
                // moveWork[2] is not recorded, so no test can check it.
                shots->push_back({p.x, p.y, p.kind, static_cast<int>(p.spriteId), turn, p.moveWork[0], p.moveWork[1],
                                  p.moveWork[3], p.moveWork[4]});
            }
        }
        for (Entity& p : live().projectiles) p.flags = 0;  // keep the pool free; only fresh shots matter here
    }
    // Frees every enemy slot, so each case of a loop starts with an empty pool.
    void ClearEnemies() {
        for (Entity& e : live().enemies) e.flags = 0;
    }
    // The live enemies running the guard pattern, in pool order.
    std::vector<Entity*> Guards() {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies)
            if (e.isLive() && e.movementKey == kSc2St4GuardKey) out.push_back(&e);
        return out;
    }
    // Counts the live items with that pickup key.
    int Pickups(const char* pickupKey) {
        int n = 0;
        for (Entity& i : live().items)
            if (i.isLive() && i.pickupKey == StrCode(pickupKey)) ++n;
        return n;
    }
};

// The row of each shot, in the order the shots were collected.
std::vector<int> Rows(const std::vector<Shot>& shots) {
    std::vector<int> rows;
    for (const Shot& s : shots) rows.push_back(s.y);
    return rows;
}

// Sixteen turns move the fairy 8 cells, from 13 to 5, which is one cell every other turn. Each of
// the next two turns then steps it one cell.
TEST_F(Sc2Stage4EnemiesTest, WalkingFairyTakesEveryOtherTurnThenEveryTurn) {
    Entity* f = Enemy(kSc2St4FairyKey, 13, 0);
    for (int t = 1; t <= 16; ++t) Turn();
    EXPECT_EQ(f->x, 5);
    Turn();
    EXPECT_EQ(f->x, 4);
    Turn();
    EXPECT_EQ(f->x, 3);
}

// One bullet per cell below difficulty 2, and two from difficulty 2 up (4 included).
TEST_F(Sc2Stage4EnemiesTest, FastFairyStepsBackAndDashesAcrossFiringFromEveryCellItLeaves) {
    struct Case {
        int difficulty;
        int bulletsPerStep;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{4, 2}}) {
        SCOPED_TRACE(c.difficulty);
        ClearEnemies();
        Entity* f = Enemy(kSc2St4FastFairyKey, 16, -2, c.difficulty);
        std::vector<Shot> shots;
        // Turn 1 steps the fairy back right 2 cells, from 16 to 18, without firing.
        Turn(&shots, 1);
        EXPECT_EQ(f->x, 18);
        EXPECT_TRUE(shots.empty());
        // Turn 2 dashes diagonally from (18, -2) to (14, 2). Each cell it leaves, x = 18 - step on
        // row -2 + step, fires bulletsPerStep shots with sprite 2 × step. The first shot has delay
        // 1 and the second has delay 3.
        Turn(&shots, 2);
        EXPECT_EQ(f->x, 14);
        EXPECT_EQ(f->y, 2);
        ASSERT_EQ(shots.size(), 4u * c.bulletsPerStep);
        std::vector<int> expectedRows;
        for (int row : {-2, -1, 0, 1})
            for (int i = 0; i < c.bulletsPerStep; ++i) expectedRows.push_back(row);
        EXPECT_EQ(Rows(shots), expectedRows);
        for (size_t i = 0; i < shots.size(); ++i) {
            const int step = static_cast<int>(i) / c.bulletsPerStep;
            EXPECT_EQ(shots[i].x, 18 - step);
            EXPECT_EQ(shots[i].sprite, 2 * step);
            EXPECT_EQ(shots[i].dx, -1);
            EXPECT_EQ(shots[i].dy, 0);
            EXPECT_EQ(shots[i].delay, i % c.bulletsPerStep == 0 ? 1 : 3);
            EXPECT_EQ(shots[i].group, StrCode("straightBulletGroup"));
        }
        shots.clear();
        // Turns 3 and 4 mirror turns 1 and 2. The fairy steps back to 16, then dashes from row 2
        // up to (12, -2), firing on rows 2, 1, 0 and -1.
        Turn(&shots, 3);
        EXPECT_EQ(f->x, 16);
        Turn(&shots, 4);
        EXPECT_EQ(f->x, 12);
        EXPECT_EQ(f->y, -2);
        std::vector<int> back;
        for (int row : {2, 1, 0, -1})
            for (int i = 0; i < c.bulletsPerStep; ++i) back.push_back(row);
        EXPECT_EQ(Rows(shots), back);
    }
}

TEST_F(Sc2Stage4EnemiesTest, SignalledFastFairyCrossesToItsHomeHalfSweepsOutwardsAndLeaves) {
    // Row 2 puts the fairy's home in the lower half. After its back step to 18 and its dash, it
    // ends at x0 = 14 on row -2.
    Entity* f = Enemy(kSc2St4FastFairyKey, 16, 2);
    Turn();
    Turn();  // dashed up to row -2
    ASSERT_EQ(f->y, -2);
    const int x0 = f->x;
    f->moveWork[kFastPhase] = kFastLeaveSignalled;
    std::vector<Shot> shots;
    Turn(&shots, 1);
    // The first signalled turn moves it to row 0 and two cells left, to 12.
    EXPECT_EQ(f->y, 0);
    EXPECT_EQ(f->x, x0 - 2);
    EXPECT_TRUE(shots.empty()) << "the leave fires only on its sweep";
    Turn();
    EXPECT_EQ(f->y, 1) << "back to the half it started in";
    Turn();
    EXPECT_EQ(f->x, x0 - 2 + 4);
    const int sweepFrom = f->x;
    // The sweep runs from x 16 to -5 and fires four shots for each of the 21 cells, 84 in all,
    // every one aimed downwards.
    Turn(&shots, 4);
    EXPECT_EQ(f->x, -5);
    ASSERT_EQ(shots.size(), 4u * (sweepFrom + 5));
    for (const Shot& s : shots) {
        EXPECT_EQ(s.y, 1);
        EXPECT_EQ(s.dx, 0);
        EXPECT_GT(s.dy, 0) << "towards rows 2 and 3";
        EXPECT_EQ(s.sprite, 20);
    }
    EXPECT_EQ(shots[0].dy, 1);
    EXPECT_EQ(shots[1].dy, 2);
    EXPECT_EQ(shots[2].delay, 2);
    Turn();
    // Once at -10 the fairy stays there.
    EXPECT_EQ(f->x, -10);
    Turn();
    EXPECT_EQ(f->x, -10);
}

// The ball tracks the row of the player at row 2. It is on row 2 at c 0, rests at c 1, is one row
// above at c 2 and two rows below at c 3. The row is not clamped to the field. It moves 2 cells
// left on a step, so x goes 16, 14, 14, then 10 after c 2 and c 3.
TEST_F(Sc2Stage4EnemiesTest, HuntingBallFollowsThePlayersRowUnclampedFiringOnEveryStep) {
    live().player.y = 2;
    Entity* b = Enemy(kSc2St4BallKey, 16, 0);
    std::vector<Shot> shots;
    Turn(&shots, 1);  // c 0: to the player's row
    EXPECT_EQ(b->y, 2);
    EXPECT_EQ(b->x, 14);
    // Two leftward shots from this turn's step, both from the ball group.
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].group, StrCode("ballShotGroup"));
    EXPECT_EQ(shots[0].sprite, 4);
    EXPECT_EQ(shots[0].dx, -1);
    Turn();  // c 1: rests
    EXPECT_EQ(b->y, 2);
    EXPECT_EQ(b->x, 14);
    Turn();  // c 2: one above
    EXPECT_EQ(b->y, 1);
    Turn();  // c 3: two below the player, off the field's rows
    EXPECT_EQ(b->y, 4);
    EXPECT_EQ(b->x, 10);
    shots.clear();
    // When the ball is already on row 4, a direct step returns 0 and x stays at 10.
    EXPECT_EQ(stepBallToRow(b, 4), 0);
    EXPECT_EQ(b->x, 10);
}

// The fairy stands at 12 for three turns, then flees 8 cells right each turn.
TEST_F(Sc2Stage4EnemiesTest, BonusFairyStandsThreeTurnsThenFleesAndDropsItsPrizeWhenKilled) {
    Entity* f = Enemy(kSc2St4BonusFairyKey, 12, 0);
    for (int t = 0; t < 3; ++t) Turn();
    EXPECT_EQ(f->x, 12);
    Turn();
    EXPECT_EQ(f->x, 20);
    Turn();
    EXPECT_EQ(f->x, 28);

    Entity* g = Enemy(kSc2St4BonusFairyKey, 12, 0);
    g->flags |= kEntityKilled | kEntityDying;
    g->hp = 0;
    // A single direct run with the killed and dying flags set and HP 0 drops the prize: three
    // power pickups and three heart pickups.
    PatternRegistry::GetInstance().callMovement(g, g->movementKey);
    EXPECT_EQ(Pickups(kPower), 3);
    EXPECT_EQ(Pickups(kHeart), 3);
}

// A walking fairy gets four balls, with guard turns of 0, 1 and 2 at difficulties 1, 3 and 4. A
// unique fairy at difficulty 4 gets six balls with none. Every ball has 8 HP and sits in one of
// the eight cells around its owner.
TEST_F(Sc2Stage4EnemiesTest, GuardRingsCircleTheirOwnersWithTheirGuardTurns) {
    struct Case {
        StringCode owner;
        int difficulty;
        size_t balls;
        int guardTurns;
    };
    for (const Case c : {Case{kSc2St4FairyKey, 1, 4, 0}, Case{kSc2St4FairyKey, 3, 4, 1},
                         Case{kSc2St4FairyKey, 4, 4, 2}, Case{kSc2St4UniqueFairyKey, 4, 6, 0}}) {
        ClearEnemies();
        Entity* f = Enemy(c.owner, 13, 0, c.difficulty);
        Turn();  // the owner makes its ring
        Turn();  // the ring's first run
        const auto guards = Guards();
        ASSERT_EQ(guards.size(), c.balls);
        for (const Entity* g : guards) {
            EXPECT_EQ(g->guardTurns, c.guardTurns);
            EXPECT_EQ(g->hp, 8);
            EXPECT_LE(std::abs(g->x - f->x), 1);
            EXPECT_LE(std::abs(g->y - f->y), 1);
            EXPECT_FALSE(g->x == f->x && g->y == f->y);
        }
    }
    // The walking fairy's four balls start on the diagonals, then stand beside it.
    ClearEnemies();
    Entity* f = Enemy(kSc2St4FairyKey, 13, 0);
    Turn();
    Turn();
    // The balls are off both its row and its column, so they are diagonal.
    for (const Entity* g : Guards()) EXPECT_TRUE(g->x != f->x && g->y != f->y);
    Turn();
    // After one more turn each ball shares the owner's row or column.
    for (const Entity* g : Guards()) EXPECT_TRUE(g->x == f->x || g->y == f->y);
}

TEST_F(Sc2Stage4EnemiesTest, GuardBallBurstsAndDropsWheneverHurtEvenWhenItsGuardTurnAbsorbs) {
    // Difficulty 2, so the burst has three speeds.
    Entity* f = Enemy(kSc2St4FairyKey, 13, 0, 2);
    Turn();
    Entity* g = Guards()[0];
    // The guard turn absorbed a hit: HP unchanged, one guard turn spent.
    g->prevGuardTurns = 1;
    g->guardTurns = 0;
    std::vector<Shot> shots;
    Turn(&shots, 2);
    std::vector<Shot> burst;
    // Only shots with lifetime 20 that are not sprite 12 count as the burst.
    for (const Shot& s : shots)
        if (s.lifetime == 20 && s.sprite != 12) burst.push_back(s);
    ASSERT_EQ(burst.size(), 12u) << "three speeds of four on HARD";
    // Groups of four shots: sprite 4, then 2, then 0.
    EXPECT_EQ(burst[0].sprite, 4);
    EXPECT_EQ(burst[4].sprite, 2);
    EXPECT_EQ(burst[8].sprite, 0);
    // One power pickup, even though HP never fell, and the owner lives on.
    EXPECT_EQ(Pickups(kPower), 1);
    EXPECT_TRUE(f->isLive());
}

TEST_F(Sc2Stage4EnemiesTest, GuardBallsOfADeadOwnerDieWithoutABurstButWithAPowerPickupEach) {
    Entity* f = Enemy(kSc2St4UniqueFairyKey, 13, 0, 4);
    Turn();
    const auto guards = Guards();
    ASSERT_EQ(guards.size(), 6u);
    // The unique fairy at difficulty 4 leaves six balls behind.
    f->flags = 0;  // gone from the pool
    std::vector<Shot> shots;
    Turn(&shots, 2);
    // A turn without the owner drops every orphaned ball to 0 HP.
    for (Entity* g : guards) EXPECT_EQ(g->hp, 0);
    // The turn's damage check kills them; their next run drops.
    for (Entity* g : guards) g->flags |= kEntityKilled | kEntityDying;
    Turn(&shots, 3);
    // The dying run drops items but fires nothing: 6 power pickups for 6 balls.
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(Pickups(kPower), 6);
}

// The cases fit a rise of 85 per step from n = -3 to n = 0, then a fall to 0 at n = 25. At n = 5
// this gives 255 × 20/25 = 204, and the alpha stays 0 beyond 25.
TEST_F(Sc2Stage4EnemiesTest, WarningRingAlphaRisesAndFallsOnItsTimeline) {
    struct Case {
        int n, alpha;
    };
    for (const Case c : {Case{-10, 0}, Case{-3, 0}, Case{-2, 85}, Case{0, 255}, Case{5, 204}, Case{25, 0},
                         Case{40, 0}}) {
        EXPECT_EQ(sc2St4WarningAlpha(c.n), c.alpha) << c.n;
    }
}

TEST_F(Sc2Stage4EnemiesTest, WarningParticleDrawsThreeRedRingsAndFreesItselfAfterItsClock) {
    // The ring stands at cell (3, -1), and every ring is checked against that cell's centre.
    Entity* p = createParticle(kSc2St4WarningDraw);
    p->x = 3;
    p->y = -1;
    p->animWork[kWarningClockWord] = -1;  // draws at clock 0
    Draw(p);
    const auto jobs = CaptureJobs(field_, kSc2St4WarningSprite);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].blendParam, 255);
    EXPECT_EQ(jobs[1].blendParam, 0) << "the second ring waits 7 frames";
    for (const CapturedJob& j : jobs) {
        EXPECT_EQ(j.priority, 10);
        EXPECT_EQ(j.blendMode, 17);
        EXPECT_EQ(j.color, 0xFF0000);
        EXPECT_DOUBLE_EQ(j.x, CellX(3));
        EXPECT_DOUBLE_EQ(j.y, CellY(-1));
        EXPECT_DOUBLE_EQ(j.originX, 0.5);
    }
    // The third ring has not started yet, so its scale is still the floor of 0.07.
    EXPECT_NEAR(jobs[2].scaleX, 0.07, 1e-9) << "a ring not yet started is at its smallest";
    EXPECT_GT(jobs[0].scaleX, 0.07);
    // At clock 74, the next draw reaches 75 and keeps the particle alive. The draw after that
    // passes 75 and frees it.
    p->animWork[kWarningClockWord] = 74;
    Draw(p);
    EXPECT_TRUE(p->isLive());
    Draw(p);
    EXPECT_FALSE(p->isLive()) << "freed once its clock passed 75";
}

}  // namespace
