// Scenario 1 stage 4's enemies turn by turn (volleys, orbits, sweeps, rows
// taken) with their bullets moved as the turn moves them, and the ball,
// fast-fairy, talisman and trail drawings read back as draw jobs.
#include "game/stages/scenario1/sc1_stage4_enemies.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/bosses/boss_patterns.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// A gtest fixture that spawns one enemy by movement key, plays turns through the pattern registry
// and checks where the enemy and its bullets end up and what draw jobs they leave. Turn() moves
// the enemy first, then every live projectile. Any projectile not live before the enemy moved is
// recorded as a Shot before it takes its own first move, so a Shot holds the cell and move data it
// was spawned with. Run() numbers turns from 1. Table-driven tests clear every enemy and
// projectile flag between cases, so later cases start with an empty field. The drawing tests set
// framesSinceTurn, call Draw and read the jobs back by look or family.
struct Shot {
    // Cell where the projectile was spawned, read after the enemy's move but before its own.
    int x, y;
    // The projectile's previous cell at spawn; a value other than x shows it slides out from
    // another cell.
    int prevX, prevY;
    // Copied from the projectile's kind, which the tests compare against the bullet-group
    // constants.
    uint64_t group;
    int sprite;
    // Run's turn number, counted from 1; a bare Turn call records 0.
    int turn;
    // Copied from moveWork[0], moveWork[1] and moveWork[3], in that order.
    int dx, dy, delay;
};

class Sc1Stage4EnemiesTest : public LooksFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, so the looks exist before the stage 1 and stage 4
        // enemy and midboss patterns are registered.
        LooksFixture::SetUp();
        registerSc1Stage1EnemyPatterns();
        registerSc1Stage4EnemyPatterns();
        registerSc1Stage4MidbossPatterns();
        // The player stays live at (0, 0) unless a test moves it; the row-seeker test sets a
        // player row of 2.
        live().player.flags = kEntityLive;
        live().player.x = 0;
        live().player.y = 0;
    }
    Entity* Enemy(const char* key, int x, int y, int difficulty) {
        // Takes a slot from the enemy pool; each test that reuses the pool clears flags itself
        // afterwards.
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        // Setting prev equal to the current cell means the first turn does not start with a slide.
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->maxHp = 30;
        e->difficulty = difficulty;
        // Movement is looked up by the StrCode of the key, so a misspelt key cannot match a
        // registered pattern.
        e->movementKey = StrCode(key);
        return e;
    }
    // One turn as the turn resolution runs it: the enemy moves, then every
    // projectile; the shots the enemy made this turn are added.
    void Turn(Entity* e, std::vector<Shot>* shots = nullptr, int turn = 0) {
        // Addresses of the projectiles that are live before the enemy acts; any live projectile
        // that is not in this list afterwards was spawned this turn.
        std::vector<const Entity*> before;
        for (Entity& p : live().projectiles)
            if (p.isLive()) before.push_back(&p);
        // Prev is saved before the move so that Draw can ease from the old cell to the new one.
        e->prevX = e->x;
        e->prevY = e->y;
        // The pose the movement returns is stored on the enemy.
        e->pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
        for (Entity& p : live().projectiles) {
            if (!p.isLive()) continue;
            const bool fresh = std::find(before.begin(), before.end(), &p) == before.end();
            // Recorded before its own movement call below, so the Shot keeps the spawn cell rather
            // than the cell after this turn's step.
            if (fresh && shots != nullptr) {
                shots->push_back({p.x, p.y, p.prevX, p.prevY, p.kind, static_cast<int>(p.spriteId), turn,
                                  p.moveWork[0], p.moveWork[1], p.moveWork[3]});
            }
            // Only older projectiles get prev reset. A fresh one keeps the prev its pattern gave
            // it, for example 9 for talismans sliding out of a ball on column 9.
            if (!fresh) {
                p.prevX = p.x;
                p.prevY = p.y;
            }
            // Fresh projectiles also take a step in the turn that spawned them, just as older ones
            // do.
            PatternRegistry::GetInstance().callMovement(&p, p.movementKey);
        }
    }
    std::vector<Shot> Run(Entity* e, int turns) {
        std::vector<Shot> shots;
        // Turns run from 1 to turns inclusive, so Run(e, 4) records turns 1 to 4.
        for (int t = 1; t <= turns; ++t) Turn(e, &shots, t);
        return shots;
    }
    // Returned in pool order, which the tests index as the order the projectiles were laid.
    std::vector<Entity*> Projectiles() {
        std::vector<Entity*> out;
        for (Entity& p : live().projectiles)
            if (p.isLive()) out.push_back(&p);
        return out;
    }
};

// --- balls -------------------------------------------------------------------------

TEST_F(Sc1Stage4EnemiesTest, EasyWallBallLaysThreeTalismansThatStartMovingTogetherThenRetreats) {
    // Easy ball at (9, -2). Its three single talismans come on turns 2, 3 and 4.
    Entity* b = Enemy("mp_ball_s4_01", 9, -2, kDifficultyEasy);
    const auto shots = Run(b, 4);
    ASSERT_EQ(shots.size(), 3u);
    const int expected[3][3] = {{2, 7, -2}, {3, 8, -1}, {4, 7, 0}};  // turn, column, row
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shots[i].turn, expected[i][0]);
        EXPECT_EQ(shots[i].x, expected[i][1]) << "volley " << i + 1;
        EXPECT_EQ(shots[i].y, expected[i][2]);
        EXPECT_EQ(shots[i].group, kTalismanBulletGroup);
        EXPECT_EQ(shots[i].sprite, 0);
        EXPECT_EQ(shots[i].dx, -3);
        // Delays of 3, 2 and 1 on turns 2, 3 and 4 all run out together, so all three start moving
        // on turn 5.
        EXPECT_EQ(shots[i].delay, 3 - i);
        EXPECT_EQ(shots[i].prevX, 9);  // slides out of the ball
    }
    // All three still stand where they were laid, then go three a turn together.
    auto talismans = Projectiles();
    ASSERT_EQ(talismans.size(), 3u);
    for (const Entity* p : talismans) EXPECT_EQ(p->animationKey, StrCode("ap_ofudaBullet_speedy"));
    // Still on its laid column after turn 4, because its delay has not yet run out.
    EXPECT_EQ(talismans[0]->x, 7);
    // Turn 5. With dx -3 the talismans go from 7, 8, 7 to 4, 5, 4, and the ball moves away to (11,
    // 0).
    Turn(b);
    EXPECT_EQ(talismans[0]->x, 4);
    EXPECT_EQ(talismans[1]->x, 5);
    EXPECT_EQ(talismans[2]->x, 4);
    EXPECT_EQ(b->x, 11);
    EXPECT_EQ(b->y, 0);
    Turn(b);
    // The ball keeps going two columns a turn.
    EXPECT_EQ(b->x, 13);
}

TEST_F(Sc1Stage4EnemiesTest, WallVolleysWidenByDifficultyAndTheCarrierAdvancesInstead) {
    // The first two entries are the ball; the last two are the item carrier, which shoots straight
    // bullets instead of talismans.
    struct Case {
        const char* key;
        int difficulty;
        int y;
        std::vector<int> columns;  // of the first volley
        std::vector<int> rows;     // of the three volleys, in order
        uint64_t group;
        int xAfter;  // on turn 5
    };
    const Case cases[] = {
        {"mp_ball_s4_01", kDifficultyNormal, 2, {7, 8}, {2, 1, 0}, kTalismanBulletGroup, 11},
        {"mp_ball_s4_01", kDifficultyHard, 0, {7, 8, 9}, {0, 1, 2}, kTalismanBulletGroup, 11},
        {"mp_itemCarrier09", kDifficultyEasy, -1, {7, 8}, {-1, 0, 1}, kStraightBulletGroup, 8},
        {"mp_itemCarrier09", kDifficultyLunatic, 1, {7, 8, 9}, {1, 0, -1}, kStraightBulletGroup, 8},
    };
    for (const Case& c : cases) {
        Entity* e = Enemy(c.key, 9, c.y, c.difficulty);
        const auto shots = Run(e, 5);
        std::vector<int> columns, rows;
        for (const Shot& s : shots) {
            // Turn 2 holds the first volley. Its columns are sorted because spawn order is not
            // part of the check.
            if (s.turn == 2) columns.push_back(s.x);
            // Repeated rows are collapsed, so a volley that fills several columns of one row
            // counts once. For Normal at y 2 this leaves 2, 1, 0.
            if (rows.empty() || rows.back() != s.y) rows.push_back(s.y);
            EXPECT_EQ(s.group, c.group);
            EXPECT_EQ(s.sprite, 0);
        }
        std::sort(columns.begin(), columns.end());
        EXPECT_EQ(columns, c.columns) << c.key << " difficulty " << c.difficulty;
        EXPECT_EQ(rows, c.rows) << c.key;
        // Three volleys, each as wide as the first.
        EXPECT_EQ(shots.size(), 3 * c.columns.size());
        EXPECT_EQ(e->x, c.xAfter) << c.key;
        // Freeing the enemy and its bullets keeps them from moving, or being recorded, during the
        // next case's turns.
        e->flags = 0;
        for (Entity& p : live().projectiles) p.flags = 0;
    }
}

TEST_F(Sc1Stage4EnemiesTest, OrbitBallCirclesItsSpawnCellFiringEveryFourthTurnUntilSignalled) {
    // The spawn cell (11, 0) is the centre of the orbit.
    Entity* b = Enemy("mp_ball_s4_02", 11, 0, kDifficultyNormal);
    // This phase puts turn 1 on (10, 1). The Easy test below, left at phase 0, lands on (9, 0).
    b->moveWork[2] = 1;
    std::vector<Shot> shots;
    // Eight cells at distance 2 from (11, 0), one per turn. Turn 9 wraps back to the turn 1 cell
    // through (t - 1) % 8.
    const int cells[8][2] = {{10, 1}, {11, 2}, {12, 1}, {13, 0}, {12, -1}, {11, -2}, {10, -1}, {9, 0}};
    for (int t = 1; t <= 9; ++t) {
        Turn(b, &shots, t);
        EXPECT_EQ(b->x, cells[(t - 1) % 8][0]) << "turn " << t;
        EXPECT_EQ(b->y, cells[(t - 1) % 8][1]) << "turn " << t;
    }
    std::vector<int> turns;
    for (const Shot& s : shots) {
        if (s.sprite == 12) turns.push_back(s.turn);
        EXPECT_EQ(s.group, kTalismanBulletGroup);
        EXPECT_EQ(s.prevX, s.x);  // no slide: the shot starts on the ball
        // The sprite 12 shot moves one column a turn; its companion moves two.
        EXPECT_EQ(s.dx, s.sprite == 12 ? -1 : -2);
        EXPECT_EQ(s.delay, 0);
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 5, 9}));
    // Three firing turns with two shots each.
    EXPECT_EQ(shots.size(), 6u) << "an O10 beside every O12 on NORMAL";

    // Writing this into moveWork[1] is how a script tells the ball to leave.
    b->moveWork[1] = kStage4LeaveSignal;
    const int x = b->x, y = b->y;
    Turn(b);
    Turn(b);
    // Over the two turns after the signal, the ball gains six columns and keeps its row.
    EXPECT_EQ(b->x, x + 6);
    EXPECT_EQ(b->y, y);
}

TEST_F(Sc1Stage4EnemiesTest, OrbitBallOnEasyFiresOnlyTheSlowShot) {
    Entity* b = Enemy("mp_ball_s4_02", 11, 0, kDifficultyEasy);
    const auto shots = Run(b, 1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].sprite, 12);
    // Phase 0, turn 1: index 1 of the diamond.
    EXPECT_EQ(b->x, 9);
    EXPECT_EQ(b->y, 0);
}

TEST_F(Sc1Stage4EnemiesTest, ZigZagBallFiresOnOddTurnsStepsOnEvenOnesAndLeavesAfterNine) {
    struct Case {
        int difficulty;
        std::vector<int> offsets;
    };
    // Each step in difficulty adds one column offset to the volley, from one shot on Easy to four
    // on Nightmare.
    const Case cases[] = {{kDifficultyEasy, {-2}},
                          {kDifficultyNormal, {-2, -1}},
                          {kDifficultyHard, {-2, -1, 0}},
                          {kDifficultyNightmare, {-2, -1, 0, 1}}};
    for (const Case& c : cases) {
        Entity* b = Enemy("mp_ball_s4_03", 9, 2, c.difficulty);
        std::vector<Shot> shots;
        std::vector<int> rows;
        for (int t = 1; t <= 11; ++t) {
            Turn(b, &shots, t);
            rows.push_back(b->y);
        }
        // The ball steps up one row on each even turn from 2 to 8. From turn 9 it holds row -2
        // while its column grows to 13.
        EXPECT_EQ(rows, (std::vector<int>{2, 1, 1, 0, 0, -1, -1, -2, -2, -2, -2}));
        EXPECT_EQ(b->x, 13);
        std::vector<int> first;
        for (const Shot& s : shots) {
            // Shots come only on odd turns, which is five volleys for turns 1 to 9.
            EXPECT_EQ(s.turn % 2, 1);
            EXPECT_EQ(s.delay, 1);
            EXPECT_EQ(s.dx, -3);
            // Offsets are taken from the spawn column 9, because turn 1 changes the row, not the
            // column.
            if (s.turn == 1) first.push_back(s.x - 9);
        }
        EXPECT_EQ(first, c.offsets) << "difficulty " << c.difficulty;
        EXPECT_EQ(shots.size(), 5 * c.offsets.size());
        b->flags = 0;
        for (Entity& p : live().projectiles) p.flags = 0;
    }
}

// --- fairies -------------------------------------------------------------------------

TEST_F(Sc1Stage4EnemiesTest, ZigZagFairyBouncesBetweenTheEdgeRowsAndNeverFiresOnNightmare) {
    Entity* normal = Enemy("mp_fairy_s4_01", 13, 0, kDifficultyNormal);
    // Both fairies run side by side, so the check shows that difficulty changes only the firing,
    // not the path.
    Entity* nightmare = Enemy("mp_fairy_s4_01", 13, 0, kDifficultyNightmare);
    std::vector<Shot> normalShots, nightmareShots;
    std::vector<int> rows;
    for (int t = 1; t <= 8; ++t) {
        Turn(normal, &normalShots, t);
        Turn(nightmare, &nightmareShots, t);
        rows.push_back(normal->y);
        EXPECT_EQ(nightmare->x, normal->x);
        EXPECT_EQ(nightmare->y, normal->y);
    }
    // Bounces between rows -2 and 2, one row a turn, starting upward.
    EXPECT_EQ(rows, (std::vector<int>{0, -1, -2, -1, 0, 1, 2, 1}));
    // 13 minus one column a turn for eight turns.
    EXPECT_EQ(normal->x, 5);
    EXPECT_TRUE(nightmareShots.empty());
    // Four odd turns times three shots.
    EXPECT_EQ(normalShots.size(), 12u);  // three on each odd turn
}

TEST_F(Sc1Stage4EnemiesTest, ZigZagFairyVolleysByDifficulty) {
    struct Entry {
        // dx and dy here are offsets from the fairy's cell after its move, not the Shot's move
        // fields.
        int dx, dy, sprite, prevX;
        bool operator==(const Entry&) const = default;
    };
    struct Case {
        int difficulty;
        std::vector<Entry> volley;  // turn 1, fairy now on (12, 0)
    };
    const Case cases[] = {
        {kDifficultyEasy, {{-2, -1, 2, 12}, {-2, 1, 2, 12}}},
        {kDifficultyNormal, {{-2, -1, 2, 12}, {-2, 1, 2, 12}, {0, 0, 6, 12}}},
        {kDifficultyHard, {{-2, -1, 2, 12}, {-2, 0, 2, 12}, {-2, 1, 2, 12}, {0, 0, 6, 12}}},
        {kDifficultyLunatic, {{-2, -1, 2, 12}, {-2, 0, 2, 12}, {-2, 1, 2, 12}, {0, 0, 6, 11}, {1, 0, 6, 12}}},
    };
    for (const Case& c : cases) {
        Entity* f = Enemy("mp_fairy_s4_01", 13, 0, c.difficulty);
        std::vector<Shot> shots;
        Turn(f, &shots, 1);
        std::vector<Entry> got;
        for (const Shot& s : shots) {
            got.push_back({s.x - f->x, s.y - f->y, s.sprite, s.prevX});
            // Move direction follows the sprite: sprite 2 goes left, sprite 6 goes right.
            EXPECT_EQ(s.dx, s.sprite == 2 ? -1 : 1);
            EXPECT_EQ(s.delay, 3);
            EXPECT_EQ(s.group, kStraightBulletGroup);
        }
        EXPECT_EQ(got, c.volley) << "difficulty " << c.difficulty;
        f->flags = 0;
        for (Entity& p : live().projectiles) p.flags = 0;
    }
}

TEST_F(Sc1Stage4EnemiesTest, ZigZagFairyWithTheScriptsDirectionGoesDownFirst) {
    Entity* f = Enemy("mp_fairy_s4_01", 9, 0, kDifficultyNormal);
    // Sets a direction in moveWork[2]; -1 here reverses the opening bounce.
    f->moveWork[2] = -1;
    Turn(f);
    Turn(f);
    // Row 1 after two turns, where the default fairy is on row -1.
    EXPECT_EQ(f->y, 1);
}

TEST_F(Sc1Stage4EnemiesTest, RowSeekerTakesThePlayersRowAndTheKeeperNever) {
    // Set before either fairy moves, so the seeker reaches row 2 on its very first turn.
    live().player.y = 2;
    Entity* seeker = Enemy("mp_fairy_s4_02", 5, -1, kDifficultyNormal);
    Entity* keeper = Enemy("mp_fairy_s4_02_noFollow", 5, -1, kDifficultyNormal);
    std::vector<Shot> seekerShots, keeperShots;
    for (int t = 1; t <= 6; ++t) {
        Turn(seeker, &seekerShots, t);
        Turn(keeper, &keeperShots, t);
        EXPECT_EQ(seeker->y, 2);
        // The noFollow variant keeps its spawn row for all six turns.
        EXPECT_EQ(keeper->y, -1);
    }
    EXPECT_EQ(seeker->x, 9);  // x + 2 on turns 5 and 6
    EXPECT_EQ(keeper->x, 9);
    std::vector<int> keeperRows;
    for (const Shot& s : keeperShots) {
        if (s.turn == 4) keeperRows.push_back(s.y);
        // Every keeper shot starts on column 3, two columns in front of its spawn column 5.
        EXPECT_EQ(s.x, 3);
        EXPECT_EQ(s.dx, -1);
        EXPECT_EQ(s.delay, 3);
    }
    // The turn 4 volley covers the keeper's row -1 plus and minus two.
    EXPECT_EQ(keeperRows, (std::vector<int>{-3, -2, -1, 0, 1}));
    EXPECT_EQ(keeperShots.size(), 10u);
    // Five on turn 4 leave five for the later turns, and following the player does not change the
    // count.
    EXPECT_EQ(seekerShots.size(), 10u);
}

TEST_F(Sc1Stage4EnemiesTest, RowSeekerOnEasyFiresThreeRowsThenOne) {
    Entity* f = Enemy("mp_fairy_s4_02_noFollow", 7, 1, kDifficultyEasy);
    const auto shots = Run(f, 5);
    std::vector<std::pair<int, int>> got;
    for (const Shot& s : shots) got.push_back({s.turn, s.y});
    // On Easy, turn 4 covers row 1 plus and minus one, and turn 5 only the fairy's own row.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{4, 0}, {4, 1}, {4, 2}, {5, 1}}));
}

TEST_F(Sc1Stage4EnemiesTest, VeryFastFairySweepsTheRowsAndSwingsWider) {
    Entity* f = Enemy("mp_fairy_s4_03", 6, 0, kDifficultyNormal);
    // Overrides the default first direction, which the Easy test below shows to be downward.
    f->moveWork[0] = kFirstSweepUp;
    std::vector<Shot> shots;
    std::vector<int> columns;
    for (int t = 1; t <= 9; ++t) {
        Turn(f, &shots, t);
        columns.push_back(f->x);
    }
    // Swings +1, -2, +3, -4 around the spawn column on turns 3, 5, 7, 9.
    EXPECT_EQ(columns, (std::vector<int>{6, 6, 7, 7, 5, 5, 8, 8, 4}));
    // Checks that each sweep shot starts where it stands, with no slide, and waits one turn.
    auto rowsOf = [&](int turn) {
        std::vector<int> rows;
        for (const Shot& s : shots) {
            if (s.turn != turn) continue;
            rows.push_back(s.y);
            EXPECT_EQ(s.prevX, s.x);
            EXPECT_EQ(s.prevY, s.y);
            EXPECT_EQ(s.delay, 1);
        }
        return rows;
    };
    EXPECT_EQ(rowsOf(2), (std::vector<int>{0, -1, -2}));
    EXPECT_EQ(rowsOf(4), (std::vector<int>{-2, -1, 0}));
    // After two up-then-down sweeps the rows mirror, starting from 2 instead of 0.
    EXPECT_EQ(rowsOf(6), (std::vector<int>{2, 1, 0}));  // the pattern flips after two sweeps
    EXPECT_EQ(rowsOf(8), (std::vector<int>{0, 1, 2}));
    for (const Shot& s : shots) {
        // Turns 2 and 6 fire sprite 17 to the right; turns 4 and 8 fire sprite 4 to the left.
        const bool right = s.turn % 4 == 2;
        EXPECT_EQ(s.sprite, right ? 17 : 4);
        EXPECT_EQ(s.dx, right ? 1 : -1);
    }
    EXPECT_EQ(f->y, 2);
}

TEST_F(Sc1Stage4EnemiesTest, VeryFastFairyOnEasySparesTheMiddleRowInItsSecondPattern) {
    Entity* f = Enemy("mp_fairy_s4_03", 6, 0, kDifficultyEasy);  // first sweep down
    std::vector<Shot> shots;
    for (int t = 1; t <= 6; ++t) Turn(f, &shots, t);
    std::vector<int> rows;
    for (const Shot& s : shots)
        if (s.turn == 6) rows.push_back(s.y);
    // Where the first pattern would cover three rows, this Easy sweep leaves out row 0.
    EXPECT_EQ(rows, (std::vector<int>{1, 2})) << "sweeping down from -2 in the second pattern";
}

TEST_F(Sc1Stage4EnemiesTest, SignalledVeryFastFairyJumpsOffTheFieldOnItsNextSwing) {
    Entity* f = Enemy("mp_fairy_s4_03", 6, 0, kDifficultyNormal);
    Turn(f);
    Turn(f);
    // Signalled after turn 2, so turn 3 is the next swing.
    f->moveWork[1] = kStage4LeaveSignal;
    Turn(f);
    // The +1 swing of turn 3 plus a 99-column jump that takes it off the field.
    EXPECT_EQ(f->x, 6 + 1 + 99);
}

TEST_F(Sc1Stage4EnemiesTest, ShotDownEnemiesDropOnceAndThenStandStill) {
    struct Case {
        const char* key;
        bool carrier;
    };
    const Case cases[] = {{"mp_ball_s4_02", false}, {"mp_fairy_s4_03", false}, {"mp_itemCarrier09", true}};
    for (const Case& c : cases) {
        // Items from the previous case are cleared so each case counts only its own drops.
        for (Entity& i : live().items) i.flags = 0;
        Entity* e = Enemy(c.key, 8, 0, kDifficultyNormal);
        Turn(e);
        // Both flags are set before the turn that should make the drop.
        e->flags |= kEntityDying | kEntityKilled;
        const int x = e->x, y = e->y;
        Turn(e);
        int items = 0;
        for (const Entity& i : live().items) items += i.isLive() ? 1 : 0;
        // The carrier drops two items and the others drop one.
        EXPECT_EQ(items, c.carrier ? 2 : 1) << c.key;
        // The cast makes the complement 64 bits wide before it is masked out, so only the killed
        // flag is cleared.
        e->flags &= ~static_cast<uint64_t>(kEntityKilled);
        Turn(e);
        Turn(e);
        // Two more turns while dying bring neither another drop nor a move.
        EXPECT_EQ(e->x, x) << c.key;
        EXPECT_EQ(e->y, y) << c.key;
        e->flags = 0;
    }
}

// --- drawing -------------------------------------------------------------------------

TEST_F(Sc1Stage4EnemiesTest, BallHopsWithFiveSatellitesAndNeitherWhileDying) {
    Entity* b = Enemy("mp_ball_s4_01", 8, 0, kDifficultyNormal);
    b->animationKey = StrCode("ap_onmyoBall");
    b->kind = kYinYangBallLookA;
    // The ball eases from column 9 to column 8 during the frames after a turn.
    b->prevX = 9;
    struct Case {
        int frame;
        double x, y;  // of the body
    };
    // Eased over 7.5 frames; up 24 by frame 3.75, down again by 7.5.
    const double e2 = (2.0 - 2.0 / 7.5) * (2.0 / 7.5);
    // The hop is 24 units at its peak, with the same (2 - t)t ease taken over 3.75 frames.
    const double h2 = -24.0 * (2.0 - 2.0 / 3.75) * (2.0 / 3.75);
    // These formulas treat one column as 64 units. Frame 8 is past the 7.5-frame ease, so the ball
    // sits on its new cell.
    const Case cases[] = {
        {0, CellX(9), CellY(0)},
        {2, CellX(9) - 64.0 * e2, CellY(0) + h2},
        {5, CellX(8) + 64.0 * (1.0 - (2.0 - 5.0 / 7.5) * (5.0 / 7.5)), CellY(0) + 24.0 * (std::pow(1.25 / 3.75, 2) - 1.0)},
        {8, CellX(8), CellY(0)},
    };
    for (const Case& c : cases) {
        ClearJobs(field_);
        game().framesSinceTurn = c.frame;
        Draw(b);
        const auto jobs = CaptureJobs(field_, kYinYangBallLookA);
        // One body job with id 0 and five satellite jobs with id 1.
        ASSERT_EQ(jobs.size(), 6u) << "frame " << c.frame;
        const CapturedJob* body = nullptr;
        int satellites = 0;
        for (const CapturedJob& j : jobs) {
            if (j.id == 0) body = &j;
            if (j.id != 1) continue;
            ++satellites;
            EXPECT_EQ(j.priority, 10);
            EXPECT_EQ(j.blendMode, 1);
            EXPECT_EQ(j.blendParam, 255);
        }
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(satellites, 5);
        EXPECT_EQ(body->priority, 11);
        EXPECT_EQ(body->blendMode, 17);
        EXPECT_NEAR(body->x, c.x, 1e-9) << "frame " << c.frame;
        EXPECT_NEAR(body->y, c.y, 1e-9) << "frame " << c.frame;
        for (const CapturedJob& j : jobs) {
            if (j.id != 1) continue;
            // Satellites sit 13 units from the body. Each one's angle equals its direction from
            // the body, wrapped into -pi to pi by remainder.
            EXPECT_NEAR(std::hypot(j.x - body->x, j.y - body->y), 13.0, 1e-9);
            EXPECT_NEAR(std::atan2(j.y - body->y, j.x - body->x), std::remainder(j.angle, 2 * M_PI), 1e-9);
        }
    }

    ClearJobs(field_);
    // While dying, only a single job with id 2 is drawn, with no body and no satellites.
    b->flags |= kEntityDying;
    game().framesSinceTurn = 3;
    Draw(b);
    const auto dying = CaptureJobs(field_, kYinYangBallLookA);
    ASSERT_EQ(dying.size(), 1u);
    EXPECT_EQ(dying[0].id, 2u);
}

TEST_F(Sc1Stage4EnemiesTest, VeryFastFairyDrawsThirtyTwoFaintAfterimagesBehindItsBody) {
    Entity* f = Enemy("mp_fairy_s4_03", 8, 0, kDifficultyNormal);
    f->animationKey = StrCode("ap_VERY_SPEEDY_zakofairy");
    f->kind = kFastFairyLook;
    // A two-column move from 10 to 8.
    f->prevX = 10;
    game().framesSinceTurn = 2;
    Draw(f);
    const auto jobs = CaptureJobs(field_, kFastFairyLook);
    ASSERT_EQ(jobs.size(), 33u);
    int faint = 0;
    const CapturedJob* body = nullptr;
    for (const CapturedJob& j : jobs) {
        if (j.blendMode == 2) {
            ++faint;
            EXPECT_EQ(j.blendParam, 48);
            EXPECT_GE(j.x, CellX(8) - 1e-9);
        } else {
            body = &j;
        }
        EXPECT_EQ(j.priority, 11);
    }
    EXPECT_EQ(faint, 32);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->blendMode, 17);
    EXPECT_EQ(body->blendParam, 255);
    // Frame 2 of a 5-frame ease gives t = 0.4. 128 is two 64-unit columns, so the body is 0.96 of
    // the way to column 8.
    EXPECT_NEAR(body->x, CellX(10) - 128.0 * (2.0 - 0.4) * 0.4, 1e-9);
    // A small 4-unit vertical dip, eased over 3 frames.
    EXPECT_NEAR(body->y, CellY(0) - 4.0 * (2.0 - 2.0 / 3.0) * (2.0 / 3.0), 1e-9);
    // The oldest image lags 4.8 frames behind: still on the turn-start cell.
    const auto oldest = std::max_element(jobs.begin(), jobs.end(),
                                         [](const CapturedJob& a, const CapturedJob& b) { return a.x < b.x; });
    // Frame 2 minus a 4.8-frame lag is below zero, so the oldest image is held at the start of the
    // move.
    EXPECT_NEAR(oldest->x, CellX(10), 1e-9);
}

TEST_F(Sc1Stage4EnemiesTest, TalismanPointsBackAlongItsMoveWithAFadingTrail) {
    Entity* p = createProjectile();
    p->flags = kEntityLive;
    p->x = 5;
    p->y = 0;
    // A three-column move leftward along row 0.
    p->prevX = 8;
    p->prevY = 0;
    p->kind = kTalismanBulletGroup;
    p->spriteId = 12;
    p->animationKey = StrCode("ap_ofudaBullet_speedy");
    game().framesSinceTurn = 1;
    Draw(p);
    const auto jobs = CaptureJobs(field_, kTalismanBulletGroup);
    ASSERT_EQ(jobs.size(), 13u);
    // The main image is the last job captured.
    const CapturedJob& main = jobs.back();  // priority 12, above the trail
    EXPECT_EQ(main.priority, 12);
    EXPECT_EQ(main.id, 12u);
    EXPECT_DOUBLE_EQ(main.scaleX, 1.33);
    EXPECT_EQ(main.blendMode, 17);
    EXPECT_EQ(main.blendParam, 255);
    EXPECT_NEAR(main.angle, 2 * M_PI, 1e-9) << "moving left: atan2 gives 180 degrees, plus 180";
    std::vector<int> params;
    for (size_t i = 0; i + 1 < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i].priority, 11);
        EXPECT_EQ(jobs[i].blendMode, 13);
        EXPECT_EQ(jobs[i].angle, main.angle);
        params.push_back(jobs[i].blendParam);
    }
    std::vector<int> expected;
    // Alpha falls by 95 over 12 steps with integer division. The oldest, i = 11, gets 255 - 87 =
    // 168.
    for (int i = 0; i < 12; ++i) expected.push_back(255 - 95 * i / 12);
    EXPECT_EQ(params, expected);
    // Scale shrinks from 1.33 toward 1.0, reaching 1.0275 at i = 11.
    EXPECT_NEAR(jobs[11].scaleX, 1.33 - 0.33 * 11 / 12, 1e-9);
    // The oldest trail image lags 2.75 frames: still nearer the turn-start cell.
    EXPECT_GT(jobs[11].x, main.x);

    // Standing still it keeps the angle it had.
    ClearJobs(field_);
    // A one-row move from -1 to 0: atan2 gives 90 degrees, and adding 180 makes 270.
    p->prevY = -1;
    p->prevX = 5;
    Draw(p);
    EXPECT_NEAR(CaptureJobs(field_, kTalismanBulletGroup).back().angle, 3 * M_PI / 2, 1e-9);
    ClearJobs(field_);
    // Draw with prev equal to x and y, a move of length zero.
    p->prevY = 0;
    Draw(p);
    EXPECT_NEAR(CaptureJobs(field_, kTalismanBulletGroup).back().angle, 3 * M_PI / 2, 1e-9);
}

TEST_F(Sc1Stage4EnemiesTest, TelegraphLineBlinksAndFadesOnlyForAPosedTalisman) {
    Entity* p = createProjectile();
    p->flags = kEntityLive;
    p->x = p->prevX = 3;
    p->y = p->prevY = 1;
    p->kind = kTalismanBulletGroup;
    p->animationKey = StrCode("ap_ofudaBullet_telegraph_direction");
    struct Case {
        int pose, frame;
        int alpha;  // -1: no line
    };
    // Pose 0 draws no line. Frame 3 of pose 225 falls in a blink gap. At frame 20 the alpha is
    // 8/18 of the way down, 140 - 62 = 78, and it reaches 0 by frame 31.
    const Case cases[] = {{0, 1, -1}, {225, 3, -1}, {225, 1, 140}, {225, 20, 140 - 140 * 8 / 18},
                          {225, 31, 0}};
    for (const Case& c : cases) {
        ClearJobs(field_);
        p->pose = c.pose;
        game().framesSinceTurn = c.frame;
        Draw(p);
        // The talisman's own 13 jobs are drawn whether or not the line is shown.
        EXPECT_EQ(CaptureJobs(field_, kTalismanBulletGroup).size(), 13u);
        const auto dots = CaptureJobs(field_, kDotFamily);
        if (c.alpha < 0) {
            EXPECT_TRUE(dots.empty()) << "pose " << c.pose << " frame " << c.frame;
            continue;
        }
        ASSERT_EQ(dots.size(), 3u);
        const int colours[3] = {0xFFFFFF, 0x000000, 0x22CC00};
        const double widths[3] = {4.0, 3.0, 2.0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dots[i].priority, 15);
            EXPECT_EQ(dots[i].color, colours[i]);
            // Length 200 with origin 0, so each line starts on the talisman's cell and points
            // along the pose.
            EXPECT_DOUBLE_EQ(dots[i].scaleX, 200.0);
            EXPECT_DOUBLE_EQ(dots[i].scaleY, widths[i]);
            EXPECT_DOUBLE_EQ(dots[i].originX, 0.0);
            EXPECT_DOUBLE_EQ(dots[i].x, CellX(3));
            EXPECT_DOUBLE_EQ(dots[i].y, CellY(1));
            // The pose is read as degrees and drawn in radians.
            EXPECT_NEAR(dots[i].angle, 225.0 * M_PI / 180.0, 1e-9);
            // A tolerance of 1 absorbs rounding in the fade.
            EXPECT_NEAR(dots[i].blendParam, c.alpha, 1) << "frame " << c.frame;
        }
    }
}

TEST_F(Sc1Stage4EnemiesTest, TrailImageFadesBetweenItsTenthAndTwentySixthFrame) {
    Entity* p = createProjectile();
    p->flags = kEntityLive;
    p->x = p->prevX = 2;
    p->y = p->prevY = 0;
    p->kind = kTalismanBulletGroup;
    p->animationKey = StrCode("ap_trail");
    std::vector<int> alphas;
    // framesSinceTurn is never set in this loop. Each Draw call moves the image one frame further
    // through its fade.
    for (int n = 1; n <= 27; ++n) {
        ClearJobs(field_);
        Draw(p);
        const auto jobs = CaptureJobs(field_, kTalismanBulletGroup);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].blendMode, 13);
        // With prev equal to the current cell the segment has zero length, and its angle comes out
        // at 180 degrees.
        EXPECT_NEAR(jobs[0].angle, M_PI, 1e-9) << "a standing segment lies at 180 degrees";
        alphas.push_back(jobs[0].blendParam);
    }
    EXPECT_EQ(alphas[9], 255);   // frame 10
    // Halfway through the fade from frame 10 to frame 26.
    EXPECT_EQ(alphas[17], 127);  // frame 18, halfway
    EXPECT_EQ(alphas[25], 0);    // frame 26
    // It stays at 0 after the fade ends.
    EXPECT_EQ(alphas[26], 0);
}

}  // namespace
