// Ebril's standing phases: the chair summon and the returning bullets of
// phase 06, the wrap-around of phase 07, the pauses and the four attacks of
// phase 08.
#include "game/bosses/sc2_boss4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "engine/media/sound_control.h"
#include "game/bosses/sc2_boss3.h"
#include "game/hud/hud_state.h"
#include "game/player/random_drops.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// Tests the late standing phases of the Ebril boss (06, 07 and 08) by driving her movement
// patterns through the shared BossFightFixture. Each test puts her in a phase with StartPhase, or
// with Start08 for phase 08. It then runs either whole turns with Turn or one pattern step with
// RunStep, and checks her position, HP, defence and movement words along with the projectiles,
// particles and items left in the live pools. Helpers filter those pools by animation key, kind or
// sprite and gather cells into sets, so expectations do not depend on pool order. Loops over case
// tables call SetUp again at the start of each iteration, so nothing carries over between cases.
constexpr StringCode kE06 = StrCode("mp_sc2_boss4_ebril06");
constexpr StringCode kE07 = StrCode("mp_sc2_boss4_ebril07");
constexpr StringCode kE08 = StrCode("mp_sc2_boss4_ebril08");
constexpr StringCode kStandDed = StrCode("mp_sc2_boss4_ebril_stand_ded");
constexpr StringCode kReturning = StrCode("mp_ebril_returningBullet");
constexpr StringCode kXy = StrCode("mp_xy_movement");
constexpr StringCode kAttention = StrCode("ap_character_attention_particle");
constexpr StringCode kItemReady = StrCode("ap_itemready_particle");

using Cell = std::tuple<int, int>;
using CellSprite = std::tuple<int, int, int64_t>;

// Fixture for phases 06 and 07, and the base of Ebril08Test. SetUp registers both the boss-4 and
// the boss-3 pattern sets after the base SetUp, so re-running SetUp inside a case loop gives a
// freshly filled registry each time.
class EbrilLateTest : public BossFightFixture {
protected:
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc2Boss4Patterns();
        registerSc2Boss3Patterns();
        // Scenario 2, stage 4 is the game state the boss-4 patterns run under for every test here.
        game().scenario = 2;
        game().stage = 4;
        // All four field extents start at 3. The row clamp checked in
        // ArrowsMoveHerOnOddTurnsWhileBeamsAreIdle expects row 3 as her limit.
        SetBounds(3);
    }
    // Writes the same n to the left, right, up and down extents in one chained assignment.
    void SetBounds(int n) {
        GameControl& g = game();
        g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = n;
    }
    // She enters a late phase as the selector leaves her: phases cleared,
    // words clear, the phase's key.
    Entity* StartPhase(int difficulty, StringCode phase, int phasesCleared) {
        // StartTovia comes from the fixture. The lines after it turn that entity into Ebril in the
        // given phase, with phasesCleared set as the selector would leave it.
        Entity* boss = StartTovia(difficulty);
        boss->kind = kEbrilFamily;
        boss->animationKey = StrCode("ap_ebril");
        // HP starts at the placeholder. The phase's first turn replaces it with its own value: the
        // tests below expect 750 for 06, 1000 for 07 and 1200 for 08.
        boss->hp = boss->maxHp = kBossPlaceholderHp;
        boss->phaseCount = 8;
        boss->phasesCleared = phasesCleared;
        // The movement key picks which phase pattern Turn runs, so the phase argument alone
        // decides the behaviour under test.
        boss->movementKey = phase;
        return boss;
    }
    Entity& Player() { return live().player; }
    // Returns only live particles whose animation key matches. Dead slots left in the pool by
    // earlier turns are skipped.
    std::vector<Entity*> Particles(StringCode look) {
        std::vector<Entity*> out;
        for (Entity& e : live().particles) {
            if (e.isLive() && e.animationKey == look) out.push_back(&e);
        }
        return out;
    }
    // Collapses bullets into a set of (x, y, sprite), so two bullets on the same cell with the
    // same sprite count once and pool order does not matter.
    std::set<CellSprite> CellsOf(const std::vector<Entity*>& bullets) {
        std::set<CellSprite> cells;
        for (const Entity* b : bullets) cells.insert({b->x, b->y, static_cast<int64_t>(b->spriteId)});
        return cells;
    }
    // Filters the fixture's Bullets() by the kind field. This differs from the Bullets(key)
    // overload, which the tests call with pattern keys.
    std::vector<Entity*> BulletsOf(StringCode family) {
        std::vector<Entity*> out;
        for (Entity* b : Bullets()) {
            if (b->kind == family) out.push_back(b);
        }
        return out;
    }
    // Hearts are recognised by sprite alone: any live item showing the small heart frame counts,
    // whatever dropped it.
    std::vector<Entity*> Hearts() {
        std::vector<Entity*> out;
        for (Entity& e : live().items) {
            if (e.isLive() && e.spriteId == kSmallPickupHeartFrame) out.push_back(&e);
        }
        return out;
    }
    // Zeroing every projectile's flags empties the bullet view. Tests call this between turns so
    // each check sees only what the next turn fires.
    void ClearBullets() {
        for (Entity& e : live().projectiles) e.flags = 0;
    }
};

// ---- phase 06 ----

TEST_F(EbrilLateTest, ChairSummonPosesParticlesAndChair) {
    // Phase 06 is entered with five phases cleared. The player is put two rows below her so the
    // summon's move onto the player's row can be seen.
    Entity* boss = StartPhase(kDifficultyNormal, kE06, 5);
    boss->y = 0;
    Player().y = 2;
    // A second attention particle of another kind is made first. At s = 5 only Ebril's own flash
    // must be removed, and this one must survive.
    Entity* foreign = createParticle(kAttention);  // someone else's flash stays
    foreign->kind = StrCode("someone-else");
    std::vector<int32_t> poses;
    // Eight turns cover the whole summon. The pose each turn returns is kept and compared as a
    // sequence after the loop.
    for (int s = 1; s <= 8; ++s) {
        poses.push_back(Turn(boss));
        if (s == 1) {
            // On the first turn the phase sets her column to 10 and her HP to 750, replacing the
            // placeholder.
            EXPECT_EQ(boss->x, 10);
            EXPECT_EQ(boss->hp, 750);
            EXPECT_EQ(boss->y, 2) << "the summon starts on the player's row";
        }
        if (s == 3) {
            std::vector<Entity*> flashes = Particles(kAttention);
            std::vector<Entity*> ready = Particles(kItemReady);
            ASSERT_EQ(flashes.size(), 2u);
            ASSERT_EQ(ready.size(), 1u);
            // Two attention flashes exist. The foreign one is excluded by pointer, so the checks
            // below look at the flash the summon made.
            const Entity* f = flashes[0] == foreign ? flashes[1] : flashes[0];
            EXPECT_EQ(f->kind, kEbrilFamily);
            EXPECT_EQ(f->spriteId, 8u);
            EXPECT_EQ(f->animWork[1], 666);
            EXPECT_EQ(f->animWork[2], 0x1FF6600);
            EXPECT_EQ(f->animWork[3], 255);
            EXPECT_EQ(std::make_tuple(f->x, f->y), std::make_tuple(boss->x, boss->y));
            EXPECT_EQ(ready[0]->kind, kEbrilFamily);
            EXPECT_EQ(ready[0]->spriteId, 39u);
            EXPECT_EQ(ready[0]->animWork[2], 0xFFFFFF);
            EXPECT_EQ(ready[0]->animWork[3], 255);
            EXPECT_TRUE(Bullets().empty());
        }
        // By turn 5 the item-ready particle is gone and the chair bullet exists on her cell, 10
        // and 2, with the previous cell equal to it.
        if (s == 5) {
            EXPECT_TRUE(Particles(kItemReady).empty());
            ASSERT_EQ(Particles(kAttention).size(), 1u) << "only her own family's particles go";
            std::vector<Entity*> chairs = Bullets(StrCode("mp_ebrilchair"));
            ASSERT_EQ(chairs.size(), 1u);
            const Entity* c = chairs[0];
            EXPECT_EQ(std::make_tuple(c->x, c->y, c->prevX, c->prevY), std::make_tuple(10, 2, 10, 2));
            EXPECT_EQ(c->attackLevel, 5);
            EXPECT_EQ(c->kind, kEbrilFamily);
            EXPECT_EQ(c->spriteId, 39u);
            EXPECT_EQ(c->moveWork[0], 3);
        }
        // Through turns 1 to 7 no returning bullet may exist. The sub-state switches only when the
        // summon ends.
        if (s < 8) { EXPECT_TRUE(Bullets(kReturning).empty()) << "attacks wait for the chair"; }
    }
    // The summon plays poses 7 to 10, then 13 twice and 14, after a first pose of 0.
    EXPECT_EQ(poses, (std::vector<int32_t>{0, 7, 8, 9, 10, 13, 13, 14}));
    // After turn 8 she is in the returning sub-state with the step counter reset to 0. The ninth
    // turn is that sub-state's first step.
    EXPECT_EQ(boss->moveWork[kEbrilWordSubState], kEbril06Returning);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 0);
    Turn(boss);
    EXPECT_FALSE(Bullets(kReturning).empty()) << "the first returning step fires set C";
}

// One row of the returning table. The step run is 8 + r, so r picks the step's remainder. The
// offsets are compared against bullets relative to her cell at column 8.
struct ReturningCase {
    int difficulty;
    int r;
    std::set<CellSprite> offsets;  // (dx, dy, id) from her cell
};

// The returning sets are built from three two-column shapes at sprite 44: the centre row, rows ±1
// and rows ±2. Some cases add sprite-42 bullets one column left of her.
TEST_F(EbrilLateTest, ReturningSetsByStepAndDifficulty) {
    const std::set<CellSprite> none;
    const std::set<CellSprite> centre = {{0, 0, 44}, {1, 0, 44}};
    const std::set<CellSprite> pair = {{0, -1, 44}, {1, -1, 44}, {0, 1, 44}, {1, 1, 44}};
    const std::set<CellSprite> wide = {{0, -2, 44}, {1, -2, 44}, {0, 2, 44}, {1, 2, 44}};
    // Takes a by value so each call returns a fresh union and leaves the named shapes unchanged.
    auto join = [](std::set<CellSprite> a, const std::set<CellSprite>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // Read as: EASY fires the centre only at r = 1 and nothing at 6 or 7. NORMAL fires ±1 at 6 and
    // the centre at 7. HARD adds ±2 to the centre at 3 and 6. The two top difficulties add
    // sprite-42 bullets at column -1.
    const ReturningCase cases[] = {
        {kDifficultyEasy, 1, centre},
        {kDifficultyEasy, 6, none},
        {kDifficultyEasy, 7, none},
        {kDifficultyNormal, 6, pair},
        {kDifficultyNormal, 7, centre},
        {kDifficultyNormal, 0, none},
        {kDifficultyHard, 3, join(centre, wide)},
        {kDifficultyHard, 6, join(centre, wide)},
        {kDifficultyLunatic, 3, join(wide, {{-1, -2, 42}, {-1, 2, 42}})},
        {kDifficultyNightmare, 2, join(pair, {{-1, -1, 42}, {-1, 1, 42}})},
        {kDifficultyNightmare, 5, join(centre, {{-1, 0, 42}})},
    };
    for (const ReturningCase& c : cases) {
        // SetUp is re-run so each case starts with empty pools and a new boss.
        SetUp();
        Entity* boss = StartPhase(c.difficulty, kE06, 5);
        boss->moveWork[kEbrilWordSubState] = kEbril06Returning;
        // She stands at column 8 on the player's row, so the row logic keeps her still and every
        // bullet offset is measured from column 8.
        boss->x = 8;
        boss->y = 0;
        Player().y = 0;
        // Steps 8 + r keep the remainder and never hit a move that would cloud the cells.
        EXPECT_EQ(RunStep(boss, kE06, 8 + c.r), 14);
        std::set<CellSprite> got;
        for (const Entity* b : Bullets(kReturning)) {
            // Subtracting 8 gives the column offset. prevX and prevY of 8 and 0 show each bullet
            // was made on her cell. Speed word 2, gleam kind and attack level 1 hold for every
            // bullet in the set.
            got.insert({b->x - 8, b->y, static_cast<int64_t>(b->spriteId)});
            EXPECT_EQ(b->moveWork[kReturningWordSpeed], 2);
            EXPECT_EQ(b->kind, kEbrilGleamFamily);
            EXPECT_EQ(b->attackLevel, 1);
            EXPECT_EQ(std::make_tuple(b->prevX, b->prevY), std::make_tuple(8, 0));
        }
        EXPECT_EQ(got, c.offsets) << c.difficulty << " r=" << c.r;
    }
}

// The move happens on step 5. If she is on the player's row she steps one column left but stops at
// 6; if she is off the row she takes it and goes back to column 11.
TEST_F(EbrilLateTest, ReturningStepsLeftOnThePlayersRowElseTakesIt) {
    struct Case {
        int x, y, playerY;
        int wantX, wantY;
    };
    const Case cases[] = {
        {8, 1, 1, 7, 1},    // on the row: one column left
        {6, 1, 1, 6, 1},    // never below column 6
        {7, -2, 1, 11, 1},  // off the row: the row, and back to column 11
    };
    for (const Case& c : cases) {
        SetUp();
        Entity* boss = StartPhase(kDifficultyNormal, kE06, 5);
        boss->moveWork[kEbrilWordSubState] = kEbril06Returning;
        boss->x = c.x;
        boss->y = c.y;
        Player().y = c.playerY;
        // Step 5 gives 5 mod 4 = 1, the step on which the move is made.
        RunStep(boss, kE06, 5);
        EXPECT_EQ(std::make_tuple(boss->x, boss->y), std::make_tuple(c.wantX, c.wantY)) << c.x << "," << c.y;
        // The set of the step is fired from where she stood.
        for (const Entity* b : Bullets(kReturning)) EXPECT_EQ(b->prevX, c.x);
    }
    // A final run on step 6 puts her off the player's row. Since 6 mod 4 = 2 she must not move at
    // all.
    SetUp();
    Entity* boss = StartPhase(kDifficultyNormal, kE06, 5);
    boss->moveWork[kEbrilWordSubState] = kEbril06Returning;
    boss->x = 8;
    boss->y = 1;
    Player().y = 0;
    RunStep(boss, kE06, 6);
    EXPECT_EQ(std::make_tuple(boss->x, boss->y), std::make_tuple(8, 1)) << "only on steps mod 4 = 1";
}

// Runs the returning bullet's movement directly, with no boss turn, for both sprites the phase
// fires.
TEST_F(EbrilLateTest, ReturningBulletTurnsBackAtColumnMinusFour) {
    for (int32_t sprite : {44, 42}) {
        SetUp();
        Entity* b = createProjectile();
        b->x = 1;
        b->movementKey = kReturning;
        b->spriteId = static_cast<StringCode>(sprite);
        b->moveWork[kReturningWordSpeed] = 2;
        std::vector<int> xs;
        std::vector<int64_t> ids;
        for (int t = 0; t < 6; ++t) {
            // Each call advances the bullet one turn. At speed 2 from x = 1 it goes -1, -3, then
            // -5, which is put back at -4.
            PatternRegistry::GetInstance().callMovement(b, kReturning);
            xs.push_back(b->x);
            ids.push_back(static_cast<int64_t>(b->spriteId));
        }
        // Out two a turn from the first turn; -5 is put back at -4; then one a turn right.
        EXPECT_EQ(xs, (std::vector<int>{-1, -3, -4, -3, -2, -1})) << sprite;
        // The sprite drops by 6 on the turn it reaches -4, for example 44 becomes 38 and 42
        // becomes 36, and keeps that value while it moves right one column a turn.
        EXPECT_EQ(ids, (std::vector<int64_t>{sprite, sprite, sprite - 6, sprite - 6, sprite - 6, sprite - 6}));
        // The state word is left in kReturningBack once the bullet has turned.
        EXPECT_EQ(b->moveWork[kReturningWordState], kReturningBack);
    }
}

// ---- phase 07 ----

TEST_F(EbrilLateTest, WrapAroundLeavesRightReentersLeftWaitsThenAttacks) {
    // Phase 07 is entered with six phases cleared. The field origin is set to 335 so the origin
    // move to 560 started by the wrap can be told apart.
    Entity* boss = StartPhase(kDifficultyNormal, kE07, 6);
    game().fieldOriginX = 335.0;
    std::vector<int> xs;
    std::vector<int32_t> defences;
    std::vector<int> states;
    // Every one of the 12 turns returns pose 14, whatever sub-state she is in.
    for (int t = 0; t < 12; ++t) {
        EXPECT_EQ(Turn(boss), 14);
        if (t == 0) {
            // The first turn replaces the placeholder HP with 1000.
            EXPECT_EQ(boss->hp, 1000);
        }
        xs.push_back(boss->x);
        defences.push_back(boss->defence);
        states.push_back(boss->moveWork[kEbrilWordSubState]);
        // The kept-on-field flag must be set on every turn of the phase, including while she is
        // off the right edge.
        EXPECT_NE(boss->flags & kEbrilKeptOnField, 0u);
        // The wrap turn is the one where x reads -10. There prevX equals x, both real animation
        // words are 0.0, and the HUD origin move toward 560 is active.
        if (boss->x == -10) {
            EXPECT_EQ(boss->prevX, -10);
            EXPECT_DOUBLE_EQ(boss->animWorkReal[0], 0.0);
            EXPECT_DOUBLE_EQ(boss->animWorkReal[1], 0.0);
            EXPECT_TRUE(hudState().originMoveActive);
            EXPECT_DOUBLE_EQ(hudState().originMoveToX, 560.0);
        }
        // Expected bit state: clear while she is still leaving on the right, set once she has
        // wrapped (x < 0) or any later sub-state is reached.
        const bool leftSide = states.back() != kEbril07Leaving || boss->x < 0;
        EXPECT_EQ((boss->flags & kEntityDirectDamage) != 0, leftSide) << "bit 31 from the wrap on, t=" << t;
        if (states.back() != kEbril07Attacking) { EXPECT_TRUE(Bullets().empty()) << t; }
    }
    // 10 + 3 a turn; past 20 she is at -10, then -7, then -4 is held at -6.
    EXPECT_EQ(xs, (std::vector<int>{13, 16, 19, -10, -7, -6, -6, -6, -6, -6, -6, -6}));
    // Sub-states: leaving (0) for three turns, then 1 at -10 and -7, then 2 holding at -6 for five
    // turns, then attacking (3).
    EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 3, 3}));
    // Defence stays 2000 until attacking starts, then falls to 0, which leaves her open to damage
    // only while she attacks.
    EXPECT_EQ(defences, (std::vector<int32_t>{2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 0, 0}));
    EXPECT_FALSE(Bullets(kXy).empty());
    // The selector of the next phase keeps the kept-on-field flag.
    sc2Boss4NextPhase(boss);
    EXPECT_NE(boss->flags & kEbrilKeptOnField, 0u);
}

// The shot counter word grows by the number of shots fired on the step. For example, NORMAL fires
// 4 on step 8 and 3 on step 10.
TEST_F(EbrilLateTest, AttackRowsAndShotsByDifficulty) {
    struct Case {
        int difficulty, step, shots;
    };
    const Case cases[] = {
        {kDifficultyEasy, 6, 3},      {kDifficultyEasy, 7, 2},      {kDifficultyNormal, 8, 4},
        {kDifficultyNormal, 10, 3},   {kDifficultyHard, 6, 3},      {kDifficultyHard, 7, 4},
        {kDifficultyLunatic, 7, 4},   {kDifficultyNightmare, 6, 5}, {kDifficultyNightmare, 7, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        Entity* boss = StartPhase(c.difficulty, kE07, 6);
        boss->moveWork[kEbrilWordSubState] = kEbril07Attacking;
        boss->x = -6;
        // A shot count of 1 is set before each run, as the word's own comment says, so the pincer
        // shot does not fire.
        boss->moveWork[kEbril07WordShots] = 1;  // no pincer
        RunStep(boss, kE07, c.step);
        EXPECT_EQ(boss->moveWork[kEbril07WordShots], 1 + c.shots) << c.difficulty << " step " << c.step;
    }
    // Rows by step: steps 32/33 set 1/0, 40/41 set -1/-2, 48/49 set -1/0, 56/57 set 1/2. The row
    // set depends on the step, not on the row she starts from (3).
    const std::pair<int, int> rows[] = {{32, 1}, {33, 0}, {40, -1}, {41, -2}, {48, -1}, {49, 0}, {56, 1}, {57, 2}};
    for (const auto& [step, row] : rows) {
        SetUp();
        Entity* boss = StartPhase(kDifficultyNormal, kE07, 6);
        boss->moveWork[kEbrilWordSubState] = kEbril07Attacking;
        boss->y = 3;
        RunStep(boss, kE07, step);
        EXPECT_EQ(boss->y, row) << step;
    }
    Entity* boss = StartPhase(kDifficultyNormal, kE07, 6);
    boss->moveWork[kEbrilWordSubState] = kEbril07Attacking;
    boss->y = 3;
    RunStep(boss, kE07, 34);
    EXPECT_EQ(boss->y, 3) << "other steps keep her row";
}

// Each case puts the shot counter at n and runs step 7, then checks that the listed bullets are
// among those fired. Other bullets may be present too.
TEST_F(EbrilLateTest, ShotRoutineCellsStepsAndVariants) {
    // The bullets of the first shot of a turn at the given n (step 7).
    struct Case {
        int difficulty;
        int32_t n;
        std::set<std::tuple<int, int, int, int, int>> first;  // x, y, dx, dy, variant
    };
    Player().x = -1;
    Player().y = 1;
    const Case cases[] = {
        {kDifficultyEasy, 15, {{11, 1, -2, 0, 0}}},                  // every 15th: from far right
        {kDifficultyEasy, 22, {{7, 1, -1, 0, 9}}},                   // 15th offset 7: slow from 7
        {kDifficultyEasy, 13, {{10, -2, -1, 0, 9}}},                 // 6th: A = 1 -> row -2, column 8 + 2
        {kDifficultyEasy, 11, {{6, 2, -2, 0, 0}}},                   // 8th offset 3: B = 1 -> row 2
        {kDifficultyEasy, 2, {{6, -4, -1, 1, 10}}},                  // C = 1 odd: from above
        {kDifficultyHard, 48, {{-1, 6, 0, -1, 2}, {-1, -4, 0, 1, 2}, {8, -4, -1, 1, 10}}},  // every 48th: the pincer
    };
    for (const Case& c : cases) {
        SetUp();
        Player().x = -1;
        Player().y = 1;
        Entity* boss = StartPhase(c.difficulty, kE07, 6);
        boss->moveWork[kEbrilWordSubState] = kEbril07Attacking;
        boss->x = -6;
        boss->y = 0;
        // n is the shot counter the routine reads to choose the shot. The per-case comments give
        // the multiple or offset each n hits.
        boss->moveWork[kEbril07WordShots] = c.n;
        RunStep(boss, kE07, 7);
        std::set<std::tuple<int, int, int, int, int>> got;
        for (const Entity* b : Bullets(kXy)) {
            // The tuple holds position, the two move words (dx, dy) and the fire variant from the
            // animation word.
            got.insert({b->x, b->y, b->moveWork[0], b->moveWork[1], b->animWork[kFireAnimWordVariant]});
            // The sprite is always twice the variant, for example variant 9 shows sprite 18 and
            // variant 0 shows sprite 0.
            EXPECT_EQ(b->spriteId, static_cast<StringCode>(2 * b->animWork[kFireAnimWordVariant]));
            EXPECT_EQ(b->animWork[13], -5);
            EXPECT_EQ(b->moveWork[3], 1);
            EXPECT_EQ(std::make_tuple(b->prevX, b->prevY), std::make_tuple(b->x, b->y)) << "made in place";
            EXPECT_EQ(b->kind, kTrioBulletsBFamily);
        }
        // count is a subset check: each wanted bullet must exist, and extra bullets from the same
        // turn do not fail the case.
        for (const auto& want : c.first) EXPECT_TRUE(got.count(want)) << "n=" << c.n;
    }
}

// With the player at (0, 0) and EASY step 7, the n = 15 shot aims at (12, 0) with dx -2. A
// matching bullet is placed there beforehand.
TEST_F(EbrilLateTest, SameFireBulletTwiceInATurnIsMadeOnce) {
    // n = 15 fires (px + 12, py) x step -2; one already made this turn
    // (delay 1) takes its place, one of an earlier turn (delay 0) does not.
    for (int32_t earlierDelay : {1, 0}) {
        SetUp();
        Player().x = 0;
        Player().y = 0;
        Entity* boss = StartPhase(kDifficultyEasy, kE07, 6);
        boss->moveWork[kEbrilWordSubState] = kEbril07Attacking;
        boss->x = -6;
        boss->moveWork[kEbril07WordShots] = 15;
        Entity* earlier = createProjectile();
        earlier->x = 12;
        earlier->y = 0;
        earlier->movementKey = kXy;
        earlier->moveWork[0] = -2;
        // moveWork[3] is the delay word. The test treats 1 as made this turn, in which case the
        // new bullet is not added, and 0 as an earlier bullet, in which case it is.
        earlier->moveWork[3] = earlierDelay;
        RunStep(boss, kE07, 7);
        int same = 0;
        for (const Entity* b : Bullets(kXy)) same += b->x == 12 && b->y == 0 && b->moveWork[0] == -2 ? 1 : 0;
        EXPECT_EQ(same, earlierDelay == 1 ? 1 : 2) << earlierDelay;
        // The count still rises from 15 to 17, the two shots of EASY step 7 seen in
        // AttackRowsAndShotsByDifficulty, whether or not the bullet was made.
        EXPECT_EQ(boss->moveWork[kEbril07WordShots], 17) << "the shot still counts";
    }
}

// Runs once with her left of column 0 and once right of it. The hearts' move word must be +1 or -1
// to match.
TEST_F(EbrilLateTest, KillDropsFiveHeartsThrownRightOnlyLeftOfColumnZero) {
    for (int x : {-6, 4}) {
        SetUp();
        Entity* boss = StartPhase(kDifficultyNormal, kE07, 6);
        // The first turn runs the phase's set-up. The column and defence are then forced before
        // the killing turn.
        Turn(boss);
        boss->x = x;
        boss->defence = 2000;
        // Hearts are counted first so only the five dropped by the kill are measured.
        const size_t before = Hearts().size();
        Turn(boss, true);
        std::vector<Entity*> hearts = Hearts();
        ASSERT_EQ(hearts.size(), before + 5) << x;
        for (const Entity* h : hearts) EXPECT_EQ(h->moveWork[0], x < 0 ? 1 : -1) << x;
        EXPECT_EQ(boss->flags & kEntityDirectDamage, 0u) << "bit 31 is cleared after the drops";
        EXPECT_EQ(boss->defence, 0);
        // After the kill her movement turns to the standing-defeat pattern and her pose to the
        // standing-defeat pose, with defence 0 and bit 31 cleared.
        EXPECT_EQ(boss->movementKey, kStandDed);
        EXPECT_EQ(boss->pose, kEbrilStandingDefeatPose);
    }
}

// ---- phase 08 ----

class Ebril08Test : public EbrilLateTest {
protected:
    // Phase 08 set up in a sub-state, HP 1200, every attack idle.
    Entity* Start08(int difficulty, int32_t state) {
        // Phase 08 with seven phases cleared. Setting the set-up word to 1 marks the phase as
        // already set up, which skips the walk-in seen in FirstTurnWalksInFromWhereSheStands. Each
        // timer from A to D is set idle and she is placed at (9, 0).
        Entity* boss = StartPhase(difficulty, kE08, 7);
        boss->hp = boss->maxHp = 1200;
        boss->moveWork[kPhaseWordSetUp] = 1;
        boss->moveWork[kEbrilWordSubState] = state;
        for (int w = kEbril08WordTimerA; w <= kEbril08WordTimerD; ++w) boss->moveWork[w] = kEbril08TimerIdle;
        boss->x = 9;
        boss->y = 0;
        return boss;
    }
    // The four attack timers are consecutive words from A, so index 0 to 3 maps to A to D.
    int32_t& Timer(Entity* boss, int a) { return boss->moveWork[kEbril08WordTimerA + a]; }
    // One attack alone at its timer t (the turn's increment brings it there).
    int32_t RunAttack(Entity* boss, int attack, int32_t t) {
        // Other timers keep their values, idle after Start08. The turn's return value is the pose.
        Timer(boss, attack) = t - 1;
        return Turn(boss);
    }
};

// Without the set-up word she starts at -6 and walks in two columns a turn: -4, -2 and so on up to
// 8. She then stops at 9 and stays.
TEST_F(Ebril08Test, FirstTurnWalksInFromWhereSheStands) {
    Entity* boss = StartPhase(kDifficultyNormal, kE08, 7);
    boss->x = -6;
    boss->y = 1;
    // Kept columns start at 0. The first turn must widen them to -6 and 75.
    game().keptColumnMin = 0;
    game().keptColumnMax = 0;
    std::vector<int> xs;
    for (int t = 0; t < 10; ++t) {
        Turn(boss);
        xs.push_back(boss->x);
        if (t == 0) {
            EXPECT_EQ(boss->hp, 1200);
            EXPECT_EQ(boss->y, 1);
            EXPECT_DOUBLE_EQ(hudState().originMoveToX, 335.0);
            EXPECT_EQ(game().keptColumnMin, -6);
            EXPECT_EQ(game().keptColumnMax, 75);
        }
    }
    EXPECT_EQ(xs, (std::vector<int>{-4, -2, 0, 2, 4, 6, 8, 9, 9, 9}));
    // At 9: ready on the next turn, then stage 2 with attack A started.
    EXPECT_EQ(boss->moveWork[kEbrilWordSubState], kEbril08Stage2);
    // Two turns after reaching 9 she is in stage 2, with attack A's timer running (not idle).
    EXPECT_GE(boss->moveWork[kEbril08WordTimerA], 0);
}

// With simulating set, the phase turn leaves the kept column bounds unchanged.
TEST_F(Ebril08Test, ColumnBoundsAreLeftAloneWhileSimulating) {
    Entity* boss = Start08(kDifficultyNormal, kEbril08Stage2);
    game().keptColumnMin = 1;
    game().keptColumnMax = 2;
    game().simulating = 1;
    Turn(boss);
    EXPECT_EQ(std::make_tuple(game().keptColumnMin, game().keptColumnMax), std::make_tuple(1, 2));
}

// One threshold case. hp is the value after the blow, wantHp is where the pause sets it, and plays
// is the number of pause sound requests expected.
struct ThresholdCase {
    int difficulty;
    int32_t state;
    int32_t hp;          // after the blow
    int32_t wantState;   // the same state: no pause
    int32_t wantHp;
    int plays;
};

// With 1200 HP, 60 % is 720, 30 % is 360 and 10 % is 120. Stage 2 at 700 pauses at 720, while 721
// does not pause. Stage 4 at 700 does not pause, since only its 30 % test applies, while 360
// pauses at 360. NIGHTMARE at 100 pauses at 120.
TEST_F(Ebril08Test, HpThresholdsStartThePausesTheyName) {
    const ThresholdCase cases[] = {
        // From above 60 % to below 30 % in stage 2: straight to pause 5.
        {kDifficultyNormal, kEbril08Stage2, 300, kEbril08Pause5, 360, 3},
        {kDifficultyNormal, kEbril08Stage2, 700, kEbril08Pause3, 720, 3},
        {kDifficultyNormal, kEbril08Stage2, 721, kEbril08Stage2, 721, 0},
        {kDifficultyNormal, kEbril08Stage4, 700, kEbril08Stage4, 700, 0},
        {kDifficultyNormal, kEbril08Stage4, 360, kEbril08Pause5, 360, 3},
        // Below 10 % outside NIGHTMARE: the 30 % test decides, and stage 6 is not its stage.
        {kDifficultyLunatic, kEbril08Stage6, 50, kEbril08Stage6, 50, 0},
        {kDifficultyNightmare, kEbril08Stage6, 100, kEbril08Pause7, 120, 2},
        {kDifficultyNightmare, kEbril08Stage2, 100, kEbril08Pause7, 120, 2},
        {kDifficultyNightmare, kEbril08Stage8, 100, kEbril08Stage8, 100, 0},
        {kDifficultyNightmare, kEbril08Pause3, 700, kEbril08Pause3, 700, 0},
    };
    for (const ThresholdCase& c : cases) {
        SetUp();
        Entity* boss = Start08(c.difficulty, c.state);
        boss->hp = c.hp;
        // The sound queue is cleared so only requests from this one turn are counted.
        SoundControl::GetInstance().requestQueue.clear();
        const int32_t pose = Turn(boss);
        EXPECT_EQ(boss->moveWork[kEbrilWordSubState], c.wantState) << c.difficulty << "/" << c.state << "/" << c.hp;
        EXPECT_EQ(boss->hp, c.wantHp) << c.difficulty << "/" << c.state << "/" << c.hp;
        std::vector<double> rates;
        for (const SoundRequest& r : SoundControl::GetInstance().requestQueue) {
            if (r.key != kEbrilPauseSound) continue;
            // Each pause sound is requested at volume 0.9. Three plays rise through about 0.8, 0.9
            // and 1.0; two plays use the first and the last of these.
            EXPECT_DOUBLE_EQ(r.volume, 0.9);
            rates.push_back(r.playRate);
        }
        ASSERT_EQ(static_cast<int>(rates.size()), c.plays) << c.difficulty << "/" << c.state << "/" << c.hp;
        if (c.plays == 3) {
            EXPECT_TRUE(rates[0] >= 0.8 && rates[0] <= 0.85) << rates[0];
            EXPECT_TRUE(rates[1] >= 0.9 && rates[1] <= 0.95) << rates[1];
            EXPECT_TRUE(rates[2] >= 1.0 && rates[2] <= 1.05) << rates[2];
        }
        if (c.plays == 2) {
            EXPECT_TRUE(rates[0] >= 0.8 && rates[0] <= 0.85) << rates[0];
            EXPECT_TRUE(rates[1] >= 1.0 && rates[1] <= 1.05) << rates[1];
        }
        // Any turn that starts a pause returns pose 14.
        if (c.plays > 0) { EXPECT_EQ(pose, 14); }
    }
}

// On HARD stage 2, three turns of attack A leave bullets in play. A drop to 500 then falls below
// 60 % but not below 30 %, so pause 3 starts.
TEST_F(Ebril08Test, APauseGuardsHerThreeTurnsAndStartsTheNextStage) {
    Entity* boss = Start08(kDifficultyHard, kEbril08Stage2);
    Timer(boss, 0) = 0;
    Turn(boss);
    Turn(boss);
    Turn(boss);
    ASSERT_FALSE(Bullets().empty()) << "attack A has fired";
    boss->x = 11;
    boss->y = -2;
    boss->hp = 500;
    EXPECT_EQ(Turn(boss), 14);
    EXPECT_EQ(boss->moveWork[kEbrilWordSubState], kEbril08Pause3);
    EXPECT_NE(boss->flags & kEntityGuarded, 0u);
    EXPECT_EQ(boss->defence, 100);
    // The pause moves her back to (9, 0), sets guard and defence 100, gives guardTurns 4, resets
    // the step, makes every timer -1 and removes all bullets.
    EXPECT_EQ(std::make_tuple(boss->x, boss->y), std::make_tuple(9, 0));
    EXPECT_EQ(boss->guardTurns, 4);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 0);
    for (int a = 0; a < 4; ++a) EXPECT_EQ(Timer(boss, a), -1) << a;
    EXPECT_TRUE(Bullets().empty()) << "bullets cancelled";
    // Two more turns remain guarded in pause 3 with no bullets.
    for (int t = 1; t <= 2; ++t) {
        EXPECT_EQ(Turn(boss), 14);
        EXPECT_NE(boss->flags & kEntityGuarded, 0u) << t;
        EXPECT_EQ(boss->moveWork[kEbrilWordSubState], kEbril08Pause3);
        EXPECT_TRUE(Bullets().empty());
    }
    // The next turn drops the guard and starts stage 4 with step 0 and A's timer at 0. The turn
    // after that A reaches t = 1 and adds two attention flashes.
    Turn(boss);
    EXPECT_EQ(boss->flags & kEntityGuarded, 0u);
    EXPECT_EQ(boss->moveWork[kEbrilWordSubState], kEbril08Stage4);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 0);
    EXPECT_EQ(Timer(boss, 0), 0);
    const size_t flashes = Particles(kAttention).size();
    Turn(boss);
    EXPECT_EQ(Timer(boss, 0), 1) << "attack A opens the new stage";
    EXPECT_EQ(Particles(kAttention).size(), flashes + 2);
}

// Stage 4 defence by step: 100 up to 16, then 65 at 20, 30 at 24, 15 at 32 and 1 at 39, and 0 from
// 40 on.
TEST_F(Ebril08Test, FlatDefenceFollowsTheStep) {
    const std::pair<int, int32_t> cases[] = {{1, 100}, {16, 100}, {20, 65}, {24, 30}, {32, 15}, {39, 1}, {40, 0}, {60, 0}};
    for (const auto& [step, defence] : cases) {
        SetUp();
        Entity* boss = Start08(kDifficultyNormal, kEbril08Stage4);
        RunStep(boss, kE08, step);
        EXPECT_EQ(boss->defence, defence) << step;
    }
}

// For each stage and difficulty, A starts at 0 and turns run until B's timer reads 0. The hand-off
// is recorded as A's timer at that moment, or as the turn number if A has already stopped (-1).
TEST_F(Ebril08Test, AttackHandsOnAtThePeriodOfItsStage) {
    const int32_t states[] = {kEbril08Stage2, kEbril08Stage4, kEbril08Stage6, kEbril08Stage8};
    // Rows are stages 2, 4, 6 and 8; columns are the difficulties from EASY to NIGHTMARE, used
    // directly as indices.
    const int32_t periods[4][5] = {
        {16, 15, 13, 12, 10},
        {14, 13, 11, 10, 9},
        {12, 11, 10, 9, 8},
        {11, 10, 9, 8, 7},
    };
    for (int s = 0; s < 4; ++s) {
        for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
            SetUp();
            Entity* boss = Start08(d, states[s]);
            Timer(boss, 0) = 0;
            int handOff = 0;
            for (int t = 1; t <= 20 && handOff == 0; ++t) {
                Turn(boss);
                if (Timer(boss, 1) == 0) handOff = Timer(boss, 0) == -1 ? t : Timer(boss, 0);
            }
            EXPECT_EQ(handOff, periods[s][d]) << "stage " << states[s] << " difficulty " << d;
        }
    }
}

// On EASY stage 2 the hand-off is 16. A runs to 15, and on its sixteenth turn A goes to -1 and B
// to 0.
TEST_F(Ebril08Test, EasyStageTwoHandsOnAsAttackAStops) {
    Entity* boss = Start08(kDifficultyEasy, kEbril08Stage2);
    Timer(boss, 0) = 0;
    for (int t = 1; t <= 15; ++t) Turn(boss);
    EXPECT_EQ(Timer(boss, 0), 15);
    EXPECT_EQ(Timer(boss, 1), -1);
    Turn(boss);  // A's t = 16
    EXPECT_EQ(Timer(boss, 0), -1) << "A stops on its sixteenth turn";
    EXPECT_EQ(Timer(boss, 1), 0);
    // Counts attention flashes carrying this animWork[2] value. They appear two at a time when B
    // reaches t = 1.
    auto ringFlashes = [&] {
        int n = 0;
        for (const Entity* p : Particles(kAttention)) n += p->animWork[2] == (0x22FF00 | 0x1000000) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(ringFlashes(), 0);
    Turn(boss);
    EXPECT_EQ(Timer(boss, 1), 1);
    EXPECT_EQ(ringFlashes(), 2) << "B's t = 1 comes the next turn";
}

// On NIGHTMARE the hand-off is 10. B starts while A still runs, the two overlap to A's t = 15, and
// A stops on the next turn while B reaches 6.
TEST_F(Ebril08Test, NightmareStageTwoStartsBWhileAStillRuns) {
    Entity* boss = Start08(kDifficultyNightmare, kEbril08Stage2);
    Timer(boss, 0) = 0;
    for (int t = 1; t <= 10; ++t) Turn(boss);
    EXPECT_EQ(Timer(boss, 0), 10);
    EXPECT_EQ(Timer(boss, 1), 0);
    for (int t = 11; t <= 15; ++t) Turn(boss);
    EXPECT_EQ(Timer(boss, 0), 15);
    EXPECT_EQ(Timer(boss, 1), 5);
    Turn(boss);
    EXPECT_EQ(Timer(boss, 0), -1);
    EXPECT_EQ(Timer(boss, 1), 6);
}

// On NORMAL stage 4 the period is 13 (periods[1][1]). When D reaches 13, A restarts at 0 while D's
// timer still reads 13 this turn.
TEST_F(Ebril08Test, BeamsHandBackToTheWalls) {
    Entity* boss = Start08(kDifficultyNormal, kEbril08Stage4);
    Timer(boss, 3) = 12;  // D's t = 13 = P this turn
    Turn(boss);
    EXPECT_EQ(Timer(boss, 0), 0);
    EXPECT_EQ(Timer(boss, 3), 13);
}

// EASY stage 2 walls: for t = 1 to 7 a pair of cells at columns 6 + t and 7 + t on row t - 4 (so
// -3 to 3), sprite 11, and nothing at t = 8.
TEST_F(Ebril08Test, StairWallsOfEasyStageTwo) {
    Entity* boss = Start08(kDifficultyEasy, kEbril08Stage2);
    Timer(boss, 0) = 0;
    for (int t = 1; t <= 8; ++t) {
        ClearBullets();
        Turn(boss);
        std::set<CellSprite> got = CellsOf(BulletsOf(kEbrilStraightFamily));
        if (t <= 7) {
            const int row = t - 4;
            const std::set<CellSprite> want = {{6 + t, row, 11}, {7 + t, row, 11}};
            EXPECT_EQ(got, want) << "t=" << t;
        } else {
            EXPECT_TRUE(got.empty()) << "t=" << t;
        }
    }
    Entity* any = nullptr;
    ClearBullets();
    Turn(boss);  // t = 9: the second entry starts at column 8 on row -3
    std::vector<Entity*> stairs = BulletsOf(kEbrilStraightFamily);
    ASSERT_EQ(stairs.size(), 2u);
    any = stairs[0];
    EXPECT_EQ(CellsOf(stairs), (std::set<CellSprite>{{8, -3, 11}, {9, -3, 11}}));
    EXPECT_EQ(std::make_tuple(any->moveWork[0], any->moveWork[1], any->moveWork[2], any->moveWork[3]),
              std::make_tuple(-1, 0, 1, 0));
    EXPECT_EQ(any->animWork[11], 14);
    EXPECT_DOUBLE_EQ(any->animWorkReal[11], 1.25);
    EXPECT_DOUBLE_EQ(any->animWorkReal[12], 0.88);
    // Stair bullets are made with previous cell equal to her cell, and move (-1, 0) with words 1
    // and 0.
    EXPECT_EQ(std::make_tuple(any->prevX, any->prevY), std::make_tuple(boss->x, boss->y));
}

// A group of two rows fires together. The LUNATIC stage 2 entry puts three cells on each of two
// rows, shifted three columns apart.
TEST_F(Ebril08Test, WallRowsInGroupsOfTwoFireTogether) {
    // LUNATIC stage 2, entry (1, 7, 1, 3, 2): rows -3 and -2 at t = 1; in
    // stage 4 the fast entry (1, 8, 2, 3, 2) uses sprite 0 and speed 2.
    Entity* boss = Start08(kDifficultyLunatic, kEbril08Stage2);
    RunAttack(boss, 0, 1);
    EXPECT_EQ(CellsOf(BulletsOf(kEbrilStraightFamily)),
              (std::set<CellSprite>{{7, -3, 11}, {8, -3, 11}, {9, -3, 11}, {10, -2, 11}, {11, -2, 11}, {12, -2, 11}}));
    SetUp();
    boss = Start08(kDifficultyLunatic, kEbril08Stage4);
    RunAttack(boss, 0, 1);
    std::vector<Entity*> fast = BulletsOf(kEbrilStraightFamily);
    EXPECT_EQ(CellsOf(fast), (std::set<CellSprite>{{8, -3, 0}, {9, -3, 0}, {10, -3, 0}, {11, -2, 0}, {12, -2, 0},
                                                   {13, -2, 0}}));
    // The stage 4 fast entry moves two columns a turn, against one for the stage 2 walls.
    for (const Entity* b : fast) EXPECT_EQ(b->moveWork[0], -2);
}

// A on odd t moves her row toward the centre, 3 to 1 at t = 1 and to 0 at t = 3. It then sets the
// centred word, so later odd turns leave her row alone.
TEST_F(Ebril08Test, WallsCentreHerRowUnlessArrowsOrBeamsRun) {
    Entity* boss = Start08(kDifficultyNormal, kEbril08Stage2);
    boss->y = 3;
    RunAttack(boss, 0, 1);
    EXPECT_EQ(boss->y, 1);
    RunAttack(boss, 0, 2);
    EXPECT_EQ(boss->y, 1) << "only on odd t";
    RunAttack(boss, 0, 3);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->moveWork[kEbril08WordRowCentred], 1);
    boss->y = 2;
    RunAttack(boss, 0, 5);
    EXPECT_EQ(boss->y, 2) << "centred once: stays";
    SetUp();
    boss = Start08(kDifficultyNormal, kEbril08Stage2);
    boss->y = 3;
    // With C running, the t = 1 wall turn leaves her row at 3.
    Timer(boss, 2) = 20;  // C running (past its end: it stops this turn)
    RunAttack(boss, 0, 1);
    EXPECT_EQ(boss->y, 3);
}

// Ring cells are measured from column 9 and her row, so EASY ring 8 at t = 2 gives (1, -1), (2, 0)
// and (1, 1).
TEST_F(Ebril08Test, IceRingsAroundHerCell) {
    // EASY stage 2 at t = 2: ring 8 positions 3, 4, 5; at t = 9 ring 12 positions 0, 1.
    Entity* boss = Start08(kDifficultyEasy, kEbril08Stage2);
    RunAttack(boss, 1, 2);
    std::set<CellSprite> got;
    for (const Entity* b : BulletsOf(kEbrilIceRing8Family)) {
        got.insert({b->x - 9, b->y, 0});
        EXPECT_EQ(std::make_tuple(b->moveWork[0], b->moveWork[1], b->moveWork[2], b->moveWork[3]),
                  std::make_tuple(-1, 0, 1, 2));
        EXPECT_DOUBLE_EQ(b->animWorkReal[11], 1.7);
        EXPECT_EQ(b->animationKey, StrCode("ap_ebril_summericebullet"));
    }
    EXPECT_EQ(got, (std::set<CellSprite>{{1, -1, 0}, {2, 0, 0}, {1, 1, 0}}));
    ClearBullets();
    // With the player on row -1, the t = 9 turn moves her there. The y + 1 below measures ring 12
    // cells from her new row.
    Player().y = -1;
    RunAttack(boss, 1, 9);
    EXPECT_EQ(boss->y, -1) << "t = 9 takes the player's row while A and D are idle";
    got.clear();
    for (const Entity* b : BulletsOf(kEbrilIceRing12Family)) got.insert({b->x - 9, b->y + 1, 0});
    EXPECT_EQ(got, (std::set<CellSprite>{{-3, 0, 0}, {-2, 1, 0}}));
    EXPECT_TRUE(BulletsOf(kEbrilIceRing16Family).empty()) << "ring 16 only from LUNATIC in stage 2";
    // Stage 8 on NIGHTMARE: ring 16 two a turn with skip 3: t = 2 fires 5 and 6.
    SetUp();
    // NIGHTMARE stage 8 fires two ring-16 positions on t = 2, at (1, 3) and (2, 2) from her cell.
    boss = Start08(kDifficultyNightmare, kEbril08Stage8);
    RunAttack(boss, 1, 2);
    got.clear();
    for (const Entity* b : BulletsOf(kEbrilIceRing16Family)) got.insert({b->x - 9, b->y, 0});
    EXPECT_EQ(got, (std::set<CellSprite>{{1, 3, 0}, {2, 2, 0}}));
}

// D is set running so she keeps her cell and offsets are exact. At every even t from 10 to 16,
// each stage and difficulty must include the same five-cell arrow.
TEST_F(Ebril08Test, ArrowFiveAtTenToSixteenOnEveryStageAndDifficulty) {
    const int32_t states[] = {kEbril08Stage2, kEbril08Stage4, kEbril08Stage6, kEbril08Stage8};
    for (int32_t state : states) {
        for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
            for (int32_t t : {10, 12, 14, 16}) {
                SetUp();
                Entity* boss = Start08(d, state);
                Timer(boss, 3) = 5;  // D running: she keeps her cell
                Timer(boss, 2) = t - 1;
                Turn(boss);
                std::set<Cell> cells;
                for (const Entity* b : BulletsOf(kEbrilGleamFamily)) cells.insert({b->x - boss->x, b->y - boss->y});
                for (const Cell& c : {Cell{1, -1}, Cell{0, 0}, Cell{1, 1}, Cell{2, -2}, Cell{2, 2}}) {
                    EXPECT_TRUE(cells.count(c)) << state << "/" << d << "/" << t;
                }
            }
        }
    }
}

// Counts: 3, 5 or 7 arrows by stage and difficulty, or none. From t = 10 the five-cell arrow adds
// 5, as in EASY stage 6 t = 16 giving 10 and LUNATIC stage 6 t = 10 giving 12.
TEST_F(Ebril08Test, ArrowsByStageAndDifficulty) {
    struct Case {
        int difficulty;
        int32_t state, t;
        int bullets;  // 0 none, else 3, 5, 7 (plus 5 more at t >= 10)
    };
    const Case cases[] = {
        {kDifficultyEasy, kEbril08Stage2, 2, 3},     {kDifficultyEasy, kEbril08Stage2, 8, 0},
        {kDifficultyHard, kEbril08Stage2, 4, 5},     {kDifficultyHard, kEbril08Stage4, 8, 5},
        {kDifficultyNormal, kEbril08Stage4, 8, 0},   {kDifficultyEasy, kEbril08Stage6, 8, 3},
        {kDifficultyEasy, kEbril08Stage6, 16, 10},   {kDifficultyLunatic, kEbril08Stage6, 2, 7},
        {kDifficultyLunatic, kEbril08Stage6, 10, 12}, {kDifficultyLunatic, kEbril08Stage6, 4, 5},
        {kDifficultyNightmare, kEbril08Stage8, 6, 7}, {kDifficultyHard, kEbril08Stage8, 6, 0},
        {kDifficultyHard, kEbril08Stage2, 3, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Entity* boss = Start08(c.difficulty, c.state);
        Timer(boss, 3) = 5;
        Timer(boss, 2) = c.t - 1;
        Turn(boss);
        std::vector<Entity*> arrows = BulletsOf(kEbrilGleamFamily);
        EXPECT_EQ(static_cast<int>(arrows.size()), c.bullets) << c.difficulty << "/" << c.state << "/" << c.t;
        for (const Entity* b : arrows) {
            const int dx = b->x - boss->x;
            // Arrows at most one column right of her show sprite 2 and the rest show sprite 0. All
            // move (-2, 0) with words 1 and 0.
            EXPECT_EQ(b->spriteId, dx <= 1 ? 2u : 0u);
            EXPECT_EQ(std::make_tuple(b->moveWork[0], b->moveWork[1], b->moveWork[2], b->moveWork[3]),
                      std::make_tuple(-2, 0, 1, 0));
            EXPECT_EQ(b->animWork[11], 14);
            EXPECT_DOUBLE_EQ(b->animWorkReal[12], 1.25);
            EXPECT_DOUBLE_EQ(b->animWorkReal[13], 0.925);
        }
    }
}

// With D idle, C moves her on odd t. The cells are chained from (9, 0) with the player on row -1,
// so each step starts from where the last one left her.
TEST_F(Ebril08Test, ArrowsMoveHerOnOddTurnsWhileBeamsAreIdle) {
    struct Step {
        int32_t t;
        int x, y;
    };
    Entity* boss = Start08(kDifficultyNormal, kEbril08Stage2);
    Player().y = -1;
    boss->y = 0;
    const Step steps[] = {{1, 10, -1}, {3, 8, 0}, {5, 8, -2}, {7, 10, -1}, {9, 10, -1},
                          {11, 8, -3}, {13, 8, 1}, {15, 10, -1}};
    for (const Step& s : steps) {
        RunAttack(boss, 2, s.t);
        EXPECT_EQ(std::make_tuple(boss->x, boss->y), std::make_tuple(s.x, s.y)) << s.t;
    }
    // The hand-off at t = 15 started D, so it is set idle again here. From row 3 the t = 3 move
    // keeps her at 3.
    Timer(boss, 3) = kEbril08TimerIdle;  // the hand-off at t = 15 started the beams
    boss->y = 3;
    RunAttack(boss, 2, 3);
    EXPECT_EQ(boss->y, 3) << "clamped to row 3";
}

// D's first turn returns pose 20 and moves her from (9, 1) to (10, 2) with drift -1. The beams
// appear at column 11 on her row plus the case's offsets.
TEST_F(Ebril08Test, BeamsByStageAndDifficulty) {
    struct Case {
        int difficulty;
        int32_t state;
        std::set<int> offsets;
        int32_t charge, fire;
    };
    const Case cases[] = {
        {kDifficultyEasy, kEbril08Stage2, {-2, 2}, 4, 11},
        {kDifficultyNormal, kEbril08Stage2, {-2, 2}, 3, 12},
        {kDifficultyHard, kEbril08Stage2, {-3, -2, 2, 3}, 3, 12},
        {kDifficultyEasy, kEbril08Stage4, {-2, 2}, 4, 11},
        {kDifficultyNormal, kEbril08Stage4, {-3, -2, 2, 3}, 3, 12},
        {kDifficultyEasy, kEbril08Stage6, {-3, -2, 2, 3}, 4, 11},
        {kDifficultyNightmare, kEbril08Stage8, {-4, -3, -2, 2, 3, 4}, 3, 13},
    };
    for (const Case& c : cases) {
        SetUp();
        Entity* boss = Start08(c.difficulty, c.state);
        boss->y = 1;
        EXPECT_EQ(RunAttack(boss, 3, 1), 20);
        EXPECT_EQ(std::make_tuple(boss->x, boss->y), std::make_tuple(10, 2));
        EXPECT_EQ(boss->moveWork[kEbril08WordDrift], -1);
        std::set<int> offsets;
        for (const Entity* b : Bullets(kQuinLaserKey)) {
            offsets.insert(b->y - boss->y);
            EXPECT_EQ(b->x, 11);
            EXPECT_EQ(b->kind, kQuinLaserSheet);
            EXPECT_EQ(b->spriteId, kQuinBlueEmitter);
            EXPECT_EQ(b->animationKey, kQuinLaserLook);
            EXPECT_EQ(b->moveWork[kLaserWordDirection], -1);
            EXPECT_EQ(b->moveWork[kLaserWordCharge], c.charge);
            EXPECT_EQ(b->moveWork[kLaserWordFire], c.fire);
            EXPECT_EQ(b->moveWork[kLaserWordLength], 0);
            EXPECT_EQ(b->moveWork[kLaserWordColour], 0x0000FF);
            EXPECT_NE(b->flags & kEntityNotConsumed, 0u) << "beams pass through";
        }
        EXPECT_EQ(offsets, c.offsets) << c.difficulty << "/" << c.state;
        // Handles in offset order -4, -3, -2, +2, +3, +4; empty slots 0.
        const int order[] = {-4, -3, -2, 2, 3, 4};
        for (int i = 0; i < 6; ++i) {
            const auto h = static_cast<EntityHandle>(boss->moveWork[kEbril08WordBeams + i]);
            EXPECT_EQ(h != 0, c.offsets.count(order[i]) == 1) << i;
            if (h != 0) { EXPECT_EQ(getProjectilePtr(h)->y, 2 + order[i]); }
        }
    }
}

// On HARD stage 4, D's first turn from row -1 moves her to -2 and sets drift +1.
TEST_F(Ebril08Test, BeamsDriftWithHerAndPosesFollowTheTimer) {
    Entity* boss = Start08(kDifficultyHard, kEbril08Stage4);
    boss->y = -1;
    std::vector<int32_t> poses;
    poses.push_back(RunAttack(boss, 3, 1));
    EXPECT_EQ(boss->y, -2);
    EXPECT_EQ(boss->moveWork[kEbril08WordDrift], 1);
    // One beam gone: the others still drift.
    Entity* gone = getProjectilePtr(static_cast<EntityHandle>(boss->moveWork[kEbril08WordBeams + 1]));
    ASSERT_NE(gone, nullptr);
    gone->flags = 0;
    gone->handle = 0;
    std::vector<int> rows;
    for (int t = 2; t <= 16; ++t) {
        poses.push_back(Turn(boss));
        rows.push_back(boss->y);
        for (int i : {2, 3, 4}) {
            Entity* beam = getProjectilePtr(static_cast<EntityHandle>(boss->moveWork[kEbril08WordBeams + i]));
            // Slots 2, 3 and 4 hold offsets -2, +2 and +3 from her row.
            if (beam != nullptr) { EXPECT_EQ(beam->y, boss->y + (i == 2 ? -2 : i == 3 ? 2 : 3)) << t; }
        }
    }
    // Her row holds at -2 for four turns, then rises one row every two turns and stops at 3.
    EXPECT_EQ(rows, (std::vector<int>{-2, -2, -2, -2, -1, -1, 0, 0, 1, 1, 2, 2, 3, 3, 3}));
    // Poses follow D's timer: 20 for t = 1 to 3, 21 at 4, 23 from 5 to 15 and 14 at 16, when D
    // goes back to -1.
    EXPECT_EQ(poses, (std::vector<int32_t>{20, 20, 20, 21, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 14}));
    EXPECT_EQ(Timer(boss, 3), -1);
}

// A kill in stage 6 of phase 08 switches her to the standing-defeat pattern, drops no hearts, sets
// the finished flag and marks the section as boss won.
TEST_F(Ebril08Test, LastKillEndsTheFightWithoutHearts) {
    Entity* boss = Start08(kDifficultyNormal, kEbril08Stage6);
    Turn(boss);
    const size_t hearts = Hearts().size();
    Turn(boss, true);
    EXPECT_EQ(boss->movementKey, kStandDed);
    EXPECT_EQ(Hearts().size(), hearts);
    EXPECT_NE(boss->flags & kEntityFinished, 0u);
    EXPECT_EQ(game().sectionState, kSectionStateBossWon);
}

}  // namespace
