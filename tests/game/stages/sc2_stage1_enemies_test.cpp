// Scenario 2 stage 1's enemies turn by turn: the fairies' volleys, the
// rabbits' zig-zag, the balls' flights and shots, the first unique fairy's
// guard ring (kept up, rebuilt and orphaned) and the second one's sweep, with
// the enemies moved in their move groups as the turn moves them.
#include "game/stages/scenario2/sc2_stage1_enemies.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/bosses/boss_patterns.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// These pickup keys are counted by Pickups() to check what a death drops.
constexpr const char* kPower = "pu_poweritem";
constexpr const char* kHeart = "pu_heartitem";

// One projectile as recorded on the turn it was made: group is its kind, and dx, dy and delay are
// moveWork[0], [1] and [3].
struct Shot {
    int x, y;
    uint64_t group;
    int sprite;
    int turn;
    int dx, dy, delay;
    StringCode movement;
};

class Sc2Stage1EnemiesTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Stage1EnemyPatterns();
        registerSc1Stage2EnemyPatterns();
        registerSc1Stage4EnemyPatterns();
        registerSc1Stage4MidbossPatterns();
        registerSc2Stage1EnemyPatterns();
        // The player stands live at (0, 0); the homing test moves it.
        live().player.flags = kEntityLive;
        live().player.x = 0;
        live().player.y = 0;
    }
    // A bare enemy on its cell, with prevX and prevY equal, 30 hp and the given difficulty and
    // movement key. None of a stage table's look or drawing is filled.
    Entity* Enemy(const char* key, int x, int y, int difficulty) {
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->maxHp = 30;
        e->difficulty = difficulty;
        e->movementKey = StrCode(key);
        return e;
    }
    // One turn as the turn resolution runs it: the enemies that were on the
    // field, the last move group after the others, then every projectile;
    // the shots made this turn are added.
    void Turn(std::vector<Shot>* shots = nullptr, int turn = 0) {
        // The enemies are listed before any of them moves, so one made during this turn, such as a
        // fresh guard, first acts on the next turn.
        std::vector<Entity*> first, last;
        for (Entity& e : live().enemies) {
            if (!e.isLive()) continue;
            (e.flags & kEntityLastGroup ? last : first).push_back(&e);
        }
        std::vector<const Entity*> before;
        for (Entity& p : live().projectiles)
            if (p.isLive()) before.push_back(&p);
        // The first list runs before the last move group, so an entity in that group sees the
        // others' new cells within the same turn.
        for (auto* group : {&first, &last}) {
            for (Entity* e : *group) {
                if (!e->isLive()) continue;
                // prevX and prevY are saved just before the movement, so they hold the cell the
                // turn started on.
                e->prevX = e->x;
                e->prevY = e->y;
                // The movement's return value is kept as the pose; a rabbit returns 1 on a hop.
                e->pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
            }
        }
        for (Entity& p : live().projectiles) {
            if (!p.isLive()) continue;
            // Projectiles are marked fresh by pointer against those live before the turn. Only
            // fresh ones are recorded, tagged with the turn number Run gave.
            const bool fresh = std::find(before.begin(), before.end(), &p) == before.end();
            if (fresh && shots != nullptr) {
                shots->push_back({p.x, p.y, p.kind, static_cast<int>(p.spriteId), turn, p.moveWork[0],
                                  p.moveWork[1], p.moveWork[3], p.movementKey});
            }
            if (fresh) continue;  // they start moving next turn, as the shooter's turn came first
            PatternRegistry::GetInstance().callMovement(&p, p.movementKey);
        }
    }
    std::vector<Shot> Run(int turns) {
        std::vector<Shot> shots;
        // Turns are numbered from 1, so a Shot's turn is the turn that made it.
        for (int t = 1; t <= turns; ++t) Turn(&shots, t);
        return shots;
    }
    std::vector<Entity*> Guards() {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies)
            if (e.isLive() && e.movementKey == kSc2UniqueGuardKey) out.push_back(&e);
        return out;
    }
    int Pickups(const char* pickupKey) {
        int n = 0;
        for (Entity& i : live().items)
            if (i.isLive() && i.pickupKey == StrCode(pickupKey)) ++n;
        return n;
    }
    // A kill as the patterns see it: zero hp with both the killed and dying flags set.
    static void Kill(Entity* e) {
        e->hp = 0;
        e->flags |= kEntityKilled | kEntityDying;
    }
};

std::vector<int> Rows(const std::vector<Shot>& shots) {
    // Rows are sorted so that a volley compares equal whatever order its bullets were made in.
    std::vector<int> rows;
    for (const Shot& s : shots) rows.push_back(s.y);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// --- fairies ------------------------------------------------------------------------

TEST_F(Sc2Stage1EnemiesTest, FairyVolleysByVariantAndDifficultyKeepToTheFiveRows) {
    struct Case {
        const char* key;
        int difficulty;
        int row;
        int volleyTurn;
        std::vector<int> rows;
    };
    // Volleys leave from column 8 on turn 9 on Easy and on turn 5 otherwise. Rows outside -2..2
    // are never made, so Hard's three-row spread from row 2 keeps only 0, 1 and 2.
    const Case cases[] = {
        {"mp_zakofairy_sc2st1_00", kDifficultyEasy, 0, 9, {0}},
        {"mp_zakofairy_sc2st1_00", kDifficultyNightmare, 1, 5, {1}},
        {"mp_zakofairy_sc2st1_01", kDifficultyNormal, 0, 5, {0}},
        {"mp_zakofairy_sc2st1_01", kDifficultyHard, -1, 5, {-2, -1, 0}},
        {"mp_zakofairy_sc2st1_02", kDifficultyEasy, 0, 9, {-1, 1}},
        {"mp_zakofairy_sc2st1_02", kDifficultyNormal, -2, 5, {-2, -1}},
        {"mp_zakofairy_sc2st1_02", kDifficultyHard, 2, 5, {0, 1, 2}},  // rows 3 and 4 are never made
        {"mp_zakofairy_sc2st1_02", kDifficultyLunatic, 0, 5, {-2, -1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " on difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        Enemy(c.key, 8, c.row, c.difficulty);
        const auto shots = Run(11);
        ASSERT_FALSE(shots.empty());
        for (const Shot& s : shots) {
            EXPECT_EQ(s.turn, c.volleyTurn);
            EXPECT_EQ(s.x, 8);
            EXPECT_EQ(s.group, kStraightBulletGroup);
            EXPECT_EQ(s.sprite, 0);
            EXPECT_EQ(s.dx, 1);  // one column a turn
        }
        EXPECT_EQ(Rows(shots), c.rows);
    }
}

TEST_F(Sc2Stage1EnemiesTest, FairiesLeaveFromTurnTwelveWithVolleysByVariantUpToTheirLimits) {
    struct Case {
        const char* key;
        int difficulty;
        int row;
        std::vector<int> turns;  // of the S6 volleys, one entry a bullet
        std::vector<int> rows;
    };
    // Leaving volleys are told by sprite 6. They start on turn 12, when the fairy starts moving a
    // column a turn, so a bullet of turn 12 leaves column 9 and after turn 20 the fairy stands on
    // 8 + 9 = 17. On Nightmare, variant 02 fires rows -1 and 1 on even turns and row 0 on odd
    // ones, up to turn 16.
    const Case cases[] = {
        {"mp_zakofairy_sc2st1_00", kDifficultyEasy, 0, {}, {}},
        {"mp_zakofairy_sc2st1_01", kDifficultyNormal, 0, {}, {}},
        {"mp_zakofairy_sc2st1_00", kDifficultyHard, 0, {12, 16, 20}, {0, 0, 0}},
        {"mp_zakofairy_sc2st1_01", kDifficultyLunatic, 1, {12, 14, 16, 18, 20}, {1, 1, 1, 1, 1}},
        {"mp_zakofairy_sc2st1_02", kDifficultyNormal, 0, {12, 16}, {0, 0}},
        {"mp_zakofairy_sc2st1_02", kDifficultyHard, 0, {12, 14, 16}, {0, 0, 0}},
        {"mp_zakofairy_sc2st1_02", kDifficultyNightmare, 0, {12, 12, 13, 14, 14, 15, 16, 16},
         {-1, 1, 0, -1, 1, 0, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " on difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        Entity* f = Enemy(c.key, 8, c.row, c.difficulty);
        std::vector<Shot> leaving;
        for (const Shot& s : Run(20))
            if (s.sprite == 6) leaving.push_back(s);
        std::vector<int> turns, rows;
        for (const Shot& s : leaving) {
            turns.push_back(s.turn);
            rows.push_back(s.y);
            EXPECT_EQ(s.x, 8 + s.turn - 11) << "at its new column";
        }
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(f->x, 17);  // a column a turn from turn 12
    }
}

TEST_F(Sc2Stage1EnemiesTest, WalkerStepsOnOddTurnsAndFiresPairsAboveAndBelow) {
    struct Case {
        int difficulty;
        int row;
        int turns;
        std::vector<int> sprites;  // sorted, of every bullet made
    };
    // The walker steps a column left on odd turns, so after 7 turns it has taken 4 steps, from 15
    // to 11. Its pairs straddle its row, so from row -2 the half outside the rows is never made.
    // Sprite 16 is the single bullet on its own row.
    const Case cases[] = {
        {kDifficultyEasy, 0, 7, {4, 4, 4, 4}},          // turns 1 and 7
        {kDifficultyNormal, 0, 5, {4, 4, 4, 4}},        // turns 1 and 5
        {kDifficultyHard, 0, 3, {2, 2, 2, 2, 4, 4, 4, 4}},
        {kDifficultyHard, -2, 3, {2, 2, 4, 4}},         // half of each pair is off the rows
        {kDifficultyLunatic, 0, 2, {2, 2, 4, 4, 16, 22, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + " row " + std::to_string(c.row));
        clearObjectPools();
        Entity* w = Enemy("mp_zakofairy_sc2st1_03", 15, c.row, c.difficulty);
        const auto shots = Run(c.turns);
        std::vector<int> sprites;
        for (const Shot& s : shots) {
            sprites.push_back(s.sprite);
            if (s.sprite == 16) {
                EXPECT_EQ(s.y, c.row);
                EXPECT_EQ(s.dx, -1) << "the back bullet flies away from the player";
            } else {
                EXPECT_NE(s.y, c.row);
            }
        }
        std::sort(sprites.begin(), sprites.end());
        EXPECT_EQ(sprites, c.sprites);
        EXPECT_EQ(w->x, 15 - (c.turns + 1) / 2);
    }
}

// --- rabbits ----------------------------------------------------------------------

TEST_F(Sc2Stage1EnemiesTest, RabbitsZigZagTwoRowsAHopMirroredByPhase) {
    struct Case {
        const char* key;
        int phase;
        int row;
        int turnsPerHop;
        std::vector<int> rows;
    };
    // A hop comes every turnsPerHop turns, with pose 1 and one column to the left. From row 2 the
    // row follows 0, -2, 0, 2, 0, two rows a hop, and phase 1 mirrors this from row -2.
    const Case cases[] = {
        {"mp_rabbit_sc2st1_01", 0, 2, 2, {0, -2, 0, 2, 0}},
        {"mp_rabbit_sc2st1_01", 1, -2, 2, {0, 2, 0, -2, 0}},
        {"mp_rabbit_sc2st1_02", 0, 2, 1, {0, -2, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        clearObjectPools();
        Entity* r = Enemy(c.key, 16, c.row, kDifficultyEasy);
        r->moveWork[kRabbitPhaseWord] = c.phase;
        std::vector<int> rows;
        for (int hop = 1; hop <= 5; ++hop) {
            for (int t = 1; t < c.turnsPerHop; ++t) {
                Turn();
                EXPECT_EQ(r->pose, 0);
            }
            Turn();
            EXPECT_EQ(r->pose, 1) << "a hop";
            rows.push_back(r->y);
            EXPECT_EQ(r->x, 16 - hop);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(Sc2Stage1EnemiesTest, RabbitBurstsAroundItsNewCellGrowByDifficulty) {
    struct Case {
        int difficulty;
        size_t bullets;
        bool moving;
        int delay, lifetime;
    };
    // The turn-1 hop takes the rabbit from (10, 0) to (9, -2), and its bullets stand on neighbours
    // of that new cell: two on Easy, four above. Only from Lunatic do they move outward, with
    // moveWork[0] and [1] being the offset from the rabbit; delay and lifetime sit in moveWork[3]
    // and [4].
    const Case cases[] = {
        {kDifficultyEasy, 2, false, 0, 1},
        {kDifficultyNormal, 4, false, 0, 1},
        {kDifficultyHard, 4, false, 1, 1},
        {kDifficultyLunatic, 4, true, 1, 2},
        {kDifficultyNightmare, 4, true, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        Entity* r = Enemy("mp_rabbit_sc2st1_02", 10, 0, c.difficulty);
        Turn();
        ASSERT_EQ(r->y, -2);
        std::vector<Entity*> burst;
        for (Entity& p : live().projectiles)
            if (p.isLive()) burst.push_back(&p);
        ASSERT_EQ(burst.size(), c.bullets);
        for (Entity* p : burst) {
            const int dx = p->x - r->x, dy = p->y - r->y;
            EXPECT_EQ(std::abs(dx) + std::abs(dy), 1) << "on a neighbour of (9, -2)";
            EXPECT_EQ(p->kind, kXyBulletGroup);
            EXPECT_EQ(p->spriteId, 14u);
            EXPECT_EQ(p->movementKey, StrCode("mp_xy_movement"));
            EXPECT_EQ(p->moveWork[0], c.moving ? dx : 0);
            EXPECT_EQ(p->moveWork[1], c.moving ? dy : 0);
            EXPECT_EQ(p->moveWork[2], 1);
            EXPECT_EQ(p->moveWork[3], c.delay);
            EXPECT_EQ(p->moveWork[4], c.lifetime);
        }
    }
}

// --- balls ------------------------------------------------------------------------------

TEST_F(Sc2Stage1EnemiesTest, FlyingBallTakesThreeColumnsATurnSnapsOntoItsTargetFiresAndLeaves) {
    Entity* b = Enemy("mp_ball_sc2st1_01", 20, -1, kDifficultyHard);
    b->moveWork[kBallTargetColumnWord] = 1;
    b->moveWork[kBallTargetRowWord] = 1;
    std::vector<Shot> shots;
    // The ball covers three columns a turn from 20 (17, 14, ... 2), then the last column to its
    // target 1 on turn 7. Its row steps one a turn from -1 to the target row 1.
    const int columns[] = {17, 14, 11, 8, 5, 2, 1};
    const int rows[] = {0, 1, 1, 1, 1, 1, 1};
    for (int t = 1; t <= 7; ++t) {
        Turn(&shots, t);
        EXPECT_EQ(b->x, columns[t - 1]) << "turn " << t;
        EXPECT_EQ(b->y, rows[t - 1]) << "turn " << t;
    }
    EXPECT_EQ(b->moveWork[3], 1) << "arrived on its seventh turn";
    for (int t = 8; t <= 19; ++t) Turn(&shots, t);
    // With arrival count 1 on turn 7, counts 5 and 6 fall on turns 11 and 12. Hard fires four
    // shots on each, all from the target cell.
    ASSERT_EQ(shots.size(), 8u);  // four-way on arrival counts 5 and 6: turns 11 and 12
    for (const Shot& s : shots) {
        EXPECT_TRUE(s.turn == 11 || s.turn == 12) << s.turn;
        EXPECT_EQ(s.group, kBallShotGroup);
        EXPECT_EQ(s.sprite, 0);
        EXPECT_EQ(s.movement, StrCode("mp_xy_movement_auto_disappear"));
        EXPECT_EQ(std::abs(s.dx) + std::abs(s.dy), 1);
        EXPECT_EQ(s.x, 1);
        EXPECT_EQ(s.y, 1);
    }
    // Once the count passes 11, on turns 18 and 19, it moves a column a turn back to the right,
    // from 1 to 3.
    EXPECT_EQ(b->x, 3) << "a column a turn once the count passes 11 (turns 18 and 19)";
}

TEST_F(Sc2Stage1EnemiesTest, BallShotsByDifficultyOnArrivalCountsFiveAndSix) {
    struct Case {
        int difficulty;
        size_t onFive, onSix;
        size_t delayedOnFive;
    };
    // Lunatic and up put all eight shots on count 5, four of them with delay 1, and none on count
    // 6.
    const Case cases[] = {
        {kDifficultyEasy, 0, 2, 0},
        {kDifficultyNormal, 2, 2, 0},
        {kDifficultyHard, 4, 4, 0},
        {kDifficultyLunatic, 8, 0, 4},
        {kDifficultyNightmare, 8, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        // Two columns from (0, 0), the ball arrives on turn 1, so counts 5 and 6 fall on turns 5
        // and 6.
        Entity* b = Enemy("mp_ball_sc2st1_01", 2, 0, c.difficulty);  // snaps onto (0, 0) on turn 1
        const auto shots = Run(8);
        size_t five = 0, six = 0, delayed = 0;
        for (const Shot& s : shots) {
            if (s.turn == 5) ++five;
            if (s.turn == 6) ++six;
            if (s.delay == 1) ++delayed;
            EXPECT_TRUE(s.turn == 5 || s.turn == 6);
        }
        EXPECT_EQ(five, c.onFive);
        EXPECT_EQ(six, c.onSix);
        EXPECT_EQ(delayed, c.delayedOnFive);
        if (c.difficulty == kDifficultyNormal) {
            // On Normal the count-5 pair is vertical, with dx 0, and the count-6 pair is
            // horizontal.
            for (const Shot& s : shots) EXPECT_EQ(s.turn == 5, s.dx == 0) << "vertical first, then horizontal";
        }
        EXPECT_EQ(b->x, 0);
    }
}

TEST_F(Sc2Stage1EnemiesTest, HomingBallLandsOnThePlayersCellOnItsSixthTurnWhereverThePlayerWent) {
    Entity* b = Enemy("mp_ball_sc2st1_02", 18, 0, kDifficultyNormal);
    b->moveWork[kHomingBallSideWord] = 1;
    struct Step {
        int px, py;  // where the player stands during the turn
        int x, y;
    };
    // The column closes by 3 and 2 in turn: 18, 15, 13, 10, 8, 5, 3. On the sixth turn it lands on
    // the player's cell (3, 2) and then stays there.
    const Step steps[] = {
        {0, 0, 15, 1}, {1, 0, 13, 0}, {1, 1, 10, 0}, {2, -1, 8, -1}, {2, -2, 5, -1}, {3, 2, 3, 2}, {0, 0, 3, 2},
    };
    for (const Step& s : steps) {
        live().player.x = s.px;
        live().player.y = s.py;
        Turn();
        EXPECT_EQ(b->x, s.x);
        EXPECT_EQ(b->y, s.y);
    }
}

TEST_F(Sc2Stage1EnemiesTest, HomingBallWithAnUnknownSideKeepsItsRowOnTheSideTurns) {
    Entity* b = Enemy("mp_ball_sc2st1_02", 18, -2, kDifficultyNormal);
    // A side value the pattern does not know leaves the row as it is on turn 1; turn 2 still moves
    // it, from -2 to 0.
    b->moveWork[kHomingBallSideWord] = 7;
    Turn();
    EXPECT_EQ(b->x, 15);
    EXPECT_EQ(b->y, -2);
    Turn();
    EXPECT_EQ(b->y, 0);
}

// --- the first unique fairy and its guards ---------------------------------------------------

TEST_F(Sc2Stage1EnemiesTest, GuardRingStandsOnTheEightNeighboursAndTurnsAStepATurn) {
    Entity* f = Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, kDifficultyNormal);
    Turn();
    auto guards = Guards();
    ASSERT_EQ(guards.size(), 8u);
    for (Entity* g : guards) {
        // The guards share one look, 8 hp and a handle back to their fairy in
        // moveWork[kGuardFairy]; the flag value is compared as it stands.
        EXPECT_EQ(g->flags, 0x1000001u);
        EXPECT_EQ(g->kind, kYinYangBallLookC);
        EXPECT_EQ(g->animationKey, StrCode("ap_onmyoBall"));
        EXPECT_EQ(g->hp, 8);
        EXPECT_EQ(g->maxHp, 8);
        EXPECT_EQ(getEnemyPtr(static_cast<EntityHandle>(g->moveWork[kGuardFairy])), f);
    }
    for (int turn = 2; turn <= 4; ++turn) {
        Turn();
        bool taken[3][3] = {};
        for (Entity* g : guards) {
            // dx and dy are the guard's offset from the fairy, each -1..1 and never both 0, and
            // they index the 3x3 taken grid.
            const int dx = g->x - f->x, dy = g->y - f->y;
            ASSERT_LE(std::abs(dx), 1);
            ASSERT_LE(std::abs(dy), 1);
            ASSERT_FALSE(dx == 0 && dy == 0);
            EXPECT_FALSE(taken[dx + 1][dy + 1]) << "one guard a neighbour";
            taken[dx + 1][dy + 1] = true;
            // The guard of slot s stands on ring step (its turns + slot) % 8.
            const int slot = g->moveWork[kGuardSlot];
            // Slot s stands on ring step turn - 1 + s; on turn 2, for example, slot 3 is on step
            // 4.
            const RingOffset at = sc2GuardRingOffset(turn - 1 + slot);
            EXPECT_EQ(dx, at.dx) << "slot " << slot << " turn " << turn;
            EXPECT_EQ(dy, at.dy);
        }
    }
}

TEST_F(Sc2Stage1EnemiesTest, GuardsFollowTheFairyAfterItMovesInTheSameTurn) {
    Entity* f = Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, kDifficultyNormal);
    // Eight turns bring the run to turn 9, when the bob moves the fairy. The guards still end
    // within one cell of its new place, so they must move after it in the same turn.
    for (int t = 0; t < 8; ++t) Turn();  // the bob moves it on turns 8 and 9
    const int before = f->y;
    Turn();
    ASSERT_NE(f->y, before);
    for (Entity* g : Guards()) {
        EXPECT_LE(std::abs(g->y - f->y), 1);
        EXPECT_LE(std::abs(g->x - f->x), 1);
    }
}

TEST_F(Sc2Stage1EnemiesTest, UniqueFairyBobsBetweenTheOuterRowsAndLeavesAfterTurnSixtyFour) {
    Entity* f = Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, kDifficultyNightmare);
    std::vector<int> rows;
    int lowest = 0, highest = 0;
    for (int t = 1; t <= 64; ++t) {
        Turn();
        lowest = std::min(lowest, f->y);
        highest = std::max(highest, f->y);
        if (t <= 12) rows.push_back(f->y);
    }
    // Period 4: moves on turns 4, 5, 8, 9, 12 (steps 0 to 4: down, down, up, up, up).
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 1, 2, 2, 2, 1, 0, 0, 0, -1}));
    // Across 64 turns the bob stays within rows -2 to 2 and the column stays at 9. Turn 65 starts
    // the leaving, two columns to 11.
    EXPECT_EQ(lowest, -2);
    EXPECT_EQ(highest, 2);
    EXPECT_EQ(f->x, 9);
    Turn();
    EXPECT_EQ(f->x, 11);
}

TEST_F(Sc2Stage1EnemiesTest, EasyUniqueFairyHasFourGuardsNeverFiresAndRebuildsALostGuard) {
    Entity* f = Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, kDifficultyEasy);
    std::vector<Shot> shots;
    Turn(&shots, 1);
    auto guards = Guards();
    std::vector<int> slots;
    for (Entity* g : guards) slots.push_back(g->moveWork[kGuardSlot]);
    std::sort(slots.begin(), slots.end());
    // Easy makes only the even slots, so it has four guards.
    EXPECT_EQ(slots, (std::vector<int>{0, 2, 4, 6}));
    // Shot down on turn 2 (n = 2): back on turn 5, the next n % 4 == 1.
    Entity* lost = guards[1];
    const int slot = lost->moveWork[kGuardSlot];
    Turn(&shots, 2);
    Kill(lost);
    // Clearing the flags takes the guard out of the pool, so Guards() no longer counts it.
    lost->flags = 0;
    Turn(&shots, 3);
    Turn(&shots, 4);
    // Turns 3 and 4 leave the ring at three guards.
    EXPECT_EQ(Guards().size(), 3u);
    Turn(&shots, 5);
    guards = Guards();
    ASSERT_EQ(guards.size(), 4u);
    // Turn 5 rebuilds the lost guard in its old slot.
    EXPECT_TRUE(std::any_of(guards.begin(), guards.end(),
                            [&](Entity* g) { return g->moveWork[kGuardSlot] == slot; }));
    for (int t = 6; t <= 40; ++t) Turn(&shots, t);
    for (const Shot& s : shots) EXPECT_NE(s.sprite, 16) << "the fairy itself fired on turn " << s.turn;
    // kUniqueTurn counts the fairy's own turns: 40 after 40.
    EXPECT_EQ(f->moveWork[kUniqueTurn], 40);
}

TEST_F(Sc2Stage1EnemiesTest, RebuildingStopsWhileTheEnergyIsShort) {
    // LUNATIC: a guard costs 3 on every second turn, the energy caps at 10.
    Entity* f = Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, kDifficultyLunatic);
    Turn();
    EXPECT_EQ(f->moveWork[kUniqueEnergy], 7) << "the cap, less the cost paid on turn 1 with the ring whole";
    f->moveWork[kUniqueEnergy] = 0;
    for (Entity* g : Guards()) g->flags = 0;
    // +1 a turn: energy 2 on turn 3 buys nothing, energy 4 on turn 5 buys slot 0.
    Turn();
    Turn();
    EXPECT_TRUE(Guards().empty()) << "energy 2 < 3 on turn 3";
    Turn();
    Turn();
    ASSERT_EQ(Guards().size(), 1u);
    EXPECT_EQ(Guards()[0]->moveWork[kGuardSlot], 0);
    // Buying slot 0 on turn 5 leaves an energy of 4 - 3 = 1.
    EXPECT_EQ(f->moveWork[kUniqueEnergy], 1);
}

TEST_F(Sc2Stage1EnemiesTest, FairyFiresOnlyWhenNoGuardIsMissing) {
    struct Case {
        int difficulty;
        std::vector<int> rows;  // of its first volley
        int turn;
    };
    // Normal fires one bullet on its own row and Hard fires on three rows. Lunatic and Nightmare
    // fire nothing on turn 1. The fairy's own bullets are sprite 16.
    const Case cases[] = {
        {kDifficultyNormal, {0}, 1},       // n % 4 == 1
        {kDifficultyHard, {-1, 0, 1}, 1},
        {kDifficultyLunatic, {}, 0},
        {kDifficultyNightmare, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, c.difficulty);
        std::vector<Shot> own;
        for (const Shot& s : Run(1))
            if (s.group == kStraightBulletGroup) own.push_back(s);
        for (const Shot& s : own) EXPECT_EQ(s.sprite, 16);
        EXPECT_EQ(Rows(own), c.rows);
        // With a guard missing, the same turn rebuilds it instead.
        clearObjectPools();
        Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, c.difficulty);
        Turn();
        // Removing a guard on turn 1 means the period's turn rebuilds it instead of firing, and no
        // volley is made through that period: 4 turns on Normal, 2 elsewhere.
        Guards()[3]->flags = 0;
        std::vector<Shot> later;
        const int period = c.difficulty == kDifficultyNormal ? 4 : 2;
        for (int t = 2; t <= 1 + period; ++t) Turn(&later, t);
        EXPECT_EQ(Guards().size(), 8u);
        for (const Shot& s : later) EXPECT_NE(s.group, kStraightBulletGroup);
    }
}

TEST_F(Sc2Stage1EnemiesTest, GuardsFireBallShotsOnTheirOwnPeriod) {
    struct Case {
        int difficulty;
        int period;
    };
    for (const Case& c : {Case{kDifficultyEasy, 8}, Case{kDifficultyHard, 6}, Case{kDifficultyNightmare, 4}}) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, c.difficulty);
        Turn();  // the guards are made; their own turns start next turn
        std::vector<Shot> shots;
        for (int t = 1; t <= c.period; ++t) Turn(&shots, t);
        std::vector<Shot> guardShots;
        for (const Shot& s : shots)
            if (s.group == kBallShotGroup) guardShots.push_back(s);
        // Each guard fires one ball shot, sprite 12, straight left with no delay, on the period's
        // last turn: 8 on Easy, 6 on Hard, 4 on Nightmare.
        ASSERT_EQ(guardShots.size(), Guards().size());
        for (const Shot& s : guardShots) {
            EXPECT_EQ(s.turn, c.period);
            EXPECT_EQ(s.sprite, 12);
            EXPECT_EQ(s.dx, -1);
            EXPECT_EQ(s.dy, 0);
            EXPECT_EQ(s.delay, 0);
        }
    }
}

TEST_F(Sc2Stage1EnemiesTest, OrphanedGuardsFlyOffFromTheTurnAfterAndDropOnlyWhenShotThen) {
    Entity* f = Enemy("mp_zakofairy_sc2st1_unique1", 9, 0, kDifficultyNormal);
    Turn();
    Turn();
    auto guards = Guards();
    ASSERT_EQ(guards.size(), 8u);
    // Killed during turn 3 together with one of its guards: the rest still circle.
    Kill(f);
    Kill(guards[0]);
    const int power = Pickups(kPower);
    Turn();
    // The turn start clears the killed mark; the dying one stays.
    f->flags &= ~static_cast<uint64_t>(kEntityKilled);
    guards[0]->flags = 0;
    EXPECT_EQ(Pickups(kPower) - power, 3) << "the fairy's three; none for the guard";
    EXPECT_EQ(Pickups(kHeart), 3);
    std::vector<int> columns;
    for (size_t i = 1; i < guards.size(); ++i) columns.push_back(guards[i]->x);
    Turn();
    // From the turn after, the orphaned guards leave at three columns a turn.
    for (size_t i = 1; i < guards.size(); ++i) EXPECT_EQ(guards[i]->x, columns[i - 1] + 3);
    // Shot down now, a guard drops a power pickup.
    Kill(guards[1]);
    const int before = Pickups(kPower);
    Turn();
    EXPECT_EQ(Pickups(kPower) - before, 1);
}

// --- the second unique fairy ---------------------------------------------------------------

TEST_F(Sc2Stage1EnemiesTest, SecondUniqueFairySweepsTheRowsWithAFanThenLeaves) {
    struct Case {
        int difficulty;
        size_t shots;  // over its 16 turns
        std::vector<int> sprites;
    };
    const Case cases[] = {
        {kDifficultyEasy, 8, {0}},
        {kDifficultyNormal, 16, {0}},
        {kDifficultyHard, 32, {0, 16}},
        {kDifficultyNightmare, 48, {0, 16, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        clearObjectPools();
        Entity* u = Enemy("mp_zakofairy_sc2st1_unique2", 9, 0, c.difficulty);
        std::vector<int> rows;
        std::vector<Shot> shots;
        for (int t = 1; t <= 16; ++t) {
            Turn(&shots, t);
            rows.push_back(u->y);
        }
        // The row sweeps 0, -1, -2, -1, 0, 1, 2, 1 twice over its 16 turns. Easy fires 8 bullets,
        // Normal 16, Hard 32 with sprite 16 added, and Nightmare 48 with sprite 20 added, all from
        // column 9 with delay 4.
        EXPECT_EQ(rows, (std::vector<int>{0, -1, -2, -1, 0, 1, 2, 1, 0, -1, -2, -1, 0, 1, 2, 1}));
        EXPECT_EQ(shots.size(), c.shots);
        std::vector<int> sprites;
        for (const Shot& s : shots) {
            if (std::find(sprites.begin(), sprites.end(), s.sprite) == sprites.end()) sprites.push_back(s.sprite);
            // Speed goes with the sprite: sprite 0 flies one column a turn, sprite 16 two, and any
            // other three.
            EXPECT_EQ(s.dx, s.sprite == 0 ? -1 : s.sprite == 16 ? -2 : -3);
            EXPECT_EQ(s.delay, 4);
            EXPECT_EQ(s.x, 9);
            EXPECT_EQ(s.group, kStraightBulletGroup);
        }
        std::sort(sprites.begin(), sprites.end());
        EXPECT_EQ(sprites, c.sprites);
        Turn();
        // Turn 17 starts the leaving, two columns to 11, and keeps the row at 1, where the sweep
        // stopped.
        EXPECT_EQ(u->x, 11);
        EXPECT_EQ(u->y, 1) << "no more sweeping";
    }
}

// --- drops and drawing ------------------------------------------------------------------------

TEST_F(Sc2Stage1EnemiesTest, ShotDownEnemiesDropOnePowerPickupAndThenStop) {
    for (const char* key : {"mp_zakofairy_sc2st1_00", "mp_zakofairy_sc2st1_03", "mp_rabbit_sc2st1_01",
                            "mp_ball_sc2st1_01", "mp_ball_sc2st1_02"}) {
        SCOPED_TRACE(key);
        clearObjectPools();
        Entity* e = Enemy(key, 8, 0, kDifficultyHard);
        Kill(e);
        Turn();
        // A shot-down enemy drops one power pickup and does not move that turn.
        EXPECT_EQ(Pickups(kPower), 1);
        EXPECT_EQ(e->x, 8);
        // The killed mark is cleared as the next turn start would, leaving only dying, and a
        // second turn then drops nothing more.
        e->flags &= ~static_cast<uint64_t>(kEntityKilled);
        Turn();
        EXPECT_EQ(Pickups(kPower), 1);
    }
}

TEST_F(Sc2Stage1EnemiesTest, UniqueFairyDrawsAsTheCarrierWithTheUniqueAura) {
    Entity* u = Enemy("mp_zakofairy_sc2st1_unique2", 9, 0, kDifficultyNormal);
    u->animationKey = StrCode("ap_fairy_uniques");
    u->kind = kUniqueFairyLook;
    game().framesSinceTurn = 20;
    // Draw returns 0 and queues two aura jobs, the first centred on column 9 and the second scaled
    // 1.25. It also queues one job of the fairy's own look and no carrier aura.
    EXPECT_EQ(Draw(u), 0);
    const auto auras = CaptureJobs(field_, kUniqueAuraGroup);
    ASSERT_EQ(auras.size(), 2u);
    EXPECT_DOUBLE_EQ(auras[0].x, CellX(9));
    EXPECT_DOUBLE_EQ(auras[1].scaleX, 1.25);
    EXPECT_TRUE(CaptureJobs(field_, kCarrierAuraGroup).empty());
    EXPECT_EQ(CaptureJobs(field_, kUniqueFairyLook).size(), 1u);
}

}  // namespace
