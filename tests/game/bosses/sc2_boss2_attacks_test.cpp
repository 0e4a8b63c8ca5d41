// The trio's attacks turn by turn: phase 01's lane dance, the three phase-02
// attacks with their bullets, the comets, and phase 03's bouncing block.
#include "game/bosses/sc2_boss2.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/bosses/sc1_boss2.h"
#include "game/hud/hud_state.h"
#include "tests/game/bosses/trio_fixture.h"

namespace {

// Movement keys used to pick projectiles by the pattern that moves them. Bullets() compares them
// with movementKey, and the comet and wall tests also assign them to hand-made projectiles.
constexpr StringCode kXy = StrCode("mp_xy_movement");
constexpr StringCode kGladerush = StrCode("mp_gladerush_bullet");
constexpr StringCode kMeteor = StrCode("mp_sc2_boss2_comet1");
constexpr StringCode kBurst = StrCode("mp_sc2_boss2_comet2");
constexpr StringCode kStraight = StrCode("mp_straight_movement");

// Adds helpers that run one member's phase handler alone at a chosen step and collect what it
// fires. Each test can then check a single turn without playing the fight up to it.
class TrioAttackTest : public TrioFixture {
protected:
    // Returns the live projectiles that lack kEntityConsumed, kept only if their movementKey
    // equals movement. A movement of 0 turns the key filter off, so a key whose value is 0 could
    // not be selected on its own.
    std::vector<Entity*> Bullets(StringCode movement = 0) {
        std::vector<Entity*> out;
        for (Entity& e : live().projectiles) {
            if (e.isLive() && !(e.flags & kEntityConsumed) && (movement == 0 || e.movementKey == movement)) {
                out.push_back(&e);
            }
        }
        return out;
    }
    // Zeroing the flags drops every earlier projectile from Bullets(). The tests call this before
    // a turn so that they count only what that turn creates.
    void ClearBullets() {
        for (Entity& e : live().projectiles)
            e.flags = 0;
    }
    // One member's phase handler at step s (the value before its increase),
    // after the phase's first turn; the bullets it made.
    std::vector<Entity*> AtStep(Entity* m, StringCode phase, int s) {
        // Forces the member onto the given phase's handler, whatever phase the fight is in.
        m->movementKey = phase;
        // Marking the phase as set up skips its first-turn work, so the step word alone decides
        // what the handler does on this call.
        m->moveWork[kPhaseWordSetUp] = 1;
        m->moveWork[kPhaseWordStep] = s;
        // Cleared before the handler runs, so the returned list holds only this call's bullets.
        ClearBullets();
        // beginTurn comes before the handler, as it does in a played turn.
        m->beginTurn();
        // The handler's return value is the pose, stored as a played turn would store it. The
        // tests read it back through pose.
        m->pose = PatternRegistry::GetInstance().callMovement(m, phase);
        return Bullets();
    }
    // A bullet's own turn.
    static void Move(Entity* b) {
        // A bullet's turn has the same shape as a member's: beginTurn, then the handler registered
        // for its own movementKey. The handler's return value is not used for bullets.
        b->beginTurn();
        PatternRegistry::GetInstance().callMovement(b, b->movementKey);
    }
    // Counts bullets whose first movement word equals stepX. The phase-02 tests use that word as
    // the column step per turn.
    static int WithStep(const std::vector<Entity*>& bullets, int stepX) {
        int n = 0;
        for (const Entity* b : bullets)
            n += b->moveWork[0] == stepX ? 1 : 0;
        return n;
    }
    // The difficulty is set before Start() so that the fight starts with it. The extra Turn()
    // plays the opening turn, which is why the later tests speak of step 0 as already done.
    void StartAt(int difficulty) {
        game().difficulty = difficulty;
        Start();
        Turn();
    }
};

// Each case is checked at steps 0, 4 and 8 from a fresh fixture. Heavy bullets share the member's
// row, heaviest ones are off it, and the total must be heavy + heaviest. For example, Pomi on
// difficulty 3 gives 1 + 2 = 3 bullets, while Rone on 3 gives only the heavy one.
TEST_F(TrioAttackTest, Phase01VolleysComeFromHardAndTheHeaviestOnlyOnThePlayersRowFromDifficulty3) {
    const struct {
        int difficulty;
        int member;
        int heavy, heaviest;
    } cases[] = {
        {0, kTrioPomi, 0, 0}, {1, kTrioPomi, 0, 0}, {2, kTrioPomi, 1, 0}, {3, kTrioPomi, 1, 2},
        {4, kTrioPomi, 1, 2}, {3, kTrioRone, 1, 0}, {4, kTrioZoli, 1, 0},
    };
    for (const auto& c : cases) {
        for (int s : {0, 4, 8}) {
            // SetUp() is called by hand to reset the fixture between cases inside one test body.
            SetUp();
            StartAt(c.difficulty);
            Entity* m = member_[c.member];
            const auto bullets = AtStep(m, trioPhaseKey(c.member, 1), s);
            EXPECT_EQ(static_cast<int>(bullets.size()), c.heavy + c.heaviest)
                << c.difficulty << " " << c.member;
            int heavy = 0, heaviest = 0;
            for (const Entity* b : bullets) {
                // Every phase-01 bullet steps -2 columns per turn and starts from the member's
                // column, read through prevX.
                EXPECT_EQ(b->moveWork[0], -2);
                EXPECT_EQ(b->prevX, m->x);
                heavy += b->y == m->y ? 1 : 0;
                heaviest += b->y != m->y ? 1 : 0;
            }
            EXPECT_EQ(heavy, c.heavy);
            EXPECT_EQ(heaviest, c.heaviest);
        }
    }
    // The looks: index + 3 for the heavy bullet, index + 6 for the heaviest.
    SetUp();
    StartAt(kDifficultyNightmare);
    // This part checks the looks rather than the counts, for Pomi's A family and Zoli's star
    // bullets.
    for (const Entity* b : AtStep(Pomi(), trioPhaseKey(kTrioPomi, 1), 0)) {
        EXPECT_EQ(b->kind, kTrioBulletAFamily);
        EXPECT_EQ(b->spriteId, b->y == Pomi()->y ? 0u : 20u);
    }
    for (const Entity* b : AtStep(Zoli(), trioPhaseKey(kTrioZoli, 1), 0)) {
        EXPECT_EQ(b->kind, kStarBulletFamily);
        EXPECT_EQ(b->spriteId, 2u);
        EXPECT_EQ(b->animationKey, StrCode("ap_starBullet"));
    }
}

// Rone's step-9 swap is played on Easy and Normal. The actor's own shot is always bullets[0], and
// the partner's shot appears as a second bullet only above Easy, so bullets[1] is read only then.
TEST_F(TrioAttackTest, ASwapsPartnerFiresOnlyAboveEasy) {
    for (int d : {kDifficultyEasy, kDifficultyNormal}) {
        SetUp();
        StartAt(d);
        // Step 9: the upper member (Rone, row -1) swaps with the middle one (Pomi, row 0).
        const auto bullets = AtStep(Rone(), trioPhaseKey(kTrioRone, 1), 9);
        // After the swap Rone holds Pomi's old row 0 and Pomi holds row -1.
        EXPECT_EQ(Rone()->y, 0);
        EXPECT_EQ(Pomi()->y, -1);
        EXPECT_EQ(Rone()->x, 11) << "both advance toward the player";
        EXPECT_EQ(Pomi()->x, 11);
        ASSERT_EQ(bullets.size(), d == kDifficultyEasy ? 1u : 2u);
        EXPECT_EQ(bullets[0]->y, 0) << "the actor's shot";
        EXPECT_EQ(bullets[0]->kind, kTrioBulletBFamily) << "Rone's plain look";
        if (d != kDifficultyEasy) {
            EXPECT_EQ(bullets[1]->y, -1);
            EXPECT_EQ(bullets[1]->kind, kTrioBulletAFamily) << "Pomi's plain look";
        }
    }
}

// Plays steps 1 to 15 and checks that the rows have rotated. The lane word is checked only after
// step 16, the step on which each member's lane takes its current row.
TEST_F(TrioAttackTest, AfterTheFirstCycleTheLanesHaveRotated) {
    StartAt(kDifficultyNormal);
    Turns(15);  // steps 1 to 15 after the first turn's step 0
    EXPECT_EQ(Pomi()->y, -1);
    EXPECT_EQ(Rone()->y, 1);
    EXPECT_EQ(Zoli()->y, 0);
    Turn();  // step 16: each lane is its current row
    EXPECT_EQ(Pomi()->moveWork[kTrioWordLane], -1);
    EXPECT_EQ(Rone()->moveWork[kTrioWordLane], 1);
    EXPECT_EQ(Zoli()->moveWork[kTrioWordLane], 0);
}

// For difficulty d, Pomi starts one column inside a limit, so a two-column move would overshoot.
// On difficulty 0 she starts at x = 8, would reach 6, and stops at the near limit 7. Going back
// from 12 she would reach 14 and stops at 13.
TEST_F(TrioAttackTest, PomiKeepsBetweenHerNearAndFarLimits) {
    const int nearLimit[] = {7, 5, 5, 3, 2};
    const int farLimit[] = {13, 13, 11, 9, 10};
    for (int d = 0; d < 5; ++d) {
        for (int s : {0, 8}) {
            SetUp();
            StartAt(d);
            // Select(1) chooses the phase-02 handlers, as the rain test's assertion on Rone's
            // movementKey shows. The Turn() that follows plays that phase's first turn before
            // AtStep is called.
            Select(1);
            Turn();
            // On the player's row: two columns nearer, never past the near limit.
            Pomi()->x = nearLimit[d] + 1;
            Pomi()->y = 0;
            AtStep(Pomi(), trioPhaseKey(kTrioPomi, 2), s);
            EXPECT_EQ(Pomi()->x, nearLimit[d]) << d;
            EXPECT_EQ(Pomi()->y, 0);
            // Off it: back two, never beyond the far limit, and a row toward the player.
            live().player.y = 2;
            Pomi()->x = farLimit[d] - 1;
            AtStep(Pomi(), trioPhaseKey(kTrioPomi, 2), s);
            EXPECT_EQ(Pomi()->x, farLimit[d]) << d;
            EXPECT_EQ(Pomi()->y, 1);
            live().player.y = 0;
        }
    }
}

// Each case lists how many fast bullets step by the given column step, and how many slow bullets
// step -1. On difficulty 3 that is four bullets at -4 plus one slow one. The fast count and the
// step grow together with difficulty.
TEST_F(TrioAttackTest, PomisStreaksGrowWithTheDifficulty) {
    const struct {
        int difficulty;
        int fast, step, slow;
    } cases[] = {{0, 2, -2, 0}, {1, 3, -3, 0}, {2, 3, -3, 1}, {3, 4, -4, 1}, {4, 4, -4, 1}};
    for (const auto& c : cases) {
        SetUp();
        StartAt(c.difficulty);
        Select(1);
        Turn();
        const auto bullets = AtStep(Pomi(), trioPhaseKey(kTrioPomi, 2), 5);  // one row below
        EXPECT_EQ(Pomi()->pose, kTrioPose2);
        EXPECT_EQ(WithStep(bullets, c.step), c.fast) << c.difficulty;
        EXPECT_EQ(WithStep(bullets, -1), c.slow) << c.difficulty;
        for (const Entity* b : bullets) {
            EXPECT_EQ(b->y, Pomi()->y + 1);
            EXPECT_EQ(b->spriteId, 4u);
            // The slow bullet uses the plain straight look and the fast ones the trail look. That
            // split is what the look tests draw.
            EXPECT_EQ(b->animationKey, b->moveWork[0] == -1 ? StrCode("ap_generic_bullet_straight")
                                                            : StrCode("ap_speedy_trail_bullet"));
        }
    }
}

// Whatever the difficulty, step 4 moves Rone to the player's row -2. Only the number of B-family
// xy bullets fired from her new cell changes: 0, 3 and 5.
TEST_F(TrioAttackTest, RonesStep4OnEasyTakesThePlayersRowWithoutABurst) {
    const struct {
        int difficulty;
        size_t burst;
    } cases[] = {{kDifficultyEasy, 0}, {kDifficultyNormal, 3}, {kDifficultyHard, 5}};
    for (const auto& c : cases) {
        SetUp();
        Train(3);
        StartAt(c.difficulty);
        Select(1);
        Turn();
        live().player.y = -2;
        AtStep(Rone(), trioPhaseKey(kTrioRone, 2), 4);
        EXPECT_EQ(Rone()->y, -2);
        EXPECT_EQ(Rone()->pose, kTrioPose18);
        size_t burst = 0;
        for (const Entity* b : Bullets(kXy)) {
            if (b->kind != kTrioBulletBFamily) continue;  // the rain falls from the gleam sheet
            ++burst;
            EXPECT_EQ(b->spriteId, 8u);
            EXPECT_EQ(b->moveWork[0], -1);
            // The burst bullets start on Rone's new cell, with prevX and prevY at her position,
            // and step -1 column per turn.
            EXPECT_EQ(b->prevX, Rone()->x);
            EXPECT_EQ(b->prevY, -2);
        }
        EXPECT_EQ(burst, c.burst) << c.difficulty;
    }
}

// The step-1 call makes nothing and the step-3 call makes one drop. The drop then falls from row
// -6 to row -2 in eight of its own turns, one row every two turns, and stays in column 0.
TEST_F(TrioAttackTest, TheFirstRainDropFallsInColumn0FromRowMinus6ARowEveryTwoTurns) {
    Train(3);
    StartAt(kDifficultyNormal);
    Select(1);
    Turn();  // Rone's first turn: step 0
    ASSERT_EQ(Rone()->movementKey, trioPhaseKey(kTrioRone, 2));
    EXPECT_TRUE(AtStep(Rone(), trioPhaseKey(kTrioRone, 2), 1).empty());
    const auto drops = AtStep(Rone(), trioPhaseKey(kTrioRone, 2), 3);  // after it, step 4: one drop on NORMAL
    ASSERT_EQ(drops.size(), 1u);
    Entity* drop = drops[0];
    EXPECT_EQ(drop->x, 0) << "the second RAIN entry";
    EXPECT_EQ(drop->y, -6);
    EXPECT_EQ(drop->kind, kGleamBulletFamily);
    EXPECT_EQ(drop->spriteId, 4u);
    EXPECT_EQ(drop->animationKey, StrCode("ap_soft_illuminated_bullet"));
    // This is the rain's preset size. The look tests show that a size of 1.6 is kept when the
    // bullet is drawn.
    EXPECT_DOUBLE_EQ(drop->animWorkReal[11], 1.6);
    EXPECT_EQ(Rone()->moveWork[2], 1);
    for (int turn = 1; turn <= 8; ++turn)
        Move(drop);
    EXPECT_EQ(drop->y, -2) << "after eight turns";
    EXPECT_EQ(drop->x, 0);
}

// Each difficulty runs both comet kinds by hand. A meteor moves one column left and one row down,
// and leaves a straight star bullet on its old cell except on Easy. A burst whose countdown is 1
// reaches 0 on its first move, splits into two xy bullets only from Lunatic up, and is consumed on
// its next move.
TEST_F(TrioAttackTest, OnEasyCometsLeaveNoTrailAndOnlyDifficulty3BurstsSplit) {
    for (int d = 0; d < 5; ++d) {
        SetUp();
        StartAt(d);
        Entity* comet = createProjectile();
        // The difficulty is set on the projectile itself, because the comet here is made directly
        // rather than fired by Zoli.
        comet->difficulty = d;
        comet->x = 5;
        comet->y = -2;
        comet->movementKey = kMeteor;
        comet->moveWork[0] = 1;
        Move(comet);
        EXPECT_EQ(comet->x, 4);
        EXPECT_EQ(comet->y, -1);
        const auto trail = Bullets(kStraight);
        ASSERT_EQ(trail.size(), d == kDifficultyEasy ? 0u : 1u) << d;
        if (!trail.empty()) {
            EXPECT_EQ(trail[0]->x, 5);
            EXPECT_EQ(trail[0]->y, -2);
            EXPECT_EQ(trail[0]->kind, kStarBulletFamily);
            EXPECT_EQ(trail[0]->spriteId, 5u);
            EXPECT_DOUBLE_EQ(trail[0]->animWorkReal[10], 1.2);
        }
        // Cleared so that the meteor's trail bullet is not counted with the burst's split.
        ClearBullets();
        Entity* burst = createProjectile();
        burst->difficulty = d;
        burst->x = 1;
        burst->y = 2;
        burst->movementKey = kBurst;
        burst->moveWork[0] = 1;
        Move(burst);
        EXPECT_EQ(burst->moveWork[0], 0);
        EXPECT_EQ(Bullets(kXy).size(), d >= kDifficultyLunatic ? 2u : 0u) << d;
        Move(burst);
        EXPECT_TRUE(burst->flags & kEntityConsumed) << "spent the turn after";
    }
}

// From row 3 the meteor still makes its move to row 4, and it is consumed on that same move.
TEST_F(TrioAttackTest, AMeteorBelowRow3IsConsumed) {
    StartAt(kDifficultyEasy);
    Entity* comet = createProjectile();
    comet->x = 5;
    comet->y = 3;
    comet->movementKey = kMeteor;
    comet->moveWork[0] = 1;
    Move(comet);
    EXPECT_EQ(comet->y, 4);
    EXPECT_TRUE(comet->flags & kEntityConsumed);
}

// The comet's previous cell, one column right and one row above its start, gives it a step of (-1,
// +1). From (4, -4), five moves reach (-1, 1), the player's cell at launch, even though the player
// then moves to column 2.
TEST_F(TrioAttackTest, AnAimedCometReachesThePlayersCellAfterFiveMoves) {
    Train(4);
    StartAt(kDifficultyNormal);
    Select(1);
    Turn();
    live().player.x = -1;
    live().player.y = 1;
    AtStep(Zoli(), trioPhaseKey(kTrioZoli, 2), 5);  // step 6 after it: an aimed comet on NORMAL
    const auto comets = Bullets(kBurst);
    ASSERT_EQ(comets.size(), 1u);
    Entity* comet = comets[0];
    EXPECT_EQ(comet->x, 4);
    EXPECT_EQ(comet->y, -4);
    EXPECT_EQ(comet->prevX, 5);
    EXPECT_EQ(comet->prevY, -5);
    live().player.x = 2;  // it aims where the player stood
    for (int i = 0; i < 5; ++i)
        Move(comet);
    EXPECT_EQ(comet->x, -1);
    EXPECT_EQ(comet->y, 1);
}

// First checks Zoli's row at chosen steps, then one meteor pair. Setting moveWork[2] to 9 selects
// the table entry whose pair falls at columns 9 and 3, and the index reads 10 afterwards.
TEST_F(TrioAttackTest, ZoliWalksHerRowsAndThrowsMeteorPairsFromTheTables) {
    Train(4);
    StartAt(kDifficultyNormal);
    Select(1);
    Turn();  // step 0
    // The row is 0 up to step 7, -1 from step 8 to 15, 0 at step 16, 1 from step 24 to 31, and 0
    // again at step 32. The column stays 11 throughout.
    const struct { int s, row; } rows[] = {{7, 0}, {8, -1}, {15, -1}, {16, 0}, {24, 1}, {31, 1}, {32, 0}};
    for (const auto& r : rows) {
        AtStep(Zoli(), trioPhaseKey(kTrioZoli, 2), r.s);
        EXPECT_EQ(Zoli()->y, r.row) << r.s;
        EXPECT_EQ(Zoli()->x, 11);
    }
    Zoli()->moveWork[2] = 9;
    AtStep(Zoli(), trioPhaseKey(kTrioZoli, 2), 2);  // step 3: a meteor pair on NORMAL
    const auto meteors = Bullets(kMeteor);
    ASSERT_EQ(meteors.size(), 2u);
    EXPECT_EQ(meteors[0]->x, 9);
    EXPECT_EQ(meteors[1]->x, 3);
    for (const Entity* m : meteors) {
        EXPECT_EQ(m->y, -6);
        // Each meteor's previous cell is one column right and one row up. This gives the same (-1,
        // +1) move that the meteor test shows.
        EXPECT_EQ(m->prevX, m->x + 1);
        EXPECT_EQ(m->prevY, -7);
        EXPECT_EQ(m->spriteId, 6u);
    }
    EXPECT_EQ(Zoli()->moveWork[2], 10);
}

TEST_F(TrioAttackTest, GladerushBulletsLeaveOnlyPastTheFieldInTheirDirection) {
    StartAt(kDifficultyNormal);
    const struct {
        int x, y, sx, sy;
        bool gone;
    } cases[] = {
        {0, -3, 0, -1, true},  {0, -2, 0, -1, false}, {0, 3, 0, 1, true},  {0, -4, 0, 1, false},
        {-10, 0, -1, 0, true}, {-9, 0, -1, 0, false}, {10, 0, 1, 0, true}, {11, 0, -1, 0, false},
    };
    for (const auto& c : cases) {
        ClearBullets();
        Entity* b = createProjectile();
        b->x = c.x;
        b->y = c.y;
        b->movementKey = kGladerush;
        b->moveWork[0] = c.sx;
        b->moveWork[1] = c.sy;
        b->moveWork[2] = 1;
        Move(b);
        EXPECT_EQ(b->x, c.x + c.sx);
        EXPECT_EQ(b->y, c.y + c.sy);
        EXPECT_EQ((b->flags & kEntityConsumed) != 0, c.gone) << c.x << "," << c.y;
    }
}

// ---- phase 03 ----

class TrioBlockTest : public TrioAttackTest {
protected:
    // StartAt plays the opening turn, and Select(2) then chooses the phase-03 handlers. The next
    // Turn() is phase 03's first turn, step 1.
    void StartPhase03(int difficulty) {
        StartAt(difficulty);
        Select(2);
    }
    Entity* Dummy() { return findEnemyByMovement(StrCode("mp_sc2_boss2_3fdummy03")); }
};

// Steps 1 to 3 bring Pomi, Rone and Zoli, one per step, to cell (9, 0). Step 5 forms the
// two-by-two block: Pomi on (9, -1), Rone on (10, -1), Zoli on (9, 0) and the dummy on (10, 0).
TEST_F(TrioBlockTest, TheMembersGatherOnOneCellAndTheDummyIsMadeOnce) {
    StartPhase03(kDifficultyNormal);
    Turn();  // the first turn: step 1
    EXPECT_EQ(Pomi()->x, 9);
    EXPECT_EQ(Pomi()->y, 0);
    EXPECT_EQ(Pomi()->pose, kTrioPose1);
    EXPECT_EQ(Rone()->x, 11);
    EXPECT_EQ(Zoli()->x, 13);
    ASSERT_NE(Dummy(), nullptr);
    EXPECT_EQ(Dummy()->hp, kTrioDummyHp);
    EXPECT_EQ(countEnemiesByMovement(StrCode("mp_sc2_boss2_3fdummy03")), 1);
    EXPECT_TRUE(Pomi()->flags & kEntityFirstGroup);
    // Defence 5000 is the shield. The next test sees it drop to 0 from block turn 3.
    EXPECT_EQ(Pomi()->defence, 5000);
    Turn();  // step 2
    EXPECT_EQ(Rone()->x, 9);
    EXPECT_EQ(Rone()->y, 0);
    EXPECT_EQ(Zoli()->x, 13);
    Turn();  // step 3
    EXPECT_EQ(Zoli()->x, 9);
    EXPECT_EQ(Zoli()->y, 0);
    Turn();  // step 4
    EXPECT_EQ(countEnemiesByMovement(StrCode("mp_sc2_boss2_3fdummy03")), 1);
    EXPECT_EQ(Pomi()->animWork[kTrioAnimFormation], 0);
    Turn();  // step 5: the block
    EXPECT_EQ(Pomi()->moveWork[kPhase03WordFormed], 1);
    EXPECT_EQ(Pomi()->x, 9);
    EXPECT_EQ(Pomi()->y, -1);
    EXPECT_EQ(Rone()->x, 10);
    EXPECT_EQ(Rone()->y, -1);
    EXPECT_EQ(Zoli()->x, 9);
    EXPECT_EQ(Zoli()->y, 0);
    EXPECT_EQ(Dummy()->x, 10);
    EXPECT_EQ(Dummy()->y, 0);
    for (Entity* m : member_)
        EXPECT_EQ(m->animWork[kTrioAnimFormation], 1);
}

// Block turn 0 is the fifth phase-03 turn. Defence holds at 5000 through block turn 2. The origin
// move is already active on block turn 2, and its target and 30-frame length are checked from turn
// 3.
TEST_F(TrioBlockTest, TheBlockIsShieldedForThreeTurnsThenTheFieldCentresAndPomiMoves) {
    StartPhase03(kDifficultyNormal);
    Turns(5);  // the block forms: block turn 0
    for (int blockTurn = 0; blockTurn <= 5; ++blockTurn) {
        if (blockTurn > 0) Turn();
        for (Entity* m : member_)
            EXPECT_EQ(m->defence, blockTurn <= 2 ? 5000 : 0) << blockTurn;
        EXPECT_EQ(hudState().originMoveActive != 0, blockTurn >= 2)
            << "the dummy runs a step ahead: " << blockTurn;
        if (blockTurn >= 3) {
            EXPECT_DOUBLE_EQ(hudState().originMoveToX, kTrioCentredOriginX);
            EXPECT_EQ(hudState().originMoveFrames, 30);
        }
        // Turn 4 moves her up and left to (8, -2); turn 5 meets the top wall and holds.
        const int wantX = blockTurn < 4 ? 9 : 8;
        EXPECT_EQ(Pomi()->x, wantX) << blockTurn;
        // Rone stays one column right of Pomi and Zoli one row below her, so the block moves as
        // one piece.
        EXPECT_EQ(Rone()->x, Pomi()->x + 1);
        EXPECT_EQ(Zoli()->y, Pomi()->y + 1);
        // The pose alternates with the block turn's parity.
        EXPECT_EQ(Pomi()->pose, blockTurn % 2 == 0 ? kTrioPose2 : kTrioPose18);
    }
}

// On each difficulty, the first three block turns each produce four straight contact bullets with
// sprite 18, one per block cell. Their attack level is 1, 2, 2, 3, 3 by difficulty. They do not
// move, since prevX equals x.
TEST_F(TrioBlockTest, ContactBulletsStandOnEveryBlockCellOnEveryBlockTurn) {
    const int level[] = {1, 2, 2, 3, 3};
    for (int d = 0; d < 5; ++d) {
        SetUp();
        StartPhase03(d);
        Turns(4);
        for (int blockTurn = 0; blockTurn < 3; ++blockTurn) {
            ClearBullets();
            Turn();
            std::vector<Entity*> contact;
            for (Entity* b : Bullets(kStraight)) {
                if (b->spriteId == 18u) contact.push_back(b);
            }
            ASSERT_EQ(contact.size(), 4u) << d << " turn " << blockTurn;
            for (const Entity* b : contact) {
                EXPECT_EQ(b->attackLevel, level[d]);
                EXPECT_EQ(b->kind, 0u);
                EXPECT_EQ(b->prevX, b->x);
                EXPECT_EQ(b->moveWork[3], 1);
            }
        }
    }
}

// A wall is counted as five gladerush bullets that entered column 15 from column 16 this turn.
// Walls must come on block turn 1 and then every period: turns 1 and 9 for period 8, and turns 1,
// 5 and 9 for period 4.
TEST_F(TrioBlockTest, WallsComeOnBlockTurn1AndEveryPeriod) {
    const struct {
        int difficulty, period;
    } cases[] = {{kDifficultyNormal, 8}, {kDifficultyHard, 8}, {kDifficultyLunatic, 4}};
    for (const auto& c : cases) {
        SetUp();
        StartPhase03(c.difficulty);
        Turns(4);
        std::vector<int> wallTurns;
        for (int blockTurn = 0; blockTurn <= 10; ++blockTurn) {
            ClearBullets();
            Turn();
            int wall = 0;
            for (const Entity* b : Bullets(kGladerush))
                wall += b->x == 15 && b->prevX == 16 ? 1 : 0;
            if (wall > 0) {
                EXPECT_EQ(wall, 5);
                wallTurns.push_back(blockTurn);
            }
        }
        std::vector<int> want;
        for (int t = 1; t <= 10; t += c.period)
            want.push_back(t);
        EXPECT_EQ(wallTurns, want) << c.difficulty;
    }
}

// Pomi is put at (8, -2) heading (+1, -1), against the right and top walls. The turn reverses both
// directions, keeps her cell, fires one volley of four gleam bullets, and leaves the screen shake
// at 15 or above.
TEST_F(TrioBlockTest, ACornerReversesBothFiresOneVolleyAndHolds) {
    StartPhase03(kDifficultyNormal);
    Turns(9);  // block turn 4: Pomi has begun to move
    // Pomi against the top and right walls at once.
    Pomi()->x = 8;
    Pomi()->y = -2;
    Pomi()->moveWork[kPhase03WordDx] = 1;
    Pomi()->moveWork[kPhase03WordDy] = -1;
    // The shake is read before the turn, so the check also holds if it was already above 15.
    const double shake = game().screenShake;
    ClearBullets();
    Turn();
    EXPECT_EQ(Pomi()->x, 8);
    EXPECT_EQ(Pomi()->y, -2);
    EXPECT_EQ(Pomi()->moveWork[kPhase03WordDx], -1);
    EXPECT_EQ(Pomi()->moveWork[kPhase03WordDy], 1);
    int volley = 0;
    for (const Entity* b : Bullets(kGladerush))
        volley += b->kind == kGleamBulletFamily ? 1 : 0;
    EXPECT_EQ(volley, 4) << "one volley: up from the top pair, down from the bottom pair";
    EXPECT_GE(game().screenShake, std::max(shake, 15.0));
}

// At (8, 0) heading (+1, -1) on Easy, only the right wall is met. dx reverses, dy keeps -1, she
// holds her column, and no gleam bullet is fired.
TEST_F(TrioBlockTest, OnEasyASideWallAloneFiresNothing) {
    StartPhase03(kDifficultyEasy);
    Turns(9);
    Pomi()->x = 8;
    Pomi()->y = 0;
    Pomi()->moveWork[kPhase03WordDx] = 1;
    Pomi()->moveWork[kPhase03WordDy] = -1;
    ClearBullets();
    Turn();
    EXPECT_EQ(Pomi()->x, 8) << "held against the wall";
    EXPECT_EQ(Pomi()->moveWork[kPhase03WordDx], -1);
    EXPECT_EQ(Pomi()->moveWork[kPhase03WordDy], -1);
    for (const Entity* b : Bullets(kGladerush))
        EXPECT_NE(b->kind, kGleamBulletFamily);
}

// Steps the origin move to completion both before and after the kill, so that a stale move would
// show in fieldOriginX. One large hit on Pomi's cell finishes all three members, and the dummy is
// gone one turn later.
TEST_F(TrioBlockTest, AStoryKillInPhase03LeavesTheFieldCentred) {
    StartPhase03(kDifficultyNormal);
    Turns(9);
    // One step followed by 40 more is longer than the 30-frame move, so the origin has arrived
    // before the first check.
    hudState().stepFieldOriginMove();
    for (int i = 0; i < 40; ++i)
        hudState().stepFieldOriginMove();
    EXPECT_DOUBLE_EQ(game().fieldOriginX, kTrioCentredOriginX);
    damageAtCell(Pomi()->x, Pomi()->y, 100000, false);
    Turn();
    for (Entity* m : member_)
        EXPECT_TRUE(m->flags & kEntityFinished);
    for (int i = 0; i < 40; ++i)
        hudState().stepFieldOriginMove();
    EXPECT_DOUBLE_EQ(game().fieldOriginX, kTrioCentredOriginX);
    Turn();
    EXPECT_EQ(Dummy(), nullptr) << "the dummy frees itself";
}

}  // namespace
