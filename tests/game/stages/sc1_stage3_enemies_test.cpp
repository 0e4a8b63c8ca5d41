// Scenario 1 stage 3's enemies turn by turn (stars, shots, the formation,
// the ghost's course, the dance, the carriers) and the drawings of the magic
// rabbits, the ghost, the stars and the ghost's bullets read back as jobs.
#include "game/stages/scenario1/sc1_stage3_enemies.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

using CellPair = std::pair<int, int>;

// One live projectile as Collect found it: its cell, its kind as group, its sprite id, the test
// turn it was collected on, its movement key and its first five movement words.
struct Shot {
    int x, y;
    uint64_t group;
    int sprite;
    int turn;
    StringCode movement;
    int w[5];  // the projectile's movement words
};

// Registers the stage 1, 2 and 3 enemy patterns, puts a live player on (0, 0) and sets the field
// two rows up and two down, so rows -2 to 2 are on the field.
class Sc1Stage3EnemiesTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Stage1EnemyPatterns();
        registerSc1Stage2EnemyPatterns();
        registerSc1Stage3EnemyPatterns();
        live().player.flags = kEntityLive;
        live().player.x = 0;
        live().player.y = 0;
        game().fieldExtentUp = game().fieldExtentDown = 2;
    }
    // A bare enemy: prev equals current so it starts unmoved, with 10 hp, and it has no kind or
    // animation key unless a test sets them.
    Entity* Enemy(const char* key, int x, int y, int difficulty) {
        Entity* e = createEnemy();
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->maxHp = 10;
        e->difficulty = difficulty;
        e->movementKey = StrCode(key);
        return e;
    }
    // One turn of the enemy's pattern: its pose; the shots it made are
    // added (every projectile alive before the turn is cleared first).
    int Turn(Entity* e, std::vector<Shot>* shots = nullptr, int turn = 0) {
        // Clearing first means a shot collected after turn t was made on turn t; earlier shots
        // never pile up, and projectiles' own movement is never run here.
        for (Entity& p : live().projectiles) p.flags = 0;
        // prevX and prevY keep the cell the turn started from, which the drawing and dodge checks
        // read to tell a move from a stand.
        e->prevX = e->x;
        e->prevY = e->y;
        const int pose = PatternRegistry::GetInstance().callMovement(e, e->movementKey);
        // Stored so that a later Draw of this entity sees the pose of its last turn.
        e->pose = pose;
        if (shots != nullptr) Collect(shots, turn);
        return pose;
    }
    void Collect(std::vector<Shot>* shots, int turn) {
        for (Entity& p : live().projectiles) {
            // The pool holds entries that are not live; those are skipped.
            if (!p.isLive()) continue;
            shots->push_back({p.x, p.y, p.kind, static_cast<int>(p.spriteId), turn, p.movementKey,
                              {p.moveWork[0], p.moveWork[1], p.moveWork[2], p.moveWork[3], p.moveWork[4]}});
        }
    }
    std::vector<Shot> Run(Entity* e, int turns) {
        std::vector<Shot> shots;
        for (int t = 1; t <= turns; ++t) Turn(e, &shots, t);
        return shots;
    }
    static std::vector<Shot> OnTurn(const std::vector<Shot>& shots, int turn) {
        std::vector<Shot> out;
        for (const Shot& s : shots)
            if (s.turn == turn) out.push_back(s);
        return out;
    }
    // A set, so the order in which shots were made and duplicate cells do not affect the
    // comparisons.
    static std::set<CellPair> Cells(const std::vector<Shot>& shots) {
        std::set<CellPair> out;
        for (const Shot& s : shots) out.insert({s.x, s.y});
        return out;
    }
};

// --- edge cases -----------------------------------------------------------------

// EASY: seven stars on row -3, columns 7 down to 1, falling four turns after they appear.
TEST_F(Sc1Stage3EnemiesTest, EasyMagicRabbitDropsSevenStarsOnRowMinusThreeThatFallFourTurnsLater) {
    // The star's column is 8 minus half the turn: turn 2 gives 7 and turn 14 gives 1, all on row
    // -3, above the field's two rows.
    Entity* r = Enemy("mp_magirabbit_s3_01", 9, 0, kDifficultyEasy);
    const auto shots = Run(r, 30);
    std::vector<int> columns, turns;
    for (const Shot& s : shots) {
        EXPECT_EQ(s.group, kStarBulletGroup);
        EXPECT_EQ(s.sprite, 2);
        EXPECT_EQ(s.y, -3);
        columns.push_back(s.x);
        turns.push_back(s.turn);
    }
    EXPECT_EQ(columns, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(turns, (std::vector<int>{2, 4, 6, 8, 10, 12, 14}));
    // A second rabbit on an emptied field: after its two turns the only live projectile is the
    // star of turn 2.
    r->flags = 0;
    Entity* r2 = Enemy("mp_magirabbit_s3_01", 9, 0, kDifficultyEasy);
    Turn(r2);
    Turn(r2);
    Entity* star = nullptr;
    for (Entity& p : live().projectiles)
        if (p.isLive()) star = &p;
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(std::make_pair(star->prevX, star->prevY), std::make_pair(7, -3));  // no slide-in
    EXPECT_EQ(star->animationKey, StrCode("ap_starBullet_spawn"));
    EXPECT_EQ(star->attackLevel, 1);
    PatternRegistry& reg = PatternRegistry::GetInstance();
    // The star waits out four moves on its cell, then falls one column left and one row down per
    // move.
    for (int i = 0; i < 4; ++i) reg.callMovement(star, star->movementKey);
    EXPECT_EQ(std::make_pair(star->x, star->y), std::make_pair(7, -3));
    reg.callMovement(star, star->movementKey);
    EXPECT_EQ(std::make_pair(star->x, star->y), std::make_pair(6, -2));
    reg.callMovement(star, star->movementKey);
    EXPECT_EQ(std::make_pair(star->x, star->y), std::make_pair(5, -1));
    r2->flags = 0;
}

// LUNATIC: past turn 14 a plus of five stars on every even turn.
TEST_F(Sc1Stage3EnemiesTest, LunaticMagicRabbitCallsAPlusOfFiveStarsOnEveryEvenTurnPastFourteen) {
    // Odd turns bring nothing; each even turn t makes a plus centred on column 7 - t/2, row -4. On
    // turn 16 the centre is (-1, -4), with arms at columns -2 and 0 and rows -3 and -5.
    Entity* r = Enemy("mp_magirabbit_s3_01", 9, 0, kDifficultyLunatic);
    const auto shots = Run(r, 30);
    for (int t = 15; t <= 30; ++t) {
        const auto on = OnTurn(shots, t);
        if (t % 2 == 1) {
            EXPECT_TRUE(on.empty()) << "turn " << t;
            continue;
        }
        const int h = -t / 2;
        EXPECT_EQ(Cells(on), (std::set<CellPair>{{h + 6, -4}, {h + 7, -4}, {h + 8, -4}, {h + 7, -3},
                                                 {h + 7, -5}}))
            << "turn " << t;
    }
    r->flags = 0;
}

// A ghost that reaches the player's cell keeps pose 1 and moves two columns a turn.
TEST_F(Sc1Stage3EnemiesTest, AGhostOnThePlayersCellKeepsPoseOneAndMovesTwoColumnsATurn) {
    // From column -5 the ghost moves one column on each odd turn, reaching the player's cell (-2,
    // -2) on turn 5, where its pose becomes 1. After the player leaves it keeps pose 1 and stays
    // on row -2.
    live().player.x = -2;
    live().player.y = -2;
    Entity* g = Enemy("mp_ghost_s3_01", -5, -2, kDifficultyNormal);
    std::vector<int> poses;
    for (int t = 1; t <= 5; ++t) poses.push_back(Turn(g));
    EXPECT_EQ(poses, (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(g->x, -2);
    live().player.x = 0;
    live().player.y = 0;
    for (int t = 6; t <= 8; ++t) {
        const int before = g->x;
        EXPECT_EQ(Turn(g), 1) << "turn " << t;
        EXPECT_EQ(g->x, before + 2) << "turn " << t;
        EXPECT_EQ(g->y, -2);
    }
    g->flags = 0;
}

// A kind-01 dancer from (14, 0) on beat 1: row -1, then row -2 in column 13;
// its kind-02 twin mirrored.
TEST_F(Sc1Stage3EnemiesTest, DancersStepToRowOneThenRowTwoInColumnThirteenMirroredByKind) {
    // A turn moves by danceMoveAt of the current beat word and then raises the word by one. Beat 1
    // sends the dancer to row 1, mirrored to -1 by kDanceUp, with no step; the next beat steps one
    // column left onto the outer row, and the word ends at 3.
    for (const auto& [key, sign] : {std::pair{"mp_dance_rabbit_s3_01", -1},
                                    std::pair{"mp_dance_rabbit_s3_02", 1}}) {
        Entity* d = Enemy(key, 14, 0, kDifficultyNormal);
        d->moveWork[kDanceWordMirror] = sign < 0 ? kDanceUp : kDanceDown;
        d->moveWork[kDanceWordBeat] = 1;
        EXPECT_EQ(Turn(d), 1);
        EXPECT_EQ(std::make_pair(d->x, d->y), std::make_pair(14, sign)) << key;
        Turn(d);
        EXPECT_EQ(std::make_pair(d->x, d->y), std::make_pair(13, 2 * sign)) << key;
        EXPECT_EQ(d->moveWork[kDanceWordBeat], 3);
        d->flags = 0;
    }
}

// Past beat 64 a dancer walks one column a turn on row 2 or -2.
TEST_F(Sc1Stage3EnemiesTest, PastBeatSixtyFourADancerWalksAColumnATurnOnTheOuterRow) {
    // Beat 64 is a rest; each beat past it is row 2 with a one-column step, so after three turns
    // the dancer stands on column 7.
    for (const int mirror : {kDanceUp, kDanceDown}) {
        Entity* d = Enemy("mp_dance_rabbit_s3_03", 10, 0, kDifficultyNormal);
        d->moveWork[kDanceWordMirror] = mirror;
        d->moveWork[kDanceWordBeat] = 64;
        Turn(d);  // beat 64 itself: 0 / 0
        EXPECT_EQ(std::make_pair(d->x, d->y), std::make_pair(10, 0));
        for (int i = 1; i <= 3; ++i) {
            Turn(d);
            EXPECT_EQ(std::make_pair(d->x, d->y), std::make_pair(10 - i, mirror == kDanceUp ? -2 : 2));
        }
        d->flags = 0;
    }
}

// Carrier 06 stays 60 turns, 04 and 05 stay 40.
TEST_F(Sc1Stage3EnemiesTest, CarrierSixStaysSixtyTurnsFourAndFiveStayForty) {
    // Each carrier holds its column for its stay, then moves to higher columns, one more each
    // turn: 1, 2 and 3 past where its last stay turn left it. Carrier 06 is checked again at turn
    // 40, where it is still swaying by 0, +1 and -1.
    live().player.y = 2;  // never level with the carrier: no dodging
    for (const auto& [key, stays] : {std::pair{"mp_itemCarrier04", 40}, std::pair{"mp_itemCarrier05", 40},
                                     std::pair{"mp_itemCarrier06", 60}}) {
        Entity* c = Enemy(key, 9, 0, kDifficultyEasy);
        for (int t = 1; t <= stays; ++t) Turn(c);
        const int at = c->x;
        std::vector<int> after;
        for (int t = 1; t <= 3; ++t) {
            Turn(c);
            after.push_back(c->x - at);
        }
        EXPECT_EQ(after, (std::vector<int>{1, 2, 3})) << key;
        c->flags = 0;
    }
    Entity* c = Enemy("mp_itemCarrier06", 9, 0, kDifficultyEasy);
    for (int t = 1; t <= 40; ++t) Turn(c);
    const int at = c->x;
    std::vector<int> after;
    for (int t = 1; t <= 3; ++t) {
        Turn(c);
        after.push_back(c->x - at);
    }
    EXPECT_EQ(after, (std::vector<int>{0, 1, -1}));  // still swaying on turns 41 to 43
    c->flags = 0;
}

// A carrier on row 0 level with the player on a dodge turn, enemies at rows
// -1, -1, +1: two rows up (and the other crowds as the table says).
TEST_F(Sc1Stage3EnemiesTest, ACarrierLevelWithThePlayerOnADodgeTurnMovesTwoRowsAwayFromTheCrowd) {
    // Each case puts fairies on column 12 at the listed rows: two at -1 and one at 1 send the
    // carrier to row -2, the mirror to row 2, and rows -2 and 1 also to -2; in each case it ends
    // on column 10. The movement is called once directly, without Turn's projectile clearing or
    // prev reset.
    struct Dodge {
        std::vector<int> rows;
        int expected;
    };
    const Dodge dodges[] = {{{-1, -1, 1}, -2}, {{1, 1, -1}, 2}, {{-2, 1}, -2}};
    for (const Dodge& d : dodges) {
        std::vector<Entity*> others;
        for (int row : d.rows) {
            Entity* o = Enemy("mp_fairy_s3_01", 12, row, kDifficultyNormal);
            o->prevY = row;
            others.push_back(o);
        }
        Entity* c = Enemy("mp_itemCarrier04", 9, 0, kDifficultyNormal);
        c->moveWork[0] = 1;
        c->moveWork[1] = 7;  // this turn counts 8
        PatternRegistry::GetInstance().callMovement(c, c->movementKey);
        EXPECT_EQ(c->y, d.expected);
        EXPECT_EQ(c->x, 10);
        c->flags = 0;
        for (Entity* o : others) o->flags = 0;
    }
}

// Five formation fairies close into a wall in column 8 and fire their lines
// on count 15.
TEST_F(Sc1Stage3EnemiesTest, FiveFormationFairiesCloseIntoAWallAndFireTheirLinesOnCountFifteen) {
    // Both formation modes are run. The late mode adds a fairy on each of turns 1 to 5, the early
    // one on 1 to 4 and 8; a fairy added on turn t starts at column t + 5 (10 for turn 8), row -2
    // on odd turns and -1 otherwise, with its count word set to t. From turn 12 the five stand as
    // a wall on rows -2 to 2, in column 8 except 7 on turn 13 and 11 on turn 15.
    for (const int mode : {kFormationLate, kFormationEarly}) {
        std::vector<Entity*> fairies;
        std::vector<Shot> shots;
        // Projectiles are cleared once here and never again, so the turn 14 check proves nothing
        // fired before turn 15 and every collected shot is from that turn.
        for (Entity& p : live().projectiles) p.flags = 0;
        for (int turn = 1; turn <= 15; ++turn) {
            const bool spawns = mode == kFormationLate ? turn <= 5 : (turn <= 4 || turn == 8);
            if (spawns) {
                const bool odd = turn % 2 == 1;
                const int x = turn == 8 ? 10 : turn + 5;
                Entity* f = Enemy("mp_fairy_s3_03", x, turn == 8 || !odd ? -1 : -2, kDifficultyNormal);
                f->moveWork[kFormationWordMode] = mode;
                f->moveWork[kFormationWordCount] = turn;
                fairies.push_back(f);
            }
            for (Entity* f : fairies) PatternRegistry::GetInstance().callMovement(f, f->movementKey);
            std::set<CellPair> cells;
            for (Entity* f : fairies) cells.insert({f->x, f->y});
            const int column = turn == 13 ? 7 : (turn == 15 ? 11 : 8);
            if (turn >= 12) {
                EXPECT_EQ(cells, (std::set<CellPair>{{column, -2}, {column, -1}, {column, 0}, {column, 1},
                                                     {column, 2}}))
                    << "mode " << mode << " count " << turn;
            }
            if (turn == 14) {
                for (Entity& p : live().projectiles) EXPECT_FALSE(p.isLive());
            }
        }
        Collect(&shots, 15);
        // Five fairies fire three shots each, one per column, all with the same straight movement
        // words.
        ASSERT_EQ(shots.size(), 15u) << "mode " << mode;  // NORMAL: columns 11, 10, 9
        for (const Shot& s : shots) {
            const int sprite = s.x == 11 ? 4 : (s.x == 10 ? 2 : 0);
            EXPECT_EQ(s.sprite, sprite);
            EXPECT_GE(s.x, 9);
            EXPECT_EQ(s.group, kStraightBulletGroup);
            EXPECT_EQ(s.movement, StrCode("mp_xy_movement"));
            EXPECT_EQ((std::vector<int>(s.w, s.w + 5)), (std::vector<int>{-2, 0, 1, 0, 999}));
        }
        for (Entity* f : fairies) f->flags = 0;
    }
}

// --- magic rabbits ---------------------------------------------------------------

TEST_F(Sc1Stage3EnemiesTest, MagicRabbitsShakeOnTheirCallingTurnsAndLeaveFromTurnTwentyFive) {
    // Both rabbit kinds stay on column 9 for 24 turns, showing pose 1 only on even turns up to 14,
    // their star turns. From turn 25 they alternate poses 1 and 0 and move two columns on turns 26
    // and 28: 9, 11, 11, 13.
    for (const char* key : {"mp_magirabbit_s3_01", "mp_magirabbit_s3_02"}) {
        Entity* r = Enemy(key, 9, 0, kDifficultyNormal);
        std::vector<int> poses, xs;
        for (int t = 1; t <= 28; ++t) {
            poses.push_back(Turn(r));
            xs.push_back(r->x);
        }
        for (int t = 1; t <= 24; ++t) {
            EXPECT_EQ(poses[t - 1], (t % 2 == 0 && t <= 14) ? 1 : 0) << key << " turn " << t;
            EXPECT_EQ(xs[t - 1], 9);
        }
        EXPECT_EQ((std::vector<int>(poses.begin() + 24, poses.end())), (std::vector<int>{1, 0, 1, 0}));
        EXPECT_EQ((std::vector<int>(xs.begin() + 24, xs.end())), (std::vector<int>{9, 11, 11, 13}));
        r->flags = 0;
    }
    // Rabbit 02 on Nightmare makes no projectile in 30 turns.
    Entity* quiet = Enemy("mp_magirabbit_s3_02", 9, 0, kDifficultyNightmare);
    EXPECT_TRUE(Run(quiet, 30).empty());
}

// Hard makes a pair of stars on each even turn up to 14, fourteen in all; the pair shifts one
// column left each time, from (6, -4) and (7, -3) on turn 2 to (0, -4) and (1, -3) on turn 14.
TEST_F(Sc1Stage3EnemiesTest, NormalAndHardCallTwoStarsUpToTurnFourteen) {
    Entity* r = Enemy("mp_magirabbit_s3_01", 9, 0, kDifficultyHard);
    const auto shots = Run(r, 30);
    ASSERT_EQ(shots.size(), 14u);
    EXPECT_EQ(Cells(OnTurn(shots, 2)), (std::set<CellPair>{{6, -4}, {7, -3}}));
    EXPECT_EQ(Cells(OnTurn(shots, 14)), (std::set<CellPair>{{0, -4}, {1, -3}}));
    for (const Shot& s : shots) {
        EXPECT_EQ(s.movement, StrCode("mp_xy_movement_auto_disappear"));
        EXPECT_EQ((std::vector<int>(s.w, s.w + 5)), (std::vector<int>{-1, 1, 1, 4, 999}));
    }
}

// --- fairies ---------------------------------------------------------------------

TEST_F(Sc1Stage3EnemiesTest, TwoSpeedFairyFiresByDifficultyAndLeavesFromTurnTwentyOne) {
    // Each case lists (turn, sprite) in the order the shots are collected; sprite 14 moves one
    // column per move and sprite 16 two, both along the fairy's row. Easy's first volley has only
    // sprite 16. The fairy leaves on turns 21 and 22, two columns a turn, from 9 to 13.
    struct Case {
        int difficulty;
        std::vector<std::pair<int, int>> shots;  // (turn, sprite)
    };
    const Case cases[] = {
        {kDifficultyEasy, {{5, 16}, {13, 14}, {13, 16}}},
        {kDifficultyNormal, {{5, 14}, {5, 16}, {13, 14}, {13, 16}}},
        {kDifficultyHard, {{5, 14}, {5, 16}, {9, 14}, {9, 16}, {13, 14}, {13, 16}}},
        {kDifficultyLunatic, {{5, 14}, {5, 16}, {9, 14}, {9, 16}, {13, 14}, {13, 16}, {21, 14}, {21, 16}}},
    };
    for (const Case& c : cases) {
        Entity* f = Enemy("mp_fairy_s3_01", 9, 1, c.difficulty);
        const auto shots = Run(f, 22);
        std::vector<std::pair<int, int>> got;
        for (const Shot& s : shots) {
            got.push_back({s.turn, s.sprite});
            EXPECT_EQ(s.movement, StrCode("mp_straight_movement"));
            EXPECT_EQ(s.w[0], s.sprite == 14 ? 1 : 2) << "columns a move";
            EXPECT_EQ(s.w[1], 1);
            EXPECT_EQ(s.y, 1);
        }
        EXPECT_EQ(got, c.shots) << "difficulty " << c.difficulty;
        EXPECT_EQ(f->x, 13);  // turns 21 and 22 leave
        f->flags = 0;
    }
    // On row 3, outside the field's rows -2 to 2, every shot is freed before Collect sees it.
    Entity* off = Enemy("mp_fairy_s3_01", 9, 3, kDifficultyNormal);
    EXPECT_TRUE(Run(off, 14).empty()) << "shots off rows -2..2 are freed at once";
}

// The fairy fires a pair on its own column and the one to its left on the turns listed per
// difficulty; both shots share a turn, so each turn number is recorded once. It leaves from turn
// 17, two columns a turn, from 10 to 14.
TEST_F(Sc1Stage3EnemiesTest, DoubleShotFairyFiresPairsAndLeavesFromTurnSeventeen) {
    struct Case {
        int difficulty;
        std::vector<int> turns;
    };
    const Case cases[] = {{kDifficultyEasy, {9}}, {kDifficultyHard, {9, 13}}, {kDifficultyLunatic, {7, 9, 13}}};
    for (const Case& c : cases) {
        Entity* f = Enemy("mp_fairy_s3_02", 10, -1, c.difficulty);
        const auto shots = Run(f, 18);
        std::vector<int> turns;
        for (const Shot& s : shots) {
            if (turns.empty() || turns.back() != s.turn) turns.push_back(s.turn);
            EXPECT_EQ(s.sprite, 8);
            EXPECT_EQ((std::vector<int>(s.w, s.w + 5)), (std::vector<int>{-2, 0, 1, 1, 999}));
        }
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(Cells(OnTurn(shots, 9)), (std::set<CellPair>{{9, -1}, {10, -1}}));
        EXPECT_EQ(f->x, 14);
        f->flags = 0;
    }
}

// --- ghost -------------------------------------------------------------------------

TEST_F(Sc1Stage3EnemiesTest, GhostComesInCrossesToTheMirroredRowAndGoesBackShooting) {
    // Coming in, the ghost moves one column per odd turn: eight moves from -5 put it on 3 on turn
    // 15. It records its starting row, then moves one row per odd turn from 17 to 23, ending on
    // row 2, the mirror of -2, switches to going back and is one column left by turn 25.
    live().player.x = 0;
    live().player.y = 0;
    Entity* g = Enemy("mp_ghost_s3_01", -5, -2, kDifficultyNormal);
    std::vector<CellPair> path;
    std::vector<Shot> shots;
    for (int t = 1; t <= 26; ++t) {
        Turn(g, &shots, t);
        path.push_back({g->x, g->y});
    }
    // In: a column every odd turn until past column 2 (turn 15).
    EXPECT_EQ(path[0], CellPair(-4, -2));
    EXPECT_EQ(path[14], CellPair(3, -2));
    EXPECT_EQ(g->moveWork[kGhostWordStartRow], -2);
    // Crossing: a row every odd turn, rows -1 .. 2 on turns 17 to 23.
    EXPECT_EQ(path[16], CellPair(3, -1));
    EXPECT_EQ(path[22], CellPair(3, 2));
    EXPECT_EQ(g->moveWork[kGhostWordPhase], kGhostGoingBack);
    EXPECT_EQ(path[24], CellPair(2, 2));
    // Shots on the even turns while coming in and going back, never crossing.
    std::vector<int> turns;
    // Shots step their row toward row 0 and never their column; none come while the ghost crosses.
    for (const Shot& s : shots) {
        turns.push_back(s.turn);
        EXPECT_EQ(s.sprite, 12);
        EXPECT_EQ(s.group, kStraightBulletGroup);
        EXPECT_EQ(s.movement, StrCode("mp_xy_movement_auto_disappear"));
        EXPECT_EQ(s.w[1], s.y < 0 ? 1 : -1) << "toward the middle";
        EXPECT_EQ(s.w[2], 0);
    }
    EXPECT_EQ(turns, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 24, 26}));
    g->flags = 0;

    // On Easy the ghost shoots only every fourth turn, on 4 and 8 within ten turns.
    Entity* easy = Enemy("mp_ghost_s3_01", -5, 2, kDifficultyEasy);
    turns.clear();
    for (const Shot& s : Run(easy, 10)) turns.push_back(s.turn);
    EXPECT_EQ(turns, (std::vector<int>{4, 8}));
    easy->flags = 0;

    // On Nightmare the first turn makes one projectile on the ghost's new cell (-4, 2), with group
    // 0 and movement words all 0 but the fifth, 1.
    Entity* nightmare = Enemy("mp_ghost_s3_01", -5, 2, kDifficultyNightmare);
    std::vector<Shot> boxes;
    Turn(nightmare, &boxes, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(CellPair(boxes[0].x, boxes[0].y), CellPair(-4, 2));
    EXPECT_EQ(boxes[0].group, 0u);
    EXPECT_EQ((std::vector<int>(boxes[0].w, boxes[0].w + 5)), (std::vector<int>{0, 0, 0, 0, 1}));
}

// --- dancing rabbits ---------------------------------------------------------------

TEST_F(Sc1Stage3EnemiesTest, TheChoreographyRepeatsItsFirstBlockAndEndsOnTheOuterRow) {
    // danceMoveAt gives the same row and step for beats b and b + 16 over the first block. Beats 0
    // and below and beat 64 give no move; every beat past 64, even 400, gives row 2 with a
    // one-column step.
    for (int b = 1; b <= 16; ++b) {
        EXPECT_EQ(danceMoveAt(b).row, danceMoveAt(b + 16).row) << b;
        EXPECT_EQ(danceMoveAt(b).step, danceMoveAt(b + 16).step) << b;
    }
    const std::pair<int, DanceMove> spots[] = {
        {0, {0, 0}},   {-3, {0, 0}},  {1, {1, 0}},   {4, {0, -1}}, {38, {-1, 0}},
        {47, {-2, 1}}, {63, {2, 1}},  {64, {0, 0}},  {65, {2, 1}}, {400, {2, 1}},
    };
    for (const auto& [beat, m] : spots) {
        EXPECT_EQ(danceMoveAt(beat).row, m.row) << beat;
        EXPECT_EQ(danceMoveAt(beat).step, m.step) << beat;
    }
}

// Each case presets the beat word one below its beat, so one turn steps and leaves the word at the
// case's beat, which picks the burst. Offsets are measured from the dancer's cell after the step.
// From Hard up, words 0 and 1 carry the offset and the delay word is 1; below Hard all three are
// 0. Lunatic and above set the lifetime word to 2, the rest to 1.
TEST_F(Sc1Stage3EnemiesTest, DancersBurstAroundTheirNewCellByKindDifficultyAndBeat) {
    struct Case {
        const char* key;
        int difficulty;
        int beat;  // the beat after the step
        int sprite;
        std::set<CellPair> offsets;
    };
    const std::set<CellPair> cross{{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    const std::set<CellPair> diagonals{{-1, 1}, {1, -1}, {1, 1}, {-1, -1}};
    std::set<CellPair> ring = cross;
    ring.insert(diagonals.begin(), diagonals.end());
    const Case cases[] = {
        {"mp_dance_rabbit_s3_01", kDifficultyEasy, 5, 4, {{0, 1}, {0, -1}}},
        {"mp_dance_rabbit_s3_01", kDifficultyEasy, 7, 4, {{-1, 0}, {1, 0}}},
        {"mp_dance_rabbit_s3_01", kDifficultyEasy, 6, 4, {}},
        {"mp_dance_rabbit_s3_01", kDifficultyNormal, 7, 4, cross},
        {"mp_dance_rabbit_s3_01", kDifficultyHard, 6, 4, {}},
        {"mp_dance_rabbit_s3_01", kDifficultyLunatic, 6, 4, cross},
        {"mp_dance_rabbit_s3_01", kDifficultyLunatic, 8, 4, {}},
        {"mp_dance_rabbit_s3_01", kDifficultyNightmare, 8, 4, cross},
        {"mp_dance_rabbit_s3_02", kDifficultyEasy, 5, 10, {{-1, 1}, {1, -1}}},
        {"mp_dance_rabbit_s3_02", kDifficultyEasy, 7, 10, {{1, 1}, {-1, -1}}},
        {"mp_dance_rabbit_s3_02", kDifficultyHard, 8, 10, {}},
        {"mp_dance_rabbit_s3_02", kDifficultyNormal, 9, 10, diagonals},
        {"mp_dance_rabbit_s3_02", kDifficultyLunatic, 8, 10, diagonals},
        {"mp_dance_rabbit_s3_03", kDifficultyEasy, 5, 16, cross},
        {"mp_dance_rabbit_s3_03", kDifficultyHard, 5, 16, ring},
        {"mp_dance_rabbit_s3_03", kDifficultyNightmare, 6, 16, ring},
    };
    for (const Case& c : cases) {
        Entity* d = Enemy(c.key, 10, 0, c.difficulty);
        d->moveWork[kDanceWordBeat] = c.beat - 1;
        std::vector<Shot> shots;
        Turn(d, &shots, 1);
        std::set<CellPair> offsets;
        for (const Shot& s : shots) {
            offsets.insert({s.x - d->x, s.y - d->y});
            EXPECT_EQ(s.group, kXyBulletGroup);
            EXPECT_EQ(s.sprite, c.sprite);
            const bool flying = c.difficulty >= kDifficultyHard;
            EXPECT_EQ(s.w[0], flying ? s.x - d->x : 0);
            EXPECT_EQ(s.w[1], flying ? s.y - d->y : 0);
            EXPECT_EQ(s.w[3], flying ? 1 : 0) << "delay";
            EXPECT_EQ(s.w[4], c.difficulty >= kDifficultyLunatic ? 2 : 1) << "lifetime";
        }
        EXPECT_EQ(offsets, c.offsets) << c.key << " difficulty " << c.difficulty << " beat " << c.beat;
        d->flags = 0;
    }
}

// --- drops -------------------------------------------------------------------------

TEST_F(Sc1Stage3EnemiesTest, ShotDownEnemiesDropOnceAndThenStandStill) {
    // Each enemy is flagged killed and dying, and its first turn drops at least one item. With
    // killed cleared but dying kept, the second turn drops nothing more, fires nothing and leaves
    // it on (9, 0), so a kill drops once.
    for (const char* key : {"mp_magirabbit_s3_01", "mp_ghost_s3_01", "mp_dance_rabbit_s3_02", "mp_fairy_s3_03",
                            "mp_itemCarrier04", "mp_itemCarrier05", "mp_itemCarrier06"}) {
        Entity* e = Enemy(key, 9, 0, kDifficultyNormal);
        e->moveWork[kDanceWordBeat] = 5;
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
        EXPECT_GT(dropped, 0) << key;
        e->flags &= ~static_cast<uint64_t>(kEntityKilled);
        Turn(e, &shots, 2);
        EXPECT_EQ(liveItems() - before, dropped) << key;
        EXPECT_TRUE(shots.empty()) << key;
        EXPECT_EQ(std::make_pair(e->x, e->y), std::make_pair(9, 0)) << key;
        e->flags = 0;
        for (Entity& i : live().items) i.flags = 0;
    }
}

// --- drawing -----------------------------------------------------------------------

TEST_F(Sc1Stage3EnemiesTest, MagicRabbitShowsItsShakeAndKnockoutSprites) {
    // Sprite 1 shows only with pose 1 and no move this turn; pose 1 after moving from column 11
    // and pose 0 both show sprite 0, and dying shows sprite 5. The dying flag is set only in the
    // last case, so it cannot reach the others.
    Entity* r = Enemy("mp_magirabbit_s3_01", 9, 0, kDifficultyNormal);
    r->animationKey = StrCode("ap_magirabbit");
    r->kind = kMagicRabbitLookA;
    struct Case {
        int pose, prevX;
        bool dying;
        int sprite;
    };
    const Case cases[] = {{1, 9, false, 1}, {1, 11, false, 0}, {0, 9, false, 0}, {1, 9, true, 5}};
    for (const Case& c : cases) {
        ClearJobs(field_);
        r->pose = c.pose;
        r->prevX = c.prevX;
        if (c.dying) r->flags |= kEntityDying;
        game().framesSinceTurn = 2;
        Draw(r);
        const auto body = CaptureJobs(field_, kMagicRabbitLookA);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].id, static_cast<uint64_t>(c.sprite)) << "pose " << c.pose << " prevX " << c.prevX;
        EXPECT_EQ(body[0].priority, 11);
    }
}

// The ghost moved from column -5 to -4; its x eases across the 64 px between the cells by
// smoothstep of frame / 10, clamped at 1: frame 2 gives 3(0.2)^2 - 2(0.2)^3 = 0.104. Ids 4 and 5
// are sprites 0 and 1 facing right.
TEST_F(Sc1Stage3EnemiesTest, GhostEasesBySmoothstepFacesItsLastMoveAndFloats) {
    Entity* g = Enemy("mp_ghost_s3_01", -4, 2, kDifficultyNormal);
    g->animationKey = StrCode("ap_ghost");
    g->kind = kGhostLookB;
    g->prevX = -5;  // moved right
    struct Case {
        int frame;
        double t;  // the smoothstep of frame / 10
    };
    const Case cases[] = {{0, 0.0}, {2, 0.104}, {5, 0.5}, {10, 1.0}, {14, 1.0}};
    for (const Case& c : cases) {
        ClearJobs(field_);
        g->animWork[1] = 14;  // the next own frame is 15: float offset sin(pi) = 0
        game().framesSinceTurn = c.frame;
        Draw(g);
        const auto body = CaptureJobs(field_, kGhostLookB);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_NEAR(body[0].x, CellX(-5) + 64.0 * c.t, 1e-9) << "frame " << c.frame;
        EXPECT_NEAR(body[0].y, CellY(2), 1e-9);
        EXPECT_EQ(body[0].id, 4u) << "sprite 0 facing right";
        EXPECT_EQ(body[0].priority, 11);
        EXPECT_EQ(body[0].blendMode, 17);
        // The HP bar's background box, 14 px high and centred 31.5 px up
        // (the default style, clearance 36).
        const auto bar = CaptureJobs(field_, StrCode("dot"));
        ASSERT_GE(bar.size(), 15u);
        // The box's top is its centre, the body's y less 31.5 truncated to an int, less half its
        // 14 px height.
        EXPECT_DOUBLE_EQ(bar[1].y, static_cast<int>(body[0].y - 31.5) - 7);
    }
    // Standing still it keeps facing right; the float's lower half shows sprite 1.
    g->prevX = g->x;
    ClearJobs(field_);
    g->animWork[1] = 19;  // own frame 20: sin(4 pi / 3) < 0
    Draw(g);
    auto body = CaptureJobs(field_, kGhostLookB);
    EXPECT_EQ(body[0].id, 5u);
    EXPECT_NEAR(body[0].y, CellY(2) + std::sin(20 * 2.0 * std::numbers::pi / 30.0) * 5.0, 1e-9);
    // Moving left it faces left; caught, it shows sprite 2 on the faster float.
    g->prevX = g->x + 1;
    g->pose = 1;
    ClearJobs(field_);
    // Own frame 3 on the caught pose's 15-frame float.
    g->animWork[1] = 2;
    game().framesSinceTurn = 10;
    Draw(g);
    body = CaptureJobs(field_, kGhostLookB);
    EXPECT_EQ(body[0].id, 2u);
    EXPECT_NEAR(body[0].y, CellY(2) + std::sin(3 * 2.0 * std::numbers::pi / 15.0) * 5.0, 1e-9);
}

// Over the 40 frames, u = n / 40 eases as e = (2 - u)u. The first job shrinks from scale 4.5 to
// 1.5 and the second grows from 0 to 1.5; at n = 20, e = 0.75 gives 2.25 and 1.125. The sprite
// swaps between 2 and 3 every two frames, the blend rises with u, and the angle unwinds from -720
// degrees while a spin of 5 to 13.3 degrees per frame is added.
TEST_F(Sc1Stage3EnemiesTest, StarUnwindsTwoTurnsInFortyFramesAsTwoSprites) {
    Entity* s = createProjectile();
    s->x = s->prevX = 5;
    s->y = s->prevY = -3;
    s->kind = kStarBulletGroup;
    s->spriteId = 2;
    s->animationKey = StrCode("ap_starBullet_spawn");
    std::vector<CapturedJob> jobs;
    for (int n = 1; n <= 40; ++n) {
        ClearJobs(field_);
        game().framesSinceTurn = n;
        Draw(s);
        jobs = CaptureJobs(field_, kStarBulletGroup);
        ASSERT_EQ(jobs.size(), 2u);
        const double spin = std::abs(s->animWorkReal[2]);
        EXPECT_GE(spin, 5.0);
        EXPECT_LE(spin, 13.3);
        const double u = n / 40.0;
        const double e = (2.0 - u) * u;
        EXPECT_EQ(jobs[0].id, n % 4 >= 2 ? 3u : 2u) << "frame " << n;
        EXPECT_EQ(jobs[0].priority, 14);
        EXPECT_EQ(jobs[0].blendParam, static_cast<int>(u * 255));
        EXPECT_NEAR(jobs[0].scaleX, (3.0 - 2.0 * e) * 1.5, 1e-9);
        EXPECT_NEAR(jobs[1].scaleX, e * 1.5, 1e-9);
        const double degrees = e * 720.0 - 720.0 + n * s->animWorkReal[2];
        EXPECT_NEAR(jobs[0].angle, degrees * std::numbers::pi / 180.0, 1e-9) << "frame " << n;
        EXPECT_NEAR(jobs[0].x, CellX(5), 1e-9);
    }
    EXPECT_NEAR(jobs[0].scaleX, 1.5, 1e-9);
    EXPECT_NEAR(jobs[1].scaleX, 1.5, 1e-9);
    EXPECT_EQ(jobs[0].blendParam, 255);
}

// The bullet moves from row -2 to -1 in one column. Draw makes six jobs, the body and five trail
// points; trail point i is 3.2/(i + 1.25) wide and 3.2/(i + 1) high, so 2.56 by 3.2 for the first.
TEST_F(Sc1Stage3EnemiesTest, GhostBulletDrawsItsBodyAndAFivePointTrail) {
    Entity* b = createProjectile();
    b->prevX = 3;
    b->x = 3;
    b->prevY = -2;
    b->y = -1;
    b->kind = kStraightBulletGroup;
    b->spriteId = 12;
    b->animationKey = StrCode("ap_ghastly_bullet");
    // Frame 0: everything on the starting cell, at the full wobble.
    game().framesSinceTurn = 0;
    Draw(b);
    auto jobs = CaptureJobs(field_, kGhostBulletGroup);
    ASSERT_EQ(jobs.size(), 6u);
    EXPECT_NEAR(jobs[0].scaleX, 3.2, 1e-9);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(jobs[1 + i].y, CellY(-2), 1e-9);
        EXPECT_NEAR(jobs[1 + i].scaleX, 3.2 / (i + 1.25), 1e-9);
        EXPECT_NEAR(jobs[1 + i].scaleY, 3.2 / (i + 1), 1e-9);
    }
    for (const CapturedJob& j : jobs) {
        EXPECT_EQ(j.id, 12u);
        EXPECT_EQ(j.priority, 14);
        EXPECT_EQ(j.blendMode, 1);
        EXPECT_EQ(j.blendParam, 190);
    }
    // Frame 7: the bullet has arrived; each point moved 15 % toward the one before.
    ClearJobs(field_);
    game().framesSinceTurn = 7;
    // Trail points 0 and 1 are kept in animWorkReal[1] and [3]; they are read before Draw so the
    // expected easing can be worked out from the old values.
    const double p0 = b->animWorkReal[1];
    const double p1 = b->animWorkReal[3];
    Draw(b);
    jobs = CaptureJobs(field_, kGhostBulletGroup);
    EXPECT_NEAR(jobs[0].y, CellY(-1), 1e-9);
    // Point 0 eases 15% toward the body's new y, and each later point 15% toward the point before
    // it as already moved this frame.
    const double q0 = p0 + (CellY(-1) - p0) * 0.15;
    EXPECT_NEAR(jobs[1].y, q0, 1e-9);
    EXPECT_NEAR(jobs[2].y, p1 + (q0 - p1) * 0.15, 1e-9);
    // Past 22.5 frames the wobble has settled to 2.
    ClearJobs(field_);
    // Frame 30 is well past 22.5, so the body's scale has settled from 3.2.
    game().framesSinceTurn = 30;
    Draw(b);
    EXPECT_NEAR(CaptureJobs(field_, kGhostBulletGroup)[0].scaleX, 2.0, 1e-9);
}

}  // namespace
