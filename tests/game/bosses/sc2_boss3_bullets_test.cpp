// Motlequin's bullets and minions: lasers and their segments, stripe lasers
// and stars, the moon, the phase-04 fairy and the moon rocket.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/save_file_handler.h"
#include "game/bosses/sc2_boss3.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// Laser segments, moon blocks and rocket trails all move by this key, so Segments() collects each
// of them.
constexpr StringCode kStraight = StrCode("mp_straight_movement");
constexpr StringCode kDamageNumberLook = StrCode("ap_dmg_number_particle");
constexpr StringCode kSparkLook = StrCode("ap_velna_attack_hit_particle");

// The fixture registers the stage-3 boss patterns and sets scenario 2, stage 3 for every test.
class QuinBulletsTest : public BossFightFixture {
protected:
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc2Boss3Patterns();
        game().scenario = 2;
        game().stage = 3;
    }

    Entity* Boss(StringCode phase, int difficulty = kDifficultyNormal) {
        Entity* boss = StartTovia(difficulty);
        // Phases 04 and 05 use costume B, and every other phase uses costume A. The hp is 750
        // whatever the difficulty.
        boss->kind = phase == kQuinPhase04Key || phase == kQuinPhase05Key ? kQuinCostumeB : kQuinCostumeA;
        boss->movementKey = phase;
        boss->hp = boss->maxHp = 750;
        return boss;
    }

    // One turn of one entity: the turn start, an optional kill, its move.
    void Move(Entity* e, bool kill = false) {
        // The kill comes between the turn start and the movement, so the movement runs already
        // seeing the entity as killed. The fairy and bomb tests depend on this.
        e->beginTurn();
        if (kill) {
            e->hp = 0;
            killEntity(e, false);
        }
        PatternRegistry::GetInstance().callMovement(e, e->movementKey);
    }

    std::vector<Entity*> Segments() {
        std::vector<Entity*> out;
        for (Entity* b : Bullets(kStraight)) out.push_back(b);
        return out;
    }
    void ClearSegments() {
        // Zeroing the flags drops earlier segments from later Segments() calls, so a test counts
        // only what the next move lays.
        for (Entity* s : Segments()) s->flags = 0;
    }

    int Particles(StringCode look) {
        int n = 0;
        // Counts live particles of one look only, so the spark and damage-number counts stay
        // separate.
        for (Entity& p : live().particles) n += p.isLive() && p.animationKey == look ? 1 : 0;
        return n;
    }

    std::vector<Entity*> Enemies(StringCode key) {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies) {
            if (e.isLive() && e.movementKey == key) out.push_back(&e);
        }
        return out;
    }
};

// ---- lasers ----

TEST_F(QuinBulletsTest, LaserChargeAndFiringTurnsByDifficulty) {
    // Each row gives, per difficulty, the blue and pink charge turns and the firing turns. Firing
    // turns follow the charge directly. For example, a normal blue laser charges 3 turns and fires
    // on turns 4 to 7.
    const struct {
        int difficulty;
        int blueCharge, blueFire, pinkCharge, pinkFire;
    } cases[] = {
        {kDifficultyEasy, 4, 2, 4, 2},   {kDifficultyNormal, 3, 4, 3, 3}, {kDifficultyHard, 3, 4, 3, 3},
        {kDifficultyLunatic, 2, 5, 2, 3}, {kDifficultyNightmare, 1, 6, 1, 5},
    };
    for (const auto& c : cases) {
        for (bool pink : {false, true}) {
            SetUp();
            Entity* boss = Boss(kQuinPhase01Key, c.difficulty);
            Entity* laser = fireQuinLaser(boss, 1, 0, pink);
            std::vector<int> firing;
            // The loop stops once the emitter is consumed. Twelve turns covers the longest row, 1
            // + 6 on nightmare.
            for (int turn = 1; turn <= 12 && !(laser->flags & kEntityConsumed); ++turn) {
                ClearSegments();
                // Segments are cleared before each move, so a turn counts as firing only if that
                // move laid segments.
                Move(laser);
                if (!Segments().empty()) firing.push_back(turn);
            }
            const int charge = pink ? c.pinkCharge : c.blueCharge;
            const int fire = pink ? c.pinkFire : c.blueFire;
            std::vector<int> expected;
            for (int t = charge + 1; t <= charge + fire; ++t) expected.push_back(t);
            EXPECT_EQ(firing, expected) << c.difficulty << (pink ? " pink" : " blue");
            EXPECT_TRUE(laser->flags & kEntityConsumed);
            EXPECT_TRUE(Segments().empty()) << "no segments on the consumed turn";
        }
    }
}

TEST_F(QuinBulletsTest, SegmentsRunFromTheEmitterToColumnMinusTwentyForOneTurn) {
    Entity* boss = Boss(kQuinPhase01Key, kDifficultyNightmare);
    // Nightmare charges for one turn, so the second move is the first that fires.
    Entity* laser = fireQuinLaser(boss, 1, -1, false);
    Move(laser);  // the one charge turn
    EXPECT_TRUE(Segments().empty());
    laser->beginTurn();
    // prevY is set before the movement so the segments can be seen to copy the emitter's previous
    // row (0) while they lie on its current row (-1).
    laser->prevY = 0;  // a row change this turn shows on every segment
    PatternRegistry::GetInstance().callMovement(laser, laser->movementKey);
    const std::vector<Entity*> segs = Segments();
    ASSERT_EQ(segs.size(), 31u) << "columns 10 down to -20";
    int column = 10;
    for (Entity* s : segs) {
        EXPECT_EQ(s->x, column--);
        EXPECT_EQ(s->y, -1);
        EXPECT_EQ(s->prevX, s->x);
        EXPECT_EQ(s->prevY, 0);
        EXPECT_EQ(s->attackLevel, 1);
        EXPECT_TRUE(s->flags & kEntityLateProjectile);
        EXPECT_TRUE(s->flags & kEntityFrozen);
        EXPECT_EQ(s->moveWork[0], 0) << "no move";
        EXPECT_EQ(s->moveWork[3], 1) << "lifetime 1";
    }
    // The length word reads 99 once the beam has reached its full span.
    EXPECT_EQ(laser->moveWork[kLaserWordLength], 99);
    Entity* consumed = fireQuinLaser(boss, 1, 1, false);
    // With the charge zeroed and the consumed flag set, the emitter would fire if the consumed
    // flag were not checked.
    consumed->moveWork[kLaserWordCharge] = 0;
    consumed->flags |= kEntityConsumed;
    ClearSegments();
    Move(consumed);
    EXPECT_TRUE(Segments().empty()) << "a consumed emitter lays none";
}

TEST_F(QuinBulletsTest, StripeLaserClimbsAndGrowsFourCellsATurn) {
    Entity* boss = Boss(kQuinPhase02Key);
    // The stripe laser starts at column -10, row 6, with its previous cell equal to that start.
    Entity* laser = fireQuinStripeLaser(boss, 6);
    EXPECT_EQ(laser->x, -10);
    EXPECT_EQ(laser->prevX, -10);
    EXPECT_EQ(laser->prevY, 6);
    EXPECT_EQ(laser->spriteId, kQuinStripeEmitter);
    // Each move climbs one row and adds 4 to the length, laying length + 1 segments. For example,
    // move 2 gives row 4, length 8 and 9 segments, the last at column -2.
    for (int move = 1; move <= 4; ++move) {
        ClearSegments();
        Move(laser);
        EXPECT_EQ(laser->y, 6 - move);
        EXPECT_EQ(laser->moveWork[kLaserWordLength], 4 * move);
        EXPECT_EQ(laser->moveWork[kLaserWordLengthBefore], 4 * (move - 1));
        const std::vector<Entity*> segs = Segments();
        ASSERT_EQ(segs.size(), static_cast<size_t>(4 * move + 1));
        for (Entity* s : segs) EXPECT_EQ(s->y, laser->y) << "the beam lies on its own row";
        EXPECT_EQ(segs.back()->x, -10 + 4 * move);
    }
    EXPECT_EQ(laser->y, 2) << "the bottom field row after four moves";
    // Moves 5 to 10 keep the emitter at column -10, and the eleventh move slides it four columns
    // to -6.
    for (int move = 5; move <= 10; ++move) Move(laser);
    EXPECT_EQ(laser->x, -10) << "grows while its count is below 10";
    Move(laser);
    EXPECT_EQ(laser->x, -6) << "then slides four columns a turn";
}

// ---- stripe stars ----

TEST_F(QuinBulletsTest, StripeStarsAreIntangibleTwoTurnsThenSolidByDifficulty) {
    // Indexed by the difficulty value itself: easy gets 1 solid turn, normal and hard 2, lunatic
    // and nightmare 3.
    const int solid[] = {1, 2, 2, 3, 3};
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        SetUp();
        Entity* boss = Boss(kQuinPhase02Key, d);
        makeQuinStarColumn(boss, 7, 1);
        std::vector<Entity*> stars = Bullets(kQuinStripeStarKey);
        ASSERT_FALSE(stars.empty());
        Entity* star = stars[0];
        EXPECT_TRUE(star->flags & kEntityNoCollision);
        int solidTurns = 0;
        // A star is intangible on its first two moves. Each later move that leaves it neither
        // intangible nor consumed counts as a solid turn, until it is consumed.
        for (int t = 1; t <= 8 && !(star->flags & kEntityConsumed); ++t) {
            Move(star);
            if (t <= 2) {
                EXPECT_TRUE(star->flags & kEntityNoCollision) << t;
            }
            if (!(star->flags & (kEntityNoCollision | kEntityConsumed))) ++solidTurns;
        }
        EXPECT_EQ(solidTurns, solid[d]) << d;
        EXPECT_TRUE(star->flags & kEntityConsumed);
    }
}

TEST_F(QuinBulletsTest, StarColumnsFollowTheTableAndLunaticAddsMovingStars) {
    // Each row gives difficulty, the column and row arguments, the rows of fixed stars and the
    // rows of moving stars.
    const struct {
        int difficulty, a, b;
        std::vector<int> rows;
        std::vector<int> movingRows;
    } cases[] = {
        {kDifficultyNormal, 3, 1, {-2, 0, 2}, {}},          // column 4 of rows 0 to 4
        {kDifficultyNormal, 5, 1, {-1, 1}, {}},             // column 6
        {kDifficultyEasy, 1, 0, {}, {}},                    // column 1: empty
        {kDifficultyHard, 1, 0, {-1, 1}, {}},               // rows 5 to 9, column 1
        {kDifficultyLunatic, 2, 0, {-2, 0, 2}, {}},         // b even: only rows -1 and 1 move
        {kDifficultyLunatic, 1, 1, {-2, 0, 2}, {-2, 0, 2}}, // b odd: rows -2, 0, 2
        {kDifficultyNightmare, 2, 1, {-1, 1}, {}},
        {kDifficultyNightmare, 3, 0, {-1, 1}, {-1, 1}},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = Boss(kQuinPhase02Key, c.difficulty);
        makeQuinStarColumn(boss, c.a, c.b);
        std::vector<int> rows, moving;
        for (Entity* s : Bullets(kQuinStripeStarKey)) {
            // The column is a % 20 - 7. For example, a = 3 gives -4 and a = 5 gives -2.
            EXPECT_EQ(s->x, c.a % 20 - 7);
            EXPECT_EQ(s->prevX, s->x);
            // A step word of 1 marks a moving star, which also has sprite 6, solid word 3 and
            // animation word 1. Fixed stars use sprite 0.
            if (s->moveWork[kStripeWordStep] == 1) {
                moving.push_back(s->y);
                EXPECT_EQ(s->spriteId, 6u);
                EXPECT_EQ(s->moveWork[kStripeWordSolid], 3);
                EXPECT_EQ(s->animWork[0], 1);
            } else {
                rows.push_back(s->y);
                EXPECT_EQ(s->spriteId, 0u);
            }
        }
        EXPECT_EQ(rows, c.rows) << c.difficulty << " " << c.a << " " << c.b;
        EXPECT_EQ(moving, c.movingRows) << c.difficulty << " " << c.a << " " << c.b;
    }
}

TEST_F(QuinBulletsTest, MovingStripeStarStepsRightOnlyAfterItBecomesSolid) {
    Entity* boss = Boss(kQuinPhase02Key, kDifficultyLunatic);
    // The moving star starts at column 1 % 20 - 7 = -6.
    makeQuinStarColumn(boss, 1, 1);
    Entity* mover = nullptr;
    for (Entity* s : Bullets(kQuinStripeStarKey)) {
        if (s->moveWork[kStripeWordStep] == 1) mover = s;
    }
    ASSERT_NE(mover, nullptr);
    std::vector<int> columns;
    for (int t = 1; t <= 5; ++t) {
        Move(mover);
        columns.push_back(mover->x);
    }
    // It holds column -6 for three moves and then steps right one column a turn, to -5 and -4.
    EXPECT_EQ(columns, (std::vector<int>{-6, -6, -6, -5, -4}));
}

// ---- the moon ----

TEST_F(QuinBulletsTest, MoonClearsItsSquareThenLaysNineBlocksFromThePreviousPoint) {
    Entity* boss = Boss(kQuinPhase03Key, kDifficultyLunatic);
    // With the boss at (8, 0), P is (12, 2) and Q is (13, 0).
    boss->x = 8;
    boss->y = 0;
    Entity* moon = makeQuinMoon(boss);
    EXPECT_EQ(moon->prevX, 2);
    EXPECT_TRUE(moon->flags & kEntityLastGroup);
    EXPECT_EQ(moon->attackLevel, 0);
    // Turn 1: P = centre + (4, 2) (index 1), Q = centre + (5, 0) (index 0).
    Entity* inSquare = fireQuinStar(boss, 13, 3, -1, 0, 0, false);
    Entity* outside = fireQuinStar(boss, 10, 3, -1, 0, 0, false);
    Move(moon);
    EXPECT_TRUE(inSquare->flags & kEntityConsumed);
    EXPECT_FALSE(outside->flags & kEntityConsumed);
    const std::vector<Entity*> blocks = Segments();
    ASSERT_EQ(blocks.size(), 9u);
    for (Entity* b : blocks) {
        EXPECT_GE(b->x, 11);
        EXPECT_LE(b->x, 13);
        EXPECT_GE(b->y, 1);
        EXPECT_LE(b->y, 3);
        // Each block's previous cell is its own cell moved by (1, -2). The centre block (12, 2)
        // therefore comes from (13, 0), which is Q.
        EXPECT_EQ(b->prevX - b->x, 1) << "from the square around Q";
        EXPECT_EQ(b->prevY - b->y, -2);
        EXPECT_EQ(b->attackLevel, 4) << "LUNATIC";
        EXPECT_FALSE(b->flags & kEntityConsumed);
    }
    // The next square, around (11, 4), takes the two blocks it overlaps.
    Move(moon);
    int cleared = 0;
    for (Entity* b : blocks) {
        // The next square around (11, 4) spans columns 10 to 12 and rows 3 to 5. Only blocks (11,
        // 3) and (12, 3) fall inside it.
        const bool inNext = b->x >= 10 && b->x <= 12 && b->y >= 3 && b->y <= 5;
        EXPECT_EQ((b->flags & kEntityConsumed) != 0, inNext) << b->x << "," << b->y;
        cleared += inNext ? 1 : 0;
    }
    EXPECT_EQ(cleared, 2);
}

TEST_F(QuinBulletsTest, MoonFollowsHerAndCirclesEveryThirteenTurns) {
    Entity* boss = Boss(kQuinPhase03Key);
    boss->x = 6;
    boss->y = 1;
    Entity* moon = makeQuinMoon(boss);
    for (int n = 1; n <= 26; ++n) {
        ClearSegments();
        Move(moon);
        // The moon stays on the boss's cell, and only its blocks follow the orbit.
        EXPECT_EQ(moon->x, 6);
        EXPECT_EQ(moon->y, 1);
        int dx = 0, dy = 0;
        quinMoonOrbit(n, dx, dy);
        int sumX = 0;
        for (Entity* b : Segments()) sumX += b->x;
        // The nine blocks of a 3×3 square sum to nine times the centre column. With the boss at
        // column 6, the centre is 6 + dx for orbit step n.
        EXPECT_EQ(sumX, 9 * (6 + dx)) << n;
    }
    int dx0 = 0, dy0 = 0, dx13 = 0, dy13 = 0;
    // Steps 0 and 13 give the same offset, so the orbit repeats every 13 turns.
    quinMoonOrbit(0, dx0, dy0);
    quinMoonOrbit(13, dx13, dy13);
    EXPECT_EQ(dx0, dx13);
    EXPECT_EQ(dy0, dy13);
    int dxm = 0, dym = 0;
    quinMoonOrbit(-1, dxm, dym);
    EXPECT_EQ(dxm, -4) << "the unsigned count: 2^32 - 1 is index 8";
    EXPECT_EQ(dym, -3);
}

// ---- the phase-04 fairy ----

TEST_F(QuinBulletsTest, FairyDefeatTakesEightNeverBelowOneAndShowsTheNumberByTheSetting) {
    const struct {
        int32_t hp, after;
        int setting;
        int numbers;
    } cases[] = {{100, 92, 0, 0}, {100, 92, 1, 1}, {100, 92, 2, 0}, {8, 1, 3, 1}, {5, 1, 0, 0}};
    for (const auto& c : cases) {
        SetUp();
        // The setting is written straight into the store before the boss exists.
        SettingsStore().GetInt(StrCode("damage-number"), 0) = c.setting;
        Entity* boss = Boss(kQuinPhase04Key);
        boss->hp = c.hp;
        Entity* fairy = makeQuinFairy04(boss, 0);
        Move(fairy, true);
        EXPECT_EQ(boss->hp, c.after) << c.hp;
        EXPECT_EQ(Particles(kDamageNumberLook), c.numbers) << c.setting;
    }
    SetUp();
    Entity* boss = Boss(kQuinPhase03Key);
    Entity* fairy = makeQuinFairy04(boss, 0);
    Move(fairy, true);
    // A phase-03 boss keeps all 750 hp, so the defeat hurts her only in phase 04.
    EXPECT_EQ(boss->hp, 750) << "only a boss in phase 04 is hurt";
}

TEST_F(QuinBulletsTest, FairyWalksEveryOtherTurnShootsAndFleesFromTheWin) {
    for (int d : {kDifficultyEasy, kDifficultyNormal}) {
        SetUp();
        Entity* boss = Boss(kQuinPhase04Key, d);
        // Row index 2 is a valid row, and on easy and normal the fairy has no guard turns.
        Entity* fairy = makeQuinFairy04(boss, 2);
        EXPECT_EQ(fairy->guardTurns, 0);
        std::vector<int> columns, shots;
        for (int t = 1; t <= 9; ++t) {
            const size_t before = Bullets(StrCode("mp_xy_movement")).size();
            Move(fairy);
            columns.push_back(fairy->x);
            if (Bullets(StrCode("mp_xy_movement")).size() > before) shots.push_back(t);
        }
        // The fairy starts at column 12 and moves one column left on every second turn.
        EXPECT_EQ(columns, (std::vector<int>{12, 12, 11, 11, 10, 10, 9, 9, 8}));
        // Easy shoots on turns 1 and 9, every eight turns. Normal shoots on turns 1, 5 and 9,
        // every four.
        const std::vector<int> expected = d == kDifficultyEasy ? std::vector<int>{1, 9} : std::vector<int>{1, 5, 9};
        EXPECT_EQ(shots, expected) << d;
        for (Entity* s : Bullets(StrCode("mp_xy_movement"))) {
            // Every shot travels left one column a turn and waits one turn before moving.
            EXPECT_EQ(s->moveWork[0], -1);
            EXPECT_EQ(s->moveWork[3], 1) << "delay 1";
        }
    }
    SetUp();
    Entity* boss = Boss(kQuinPhase04Key);
    // Row index 3 is off the field rows, so its shot is dropped.
    Entity* offRow = makeQuinFairy04(boss, 3);
    Move(offRow);
    EXPECT_TRUE(Bullets().empty()) << "a star off the rows is dropped";
    EXPECT_EQ(makeQuinFairy04(boss, 0)->guardTurns, 0);
    boss->difficulty = kDifficultyNightmare;
    EXPECT_EQ(makeQuinFairy04(boss, 0)->guardTurns, 2);
    // Under the boss's win-practice key, a fairy flees: from column 5 the left one ends at column
    // 1, and the other ends at column 17.
    boss->movementKey = kQuinWinPracticeKey;
    Entity* left = makeQuinFairy04(boss, 0);
    left->x = 5;
    Entity* right = makeQuinFairy04(boss, 1);
    Move(left);
    Move(right);
    EXPECT_EQ(left->x, 1);
    EXPECT_EQ(right->x, 17);
}

// ---- the moon rocket ----

TEST_F(QuinBulletsTest, RocketBodyIsTwoByTwoAndSharesItsDamage) {
    // At easy difficulty the rocket has no guard turns, so it moves on its first turn.
    Entity* boss = Boss(kQuinPhase05Key, kDifficultyEasy);  // no guard turns
    boss->x = 0;
    boss->y = -2;
    Entity* rocket = launchQuinRocket(boss, 0, 0, true, false);
    // The rocket starts at column -11 with previous column -20, and its first move turns its
    // direction word to 1 and takes it to -9.
    EXPECT_EQ(rocket->x, -11);
    EXPECT_EQ(rocket->prevX, -20);
    Move(rocket);
    EXPECT_EQ(rocket->moveWork[kRocketWordDirection], 1);
    EXPECT_EQ(rocket->x, -9);
    const std::vector<Entity*> dummies = Enemies(kQuinRocketDummyKey);
    ASSERT_EQ(dummies.size(), 3u);
    for (Entity* d : dummies) {
        // Each dummy's first turn puts it on its part of the 2×2 body and copies the rocket's hp
        // and link group.
        Move(d);  // their first turn in the same turn
        EXPECT_EQ(d->linkGroup, rocket->linkGroup);
        EXPECT_TRUE(d->flags & kEntityLinkedDamage);
        EXPECT_EQ(d->animationKey, 0u);
        EXPECT_EQ(d->hp, rocket->hp);
    }
    // The body covers columns -9 and -8. Dummies sit at column -8, at (-9, 1) and at (-8, 1).
    EXPECT_EQ(dummies[0]->x, -8);
    EXPECT_EQ(dummies[1]->x, -9);
    EXPECT_EQ(dummies[1]->y, 1);
    EXPECT_EQ(dummies[2]->x, -8);
    EXPECT_EQ(dummies[2]->y, 1);
    // A hit of 3 on one body cell takes the rocket and all three dummies from 8 down to 5 through
    // the shared link group.
    EXPECT_EQ(damageAtCell(-8, 1, 3, false), 1) << "one cell struck";
    EXPECT_EQ(rocket->hp, 8 - 3);
    for (Entity* d : dummies) EXPECT_EQ(d->hp, 8 - 3) << "and all four hurt";
    Entity* dummy = dummies[0];
    // A dummy marked dying frees itself on its next move.
    dummy->flags |= kEntityDying;
    Move(dummy);
    EXPECT_FALSE(dummy->isLive()) << "a dying dummy vanishes";
}

TEST_F(QuinBulletsTest, RocketTrailAttackByDifficulty) {
    // Indexed by the difficulty value: the trail attack runs 1, 2, 2, 3, 3 from easy to nightmare,
    // and guard turns run 0, 1, 2, then 2 above normal.
    const int32_t attack[] = {1, 2, 2, 3, 3};
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        SetUp();
        Entity* boss = Boss(kQuinPhase05Key, d);
        Entity* rocket = launchQuinRocket(boss, -1, -1, false, false);
        EXPECT_EQ(rocket->guardTurns, d == kDifficultyEasy ? 0 : d == kDifficultyNormal ? 1 : 2);
        Move(rocket);
        const std::vector<Entity*> trail = Segments();
        // One move lays a single trail segment, at column 10 with sprite 18.
        ASSERT_EQ(trail.size(), 1u);
        EXPECT_EQ(trail[0]->x, 10);
        EXPECT_EQ(trail[0]->prevX, 10);
        EXPECT_EQ(trail[0]->spriteId, 18u);
        EXPECT_EQ(trail[0]->attackLevel, attack[d]) << d;
    }
}

TEST_F(QuinBulletsTest, BombCarrierLeavesABombOneStepOnAndShootsOnLunatic) {
    Entity* boss = Boss(kQuinPhase05Key, kDifficultyLunatic);
    Entity* rocket = launchQuinRocket(boss, 0, 0, false, true);
    Move(rocket);  // 12 -> 10: out of reach before its move
    EXPECT_TRUE(Bullets(StrCode("mp_xy_movement")).empty());
    Move(rocket);  // from column 10 it fires back along its path
    // On its second move from column 10 the lunatic carrier fires two shots, on rows 0 and 1, each
    // moving right one column a turn.
    EXPECT_EQ(Bullets(StrCode("mp_xy_movement")).size(), 2u);
    int row = 0;
    for (Entity* s : Bullets(StrCode("mp_xy_movement"))) {
        EXPECT_EQ(s->x, 10);
        EXPECT_EQ(s->y, row++);
        EXPECT_EQ(s->prevX, 10);
        EXPECT_EQ(s->prevY, s->y);
        EXPECT_EQ(s->moveWork[0], 1);
        EXPECT_EQ(s->spriteId, 0u);
    }
    EXPECT_EQ(rocket->x, 8);
    // prevX 10 with x 8 means it is moving left, so the bomb lands at 2 × 8 - 10 = 6.
    rocket->prevX = 10;  // the kill comes before this turn's move
    rocket->hp = 0;
    killEntity(rocket, false);
    PatternRegistry::GetInstance().callMovement(rocket, rocket->movementKey);
    const std::vector<Entity*> bombs = Enemies(kEnemyBombKey);
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(bombs[0]->x, 6) << "one step further: 2x - previous x";
    EXPECT_EQ(bombs[0]->y, 0);
    EXPECT_EQ(bombs[0]->hp, kEnemyBombHp);
    // The bomb's flags must equal this exact value, not just include certain bits.
    EXPECT_EQ(bombs[0]->flags, uint64_t{0x800001});
    EXPECT_EQ(rocket->x, 8) << "dying: no move";

    SetUp();
    Entity* quiet = Boss(kQuinPhase05Key, kDifficultyHard);
    Entity* carrier = launchQuinRocket(quiet, 0, 0, true, true);
    Move(carrier);
    EXPECT_TRUE(Bullets(StrCode("mp_xy_movement")).empty()) << "HARD carriers do not shoot";
    // Setting the previous column two lower makes the carrier move right, so the bomb lands at x +
    // 2.
    carrier->prevX = carrier->x - 2;  // moving right
    carrier->hp = 0;
    killEntity(carrier, false);
    PatternRegistry::GetInstance().callMovement(carrier, carrier->movementKey);
    ASSERT_EQ(Enemies(kEnemyBombKey).size(), 1u);
    EXPECT_EQ(Enemies(kEnemyBombKey)[0]->x, carrier->x + 2);
}

TEST_F(QuinBulletsTest, RocketRammingHerTakesTwentyNeverBelowOne) {
    // Hp 100 drops to 80, while 20 and 3 both go to 1, because 20 is not above the 20 damage.
    for (int32_t hp : {100, 20, 3}) {
        SetUp();
        SettingsStore().GetInt(StrCode("damage-number"), 0) = 1;
        Entity* boss = Boss(kQuinPhase05Key);
        boss->hp = hp;
        boss->x = 1;
        boss->y = 0;
        Entity* rocket = launchQuinRocket(boss, 0, 0, false, false);
        // The rocket starts at column 3, within one move of the boss at column 1, so this move
        // rams her.
        rocket->x = 3;
        game().screenShake = 0.0;
        Move(rocket);
        EXPECT_EQ(boss->hp, hp > 20 ? hp - 20 : 1) << hp;
        EXPECT_GE(game().screenShake, 8.0);
        // A ram gives 16 sparks, one damage number with the setting at 1, and two sounds from
        // costume B's first sound.
        EXPECT_EQ(Particles(kSparkLook), 16);
        EXPECT_EQ(Particles(kDamageNumberLook), 1);
        EXPECT_EQ(SoundsOf(kQuinCostumeSounds[0]).size(), 2u);
    }
}

TEST_F(QuinBulletsTest, RocketsFleeWhileHerWinKeyIsInUse) {
    Entity* boss = Boss(kQuinPhase05Key);
    boss->movementKey = kQuinWinPracticeKey;
    Entity* rocket = launchQuinRocket(boss, 0, 0, true, false);
    Move(rocket);
    // From -11 one move ends at -6 under the win key, three columns past the -9 of an ordinary
    // first move.
    EXPECT_EQ(rocket->x, -11 + 2 + 3);
}

TEST_F(QuinBulletsTest, SweepFellsEveryOtherLiveEnemyAtOnce) {
    Entity* boss = Boss(kQuinPhase05Key);
    // The boss is already marked dying, and the sweep leaves her out.
    boss->flags |= kEntityDying;
    Entity* rocket = launchQuinRocket(boss, 0, 0, true, true);
    Move(rocket);
    sweepQuinEnemies(boss);
    for (Entity& e : live().enemies) {
        if (!e.isLive() || &e == boss) continue;
        EXPECT_EQ(e.hp, 0);
        EXPECT_TRUE(e.flags & kEntityDying);
        EXPECT_TRUE(e.flags & kEntityKilled);
    }
    // The three swept dummies still count as live while dying, so all three are still found.
    EXPECT_EQ(Enemies(kQuinRocketDummyKey).size(), 3u);
}

}  // namespace
