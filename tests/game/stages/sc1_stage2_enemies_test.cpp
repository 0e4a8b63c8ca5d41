// Scenario 1 stage 2's enemies turn by turn (shots, moves, charges, drops)
// and the rabbit and charger drawings read back as draw jobs.
#include "game/stages/scenario1/sc1_stage2_enemies.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// One live projectile after a turn: its cell, its kind as group, its sprite id, the turn, its
// attackLevel as damage, and its first five moveWork words.
struct Shot {
    int x, y;
    uint64_t group;
    int sprite;
    int turn;
    int damage;
    int w[5];  // the projectile's movement words
};

// Stage 1 and stage 2 patterns are both registered, so callMovement finds every key these tests
// use.
class Sc1Stage2EnemiesTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Stage1EnemyPatterns();
        registerSc1Stage2EnemyPatterns();
        live().player.flags = kEntityLive;
        live().player.x = 0;
        live().player.y = 0;
        // Rows -2 to 2 form the field, so a volley that would reach row 3 or -3 has no shot there.
        game().fieldExtentUp = game().fieldExtentDown = 2;
    }
    Entity* Enemy(const char* key, int x, int y, int difficulty) {
        Entity* e = createEnemy();
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->maxHp = 10;
        e->difficulty = difficulty;
        e->movementKey = StrCode(key);
        return e;
    }
    // One turn of the enemy's pattern: its pose; the shots it made are added.
    int Turn(Entity* e, std::vector<Shot>* shots = nullptr, int turn = 0) {
        // Freeing every projectile first makes the pool show only this turn's output.
        for (Entity& p : live().projectiles) p.flags = 0;
        e->prevX = e->x;
        e->prevY = e->y;
        const int pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
        // The returned pose is stored on the enemy so that a later Draw sees the pose from its
        // last turn.
        e->pose = pose;
        // Without a vector the turn still runs, but only its pose is returned.
        if (shots == nullptr) return pose;
        for (Entity& p : live().projectiles) {
            if (!p.isLive()) continue;
            shots->push_back({p.x, p.y, p.kind, static_cast<int>(p.spriteId), turn, p.attackLevel,
                              {p.moveWork[0], p.moveWork[1], p.moveWork[2], p.moveWork[3], p.moveWork[4]}});
        }
        return pose;
    }
    // Turns are numbered from 1 on each call, while the pattern keeps its own count across calls.
    std::vector<Shot> Run(Entity* e, int turns) {
        std::vector<Shot> shots;
        for (int t = 1; t <= turns; ++t) Turn(e, &shots, t);
        return shots;
    }
};

// --- fairies -------------------------------------------------------------------

TEST_F(Sc1Stage2EnemiesTest, PeriodicShooterGuardHoldsAndFiresUntilToldToLeave) {
    // On NORMAL a held s2_03 fires on every odd turn from 1 to 23 and never moves. Leave then
    // takes it two columns a turn: 9, then 11, then 13.
    Entity* g = Enemy("mp_fairy_s2_03", 9, -2, kDifficultyNormal);
    g->moveWork[0] = kGuardFairyHold;
    const auto shots = Run(g, 24);
    EXPECT_EQ(g->x, 9);  // never leaves by itself
    std::vector<int> turns;
    for (const Shot& s : shots) turns.push_back(s.turn);
    EXPECT_EQ(turns, (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}));
    g->moveWork[0] = kGuardFairyLeave;
    Turn(g);
    EXPECT_EQ(g->x, 11);
    Turn(g);
    EXPECT_EQ(g->x, 13);
}

// Without Hold, each shooter stays at column 8 for 15 turns and steps to 10 on turn 16. EASY and
// s2_05 on NORMAL fire every fourth turn from 5; HARD fires every other turn from 1.
TEST_F(Sc1Stage2EnemiesTest, PeriodicShootersFireByPeriodAndLeaveAfterTurnFifteen) {
    struct Case {
        const char* key;
        int difficulty;
        std::vector<int> fireTurns;
    };
    const Case cases[] = {
        {"mp_fairy_s2_03", kDifficultyEasy, {5, 9, 13}},
        {"mp_fairy_s2_03", kDifficultyHard, {1, 3, 5, 7, 9, 11, 13, 15}},
        {"mp_fairy_s2_05", kDifficultyNormal, {5, 9, 13}},
    };
    for (const Case& c : cases) {
        Entity* e = Enemy(c.key, 8, 1, c.difficulty);
        std::vector<int> turns;
        // A fresh vector each turn lets the column be checked after every turn.
        for (int t = 1; t <= 16; ++t) {
            std::vector<Shot> shots;
            Turn(e, &shots, t);
            for (const Shot& s : shots) {
                turns.push_back(s.turn);
                // Every shot stays on the shooter's row 1, as a straight bullet with sprite 0.
                EXPECT_EQ(s.y, 1);
                EXPECT_EQ(s.group, kStraightBulletGroup);
                EXPECT_EQ(s.sprite, 0);
            }
            EXPECT_EQ(e->x, t <= 15 ? 8 : 10) << c.key << " turn " << t;
        }
        EXPECT_EQ(turns, c.fireTurns) << c.key << " difficulty " << c.difficulty;
        e->flags = 0;
    }
}

// The volley comes only on turn 4. It covers rows within one of the fairy's row that lie on the
// field, or only its own row on EASY, so from row 2 that leaves rows 1 and 2.
TEST_F(Sc1Stage2EnemiesTest, VolleyFairyFiresOnTurnFourDroppingRowsOffTheField) {
    struct Case {
        int row, difficulty;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {2, kDifficultyNormal, {1, 2}},
        {0, kDifficultyNormal, {-1, 0, 1}},
        {-2, kDifficultyEasy, {-2}},
    };
    for (const Case& c : cases) {
        Entity* e = Enemy("mp_fairy_s2_01", 10, c.row, c.difficulty);
        const auto shots = Run(e, 4);
        std::vector<int> rows;
        for (const Shot& s : shots) {
            EXPECT_EQ(s.turn, 4);
            EXPECT_EQ(s.sprite, 20);
            rows.push_back(s.y);
        }
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows) << "row " << c.row;
        // Seven more turns make eleven in all, still at column 10; the twelfth turn moves it two
        // columns.
        Run(e, 7);
        EXPECT_EQ(e->x, 10);
        Turn(e);
        EXPECT_EQ(e->x, 12);  // leaves from turn 12
        e->flags = 0;
    }
}

// Below HARD the turn-5 volley is empty. HARD fires on row 0, LUNATIC adds one row each way, and
// NIGHTMARE adds two.
TEST_F(Sc1Stage2EnemiesTest, CreepingFairyFiresOnlyFromHardWithWiderRowsAbove) {
    struct Case {
        int difficulty;
        std::vector<int> rows;  // of the turn-5 volley
    };
    const Case cases[] = {
        {kDifficultyNormal, {}},
        {kDifficultyHard, {0}},
        {kDifficultyLunatic, {-1, 0, 1}},
        {kDifficultyNightmare, {-2, -1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        Entity* e = Enemy("mp_fairy_s2_04", 8, 0, c.difficulty);
        const auto shots = Run(e, 5);
        std::vector<int> rows;
        for (const Shot& s : shots) {
            EXPECT_EQ(s.turn, 5);  // never on turn 1
            rows.push_back(s.y);
        }
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(e->x, 7);  // one column on turn 4
        e->flags = 0;
    }
}

// --- rabbits -------------------------------------------------------------------

TEST_F(Sc1Stage2EnemiesTest, HoppingRabbitBurstsStillOnEasyAndFlyingOnHard) {
    struct Case {
        int difficulty;
        std::vector<std::pair<int, int>> cells;  // around the landing cell (8, 0)
        bool flying;
        int lifetime;
    };
    const Case cases[] = {
        {kDifficultyEasy, {{8, -1}, {8, 1}}, false, 1},
        {kDifficultyHard, {{7, 0}, {8, -1}, {8, 1}, {9, 0}}, true, 1},
        {kDifficultyLunatic, {{7, 0}, {8, -1}, {8, 1}, {9, 0}}, true, 3},
        {kDifficultyNightmare, {{7, 0}, {8, -1}, {8, 0}, {8, 1}, {9, 0}}, true, 4},
    };
    for (const Case& c : cases) {
        Entity* r = Enemy("mp_rabbit_s2_01", 10, 0, c.difficulty);
        EXPECT_EQ(Turn(r), kPoseWaiting);
        EXPECT_EQ(r->x, 10);
        std::vector<Shot> shots;
        EXPECT_EQ(Turn(r, &shots, 2), kPoseNormal);
        EXPECT_EQ(r->x, 8);
        std::vector<std::pair<int, int>> cells;
        for (const Shot& s : shots) {
            cells.emplace_back(s.x, s.y);
            EXPECT_EQ(s.group, kXyBulletGroup);
            EXPECT_EQ(s.sprite, 14);
            const int dx = s.x - 8, dy = s.y;
            EXPECT_EQ(s.w[0], c.flying ? dx : 0);
            EXPECT_EQ(s.w[1], c.flying ? dy : 0);
            EXPECT_EQ(s.w[3], c.flying ? 1 : 0);  // delay
            const bool mine = dx == 0 && dy == 0;
            // The lifetime in w[4] grows with difficulty, while NIGHTMARE's extra bullet on the
            // landing cell itself lasts 16.
            EXPECT_EQ(s.w[4], mine ? 16 : c.lifetime);
        }
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(cells, c.cells) << "difficulty " << c.difficulty;
        r->flags = 0;
    }
}

// Setting moveWork[0] to 1 flips the zig-zag. The two rabbits starting at (11, 0) take mirrored
// rows 2 and -2, then meet again at (9, 0) on turn 4.
TEST_F(Sc1Stage2EnemiesTest, ZigZagRabbitsWithOppositePhasesCross) {
    Entity* up = Enemy("mp_rabbit_s2_02", 11, 0, kDifficultyNormal);
    Entity* down = Enemy("mp_rabbit_s2_02", 11, 0, kDifficultyNormal);
    down->moveWork[0] = 1;
    const std::pair<int, int> expectUp[] = {{11, 0}, {10, -2}, {10, -2}, {9, 0}};
    const std::pair<int, int> expectDown[] = {{11, 0}, {10, 2}, {10, 2}, {9, 0}};
    for (int t = 0; t < 4; ++t) {
        Turn(up);
        Turn(down);
        EXPECT_EQ(std::make_pair(up->x, up->y), expectUp[t]) << "turn " << t + 1;
        EXPECT_EQ(std::make_pair(down->x, down->y), expectDown[t]) << "turn " << t + 1;
    }
}

// With the player on row 2, the rabbit at (9, -1) moves two columns left and one row toward the
// player on turn 1. It then fires three bullets from column 7 on rows -1 to 1, each with
// moveWork[0] -1 and moveWork[4] 999.
TEST_F(Sc1Stage2EnemiesTest, TrackerRabbitClosesOnThePlayersRowAndFiresAimedBullets) {
    live().player.y = 2;
    Entity* r = Enemy("mp_rabbit_s2_03", 9, -1, kDifficultyNormal);
    std::vector<Shot> shots;
    Turn(r, &shots, 1);
    EXPECT_EQ(r->x, 7);
    EXPECT_EQ(r->y, 0);
    std::vector<int> rows;
    for (const Shot& s : shots) {
        rows.push_back(s.y);
        EXPECT_EQ(s.x, 7);
        EXPECT_EQ(s.sprite, 12);
        EXPECT_EQ(s.w[0], -1);
        EXPECT_EQ(s.w[4], 999);
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{-1, 0, 1}));
    // After stepping back to column 8 it waits on turn 4, and its turn-5 move to (6, 1) comes
    // without a volley.
    Turn(r);
    EXPECT_EQ(r->x, 8);
    Turn(r);
    EXPECT_EQ(Turn(r), kPoseWaiting);
    shots.clear();
    Turn(r, &shots, 5);  // turn 5: no volley on NORMAL (every eighth turn)
    EXPECT_EQ(r->x, 6);
    EXPECT_EQ(r->y, 1);
    EXPECT_TRUE(shots.empty());
}

// --- chargers ------------------------------------------------------------------

TEST_F(Sc1Stage2EnemiesTest, LockOnChargerChargesOnItsSecondTurnOnThePlayersRow) {
    Entity* c = Enemy("mp_charger_s2_01", 10, -1, kDifficultyNormal);
    // Turn 1 only sets up and turn 2 reaches the player's row. Turn 3 waits with defence 8, and
    // turn 4 charges two columns, from 10 to 8.
    EXPECT_EQ(Turn(c), kPoseNormal);  // first turn: only initialises
    EXPECT_EQ(c->y, -1);
    EXPECT_EQ(Turn(c), kPoseNormal);  // steps to the player's row
    EXPECT_EQ(c->y, 0);
    EXPECT_EQ(c->defence, 0);
    EXPECT_EQ(Turn(c), kPoseWaiting);
    EXPECT_EQ(c->defence, 8);
    std::vector<Shot> shots;
    EXPECT_EQ(Turn(c, &shots, 4), kPoseCharging);
    EXPECT_EQ(c->x, 8);
    EXPECT_EQ(c->moveWork[3], kChargerCharging);
    std::vector<std::pair<int, int>> hitBoxes, sides;
    for (const Shot& s : shots) {
        // A projectile with kind 0 is a hit box on the charger's path; any other kind is a side
        // bullet.
        if (s.group == 0) {
            hitBoxes.emplace_back(s.x, s.y);
            EXPECT_EQ(s.damage, 2);
            EXPECT_EQ(s.w[4], 1);
        } else {
            // Side bullets are keyed by column and moveWork[1], which here is -1 or 1 at columns 9
            // and 10.
            sides.emplace_back(s.x, s.w[1]);
            EXPECT_EQ(s.sprite, 0);
            EXPECT_EQ(s.w[2], 3);  // period
            EXPECT_EQ(s.w[3], 1);  // delay
        }
    }
    std::sort(hitBoxes.begin(), hitBoxes.end());
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(hitBoxes, (std::vector<std::pair<int, int>>{{8, 0}, {9, 0}}));
    EXPECT_EQ(sides, (std::vector<std::pair<int, int>>{{9, -1}, {9, 1}, {10, -1}, {10, 1}}));
    // Once charging, it keeps moving two columns a turn even after the player's row changes.
    live().player.y = 2;  // charging never stops
    EXPECT_EQ(Turn(c), kPoseCharging);
    EXPECT_EQ(c->x, 6);
}

// moveWork[3] is 1 after two turns on the player's row. When the player moves to row 2 it falls
// back to 0, the pose returns to normal and defence to 0. The charger then follows by one row
// every other turn without leaving column 10.
TEST_F(Sc1Stage2EnemiesTest, LockOnChargerLosesItsLockWhenThePlayerLeavesTheRow) {
    Entity* c = Enemy("mp_charger_s2_01", 10, 0, kDifficultyNormal);
    Turn(c);
    Turn(c);
    EXPECT_EQ(c->moveWork[3], 1);
    live().player.y = 2;
    EXPECT_EQ(Turn(c), kPoseNormal);
    EXPECT_EQ(c->moveWork[3], 0);
    EXPECT_EQ(c->defence, 0);
    EXPECT_EQ(c->y, 1);  // steps, then rests a turn
    Turn(c);
    EXPECT_EQ(c->y, 1);
    Turn(c);
    EXPECT_EQ(c->y, 2);
    EXPECT_EQ(c->x, 10);
}

// _02 charges on turn 1 from column 17 by its length in columns, leaving one hit box per column.
// For example, on HARD it ends at x 14 with three boxes of damage 3 and side bullets of sprite 8
// lasting 1.
TEST_F(Sc1Stage2EnemiesTest, PlainChargerChargesFromItsFirstTurnByDifficulty) {
    struct Case {
        int difficulty, length, hitDamage, sideLifetime;
    };
    const Case cases[] = {{kDifficultyEasy, 2, 1, 1}, {kDifficultyHard, 3, 3, 1}, {kDifficultyNightmare, 4, 3, 3}};
    for (const Case& k : cases) {
        Entity* c = Enemy("mp_charger_s2_02", 17, 0, k.difficulty);
        std::vector<Shot> shots;
        EXPECT_EQ(Turn(c, &shots, 1), kPoseCharging);
        EXPECT_EQ(c->x, 17 - k.length);
        EXPECT_EQ(c->defence, 8);
        int boxes = 0;
        for (const Shot& s : shots) {
            if (s.group == 0) {
                ++boxes;
                EXPECT_EQ(s.damage, k.hitDamage);
            } else {
                EXPECT_EQ(s.sprite, 8);
                EXPECT_EQ(s.w[4], k.sideLifetime);
            }
        }
        EXPECT_EQ(boxes, k.length);
        c->flags = 0;
    }
}

// --- carriers ------------------------------------------------------------------

TEST_F(Sc1Stage2EnemiesTest, SweepingCarrierOnEasyFiresEightVolleysThenLeaves) {
    // On EASY the carrier holds column 10 and fires every fourth turn from 1, its rows cycling ±2,
    // ±1, 0, ±1, ±2 and so on. After these eight volleys, turn 33 moves it to 11 with no shots.
    Entity* c = Enemy("mp_itemCarrier03", 10, 0, kDifficultyEasy);
    const auto shots = Run(c, 32);
    EXPECT_EQ(c->x, 10);
    std::vector<std::pair<int, int>> turnRow;
    for (const Shot& s : shots) {
        turnRow.emplace_back(s.turn, s.y);
        EXPECT_EQ(s.x, 10);
        EXPECT_EQ(s.sprite, 8);
    }
    std::sort(turnRow.begin(), turnRow.end());
    const std::vector<std::pair<int, int>> expected = {
        {1, -2}, {1, 2}, {5, -1}, {5, 1}, {9, 0}, {13, -1}, {13, 1}, {17, -2}, {17, 2},
        {21, -1}, {21, 1}, {25, 0}, {29, -1}, {29, 1},
    };
    EXPECT_EQ(turnRow, expected);
    std::vector<Shot> later;
    Turn(c, &later, 33);
    EXPECT_EQ(c->x, 11);
    EXPECT_TRUE(later.empty());
}

TEST_F(Sc1Stage2EnemiesTest, LungingCarrierSwaysAndFiresAtItsColumn) {
    // Its column sways 11, 12, 10, 11, 11, 12, 10 over seven turns. Turn 3's shots land at (10,
    // -2) and (11, -1), and the seventh turn ends one row lower, at -1.
    Entity* c = Enemy("mp_itemCarrier02", 11, -2, kDifficultyNormal);
    std::vector<Shot> shots;
    const int xs[] = {11, 12, 10, 11, 11, 12, 10};
    for (int t = 1; t <= 7; ++t) {
        shots.clear();
        Turn(c, &shots, t);
        EXPECT_EQ(c->x, xs[t - 1]) << "turn " << t;
        if (t == 3) {
            std::vector<std::pair<int, int>> cells;
            for (const Shot& s : shots) cells.emplace_back(s.x, s.y);
            std::sort(cells.begin(), cells.end());
            // rows -3 lies off the field and is freed
            EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{10, -2}, {11, -1}}));
        }
    }
    EXPECT_EQ(c->y, -1);  // turn 7 drifts a row down
}

// A rabbit, a charger and a carrier each drop items on the turn they are flagged killed. With only
// dying left, two more turns add no items, fire nothing and leave each at column 9.
TEST_F(Sc1Stage2EnemiesTest, ShotDownEnemiesDropOnceAndThenStandStill) {
    struct Case {
        const char* key;
    };
    const Case cases[] = {{"mp_rabbit_s2_01"}, {"mp_charger_s2_02"}, {"mp_itemCarrier03"}};
    for (const Case& k : cases) {
        Entity* e = Enemy(k.key, 9, 0, kDifficultyNormal);
        e->flags |= kEntityKilled | kEntityDying;
        auto liveItems = [&] {
            int n = 0;
            for (Entity& i : live().items) n += i.isLive() ? 1 : 0;
            return n;
        };
        const int before = liveItems();
        std::vector<Shot> shots;
        Turn(e, &shots, 1);
        const int dropped = liveItems() - before;
        EXPECT_GT(dropped, 0) << k.key;
        e->flags &= ~static_cast<uint64_t>(kEntityKilled);
        Turn(e, &shots, 2);
        Turn(e, &shots, 3);
        EXPECT_EQ(liveItems() - before, dropped) << k.key;
        EXPECT_TRUE(shots.empty()) << k.key;
        EXPECT_EQ(e->x, 9) << k.key;
        e->flags = 0;
    }
}

// --- drawing -------------------------------------------------------------------

TEST_F(Sc1Stage2EnemiesTest, RabbitHopsWhenItMovedAndBobsOtherwise) {
    // A rabbit whose prevX differs from x hops: -16 px at frame 3, -12 at frame 5 and 0 at frame
    // 7. One that did not move only bobs, -4 px at frame 3.
    Entity* r = Enemy("mp_rabbit_s2_01", 8, 1, kDifficultyNormal);
    r->animationKey = StrCode("ap_rabbit");
    r->kind = kRabbitLookA;
    struct Case {
        int prevX, frame;
        double offset;
    };
    const Case cases[] = {
        {8, 3, -4.0}, {8, 7, 0.0}, {8, 0, 0.0}, {10, 3, -16.0}, {10, 7, 0.0}, {10, 5, -12.0},
    };
    for (const Case& c : cases) {
        ClearJobs(field_);
        r->prevX = c.prevX;
        r->pose = kPoseNormal;
        game().framesSinceTurn = c.frame;
        Draw(r);
        const auto body = CaptureJobs(field_, kRabbitLookA);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].id, 0u);
        EXPECT_EQ(body[0].priority, 11);
        EXPECT_EQ(body[0].blendMode, 17);
        EXPECT_EQ(body[0].blendParam, 255);
        EXPECT_DOUBLE_EQ(body[0].y, CellY(1) + c.offset) << "prevX " << c.prevX << " frame " << c.frame;
        // The HP bar's background box, 14 px high and centred 31.5 px up
        // (the default style, clearance 36).
        const auto bar = CaptureJobs(field_, StrCode("dot"));
        ASSERT_GE(bar.size(), 15u);
        EXPECT_DOUBLE_EQ(bar[1].y, static_cast<int>(body[0].y - 31.5) - 7);
    }
}

TEST_F(Sc1Stage2EnemiesTest, WaitingRabbitShakesInPlaceAndDyingOneNeverHops) {
    // A waiting rabbit uses sprite 4 and is pushed 12 px right on frame 0, and is back on its cell
    // by frame 20.
    Entity* r = Enemy("mp_rabbit_s2_01", 8, 0, kDifficultyNormal);
    r->animationKey = StrCode("ap_rabbit");
    r->kind = kRabbitLookB;
    r->pose = kPoseWaiting;
    game().framesSinceTurn = 0;
    Draw(r);
    auto body = CaptureJobs(field_, kRabbitLookB);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].id, 4u);
    EXPECT_DOUBLE_EQ(body[0].x, CellX(8) + 12.0);
    EXPECT_DOUBLE_EQ(body[0].y, CellY(0));
    ClearJobs(field_);
    game().framesSinceTurn = 20;
    Draw(r);
    EXPECT_NEAR(CaptureJobs(field_, kRabbitLookB)[0].x, CellX(8), 1e-9);

    ClearJobs(field_);
    // A dying rabbit uses sprite 2 and stays short of the hop's 16 px rise, even though prevX
    // shows a move.
    r->prevX = 10;  // moved this turn, but dying
    r->flags |= kEntityDying;
    game().framesSinceTurn = 3;
    Draw(r);
    body = CaptureJobs(field_, kRabbitLookB);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].id, 2u);
    EXPECT_GT(body[0].y, CellY(0) - 16.0 + 1.0);
}

TEST_F(Sc1Stage2EnemiesTest, ChargerTintsWhileLockedAndAlternatesSpritesWhileCharging) {
    // While waiting, the charger is tinted 0xFF9999 on frames 0, 1 and 5 and white on frame 2.
    // While charging it switches between sprites 2 and 3 by frame, untinted and without a bob.
    // Normal pose is sprite 0, untinted.
    Entity* c = Enemy("mp_charger_s2_01", 8, 0, kDifficultyNormal);
    c->animationKey = StrCode("ap_charger");
    c->kind = kLockOnChargerLook;
    struct Case {
        int pose, frame, sprite, colour;
    };
    const Case cases[] = {
        {kPoseWaiting, 0, 0, 0xFF9999}, {kPoseWaiting, 1, 0, 0xFF9999}, {kPoseWaiting, 2, 0, 0xFFFFFF},
        {kPoseWaiting, 5, 0, 0xFF9999}, {kPoseCharging, 2, 2, 0xFFFFFF}, {kPoseCharging, 3, 3, 0xFFFFFF},
        {kPoseCharging, 6, 2, 0xFFFFFF}, {kPoseNormal, 1, 0, 0xFFFFFF},
    };
    for (const Case& k : cases) {
        ClearJobs(field_);
        c->pose = k.pose;
        game().framesSinceTurn = k.frame;
        Draw(c);
        const auto body = CaptureJobs(field_, kLockOnChargerLook);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].id, static_cast<uint64_t>(k.sprite)) << "pose " << k.pose << " frame " << k.frame;
        EXPECT_EQ(body[0].color, k.colour) << "pose " << k.pose << " frame " << k.frame;
        EXPECT_EQ(body[0].blendMode, 1);
        if (k.pose == kPoseCharging) {
            EXPECT_DOUBLE_EQ(body[0].y, CellY(0));
        }
    }
    // A dying charger is drawn with sprite 4.
    c->flags |= kEntityDying;
    ClearJobs(field_);
    Draw(c);
    EXPECT_EQ(CaptureJobs(field_, kLockOnChargerLook)[0].id, 4u);
}

}  // namespace
