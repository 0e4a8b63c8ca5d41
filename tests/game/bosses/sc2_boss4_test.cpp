// Ebril: the timed phase 01 and its ring shots, the field she reshapes, the
// volleys of phases 02 to 05, the coal golem, her end handlers and selector,
// the chair and the looks.
#include "game/bosses/sc2_boss4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "game/hud/hud_state.h"
#include "game/player/random_drops.h"
#include "game/scenes/ending_choice.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// Drives Ebril's registered patterns one turn at a time through the shared boss fixture, then
// checks her position, phase key, pickups, field extents and the bullets she leaves behind.
// EbrilTest::SetUp registers the stage patterns and selects scenario 2, stage 4. StartEbril then
// reshapes a fixture boss into Ebril at a chosen phase key. Turn runs one boss turn and returns
// the pose, Bullets gathers shots by movement key, and Draw with CaptureJobs exposes the drawing
// jobs. Tests that loop over cases call SetUp again so that each case starts from a fresh game and
// field.
constexpr StringCode kE01 = StrCode("mp_sc2_boss4_ebril01");
constexpr StringCode kE02 = StrCode("mp_sc2_boss4_ebril02");
constexpr StringCode kE03 = StrCode("mp_sc2_boss4_ebril03");
constexpr StringCode kE04 = StrCode("mp_sc2_boss4_ebril04");
constexpr StringCode kE05 = StrCode("mp_sc2_boss4_ebril05");
// The defeat, practice-win and field-ready keys are written straight into movementKey by the
// end-handler tests, or expected there once a phase ends.
constexpr StringCode kSitDed = StrCode("mp_sc2_boss4_ebril_sitdown_ded");
constexpr StringCode kSitWin = StrCode("mp_sc2_boss4_ebril_sitdown_win_p");
constexpr StringCode kStandDed = StrCode("mp_sc2_boss4_ebril_stand_ded");
constexpr StringCode kDedP = StrCode("mp_sc2_boss4_ebril_ded_p");
constexpr StringCode kReady = StrCode("mp_sc2_boss4_7x7ready");
// Key shared by the ring kunai and the volley kunai, so Bullets(kXy) counts every kunai of any
// phase.
constexpr StringCode kXy = StrCode("mp_xy_movement");
constexpr StringCode kGolem = StrCode("mp_coalgolem_bullet");

class EbrilTest : public BossFightFixture {
protected:
    // Pattern registration must come before StartEbril gives the boss a phase key, or the turn
    // would find no handler for it.
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc2Boss4Patterns();
        game().scenario = 2;
        game().stage = 4;
    }
    // Builds the boss through StartTovia and then overwrites the fields Ebril's handlers read. The
    // phase key defaults to phase 01, so most tests begin at the timed phase.
    Entity* StartEbril(int difficulty, StringCode phase = kE01) {
        Entity* boss = StartTovia(difficulty);
        boss->kind = kEbrilFamily;
        boss->animationKey = StrCode("ap_ebril");
        // 1200 makes the phase-01 midpoint check easy to read: after 59 steps the hp sits at 600,
        // half of it.
        boss->hp = boss->maxHp = 1200;
        boss->phaseCount = 8;
        boss->movementKey = phase;
        return boss;
    }
    Entity& Player() { return live().player; }
    // An extent n on every side gives a field 2n+1 cells wide, so 2 is the five-by-five and 3 the
    // seven-by-seven named in the tests.
    void SetBounds(int n) {
        GameControl& g = game();
        g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = n;
    }
    // Items are counted by sprite frame, not by kind, and any kind other than the heart is matched
    // against the power frame.
    int Items(int32_t kind) {
        int n = 0;
        const StringCode frame = kind == kSmallPickupHeart ? kSmallPickupHeartFrame : kSmallPickupPowerFrame;
        for (const Entity& e : live().items) n += e.isLive() && e.spriteId == frame ? 1 : 0;
        return n;
    }
    // The steps of phase 01 on which kunai were fired (turns run one by one).
    std::vector<int> FiringSteps(Entity* boss, int last) {
        std::vector<int> steps;
        for (int s = 1; s <= last; ++s) {
            // A step counts as firing only when the kunai list has grown during that turn.
            const size_t before = Bullets(kXy).size();
            Turn(boss);
            if (Bullets(kXy).size() > before) steps.push_back(s);
        }
        return steps;
    }
};

// ---- phase 01 ----

TEST_F(EbrilTest, PhaseOneEndsAtStepSixtyWhateverHerHp) {
    Entity* boss = StartEbril(kDifficultyNormal);
    // Steps 1 to 59 must all stay in phase 01; the counter in the message pinpoints the first step
    // that left it.
    for (int s = 1; s < 60; ++s) {
        Turn(boss);
        ASSERT_EQ(boss->movementKey, kE01) << s;
    }
    EXPECT_EQ(boss->hp, 600);
    // Hearts are sampled before the 60th turn, so the +2 below measures only the drop from the
    // kill turn.
    const int hearts = Items(kSmallPickupHeart);
    EXPECT_EQ(Turn(boss), kEbrilSeatedDefeatPose);
    EXPECT_EQ(boss->movementKey, kSitDed);
    EXPECT_EQ(Items(kSmallPickupHeart), hearts + 2);
    EXPECT_EQ(boss->phasesCleared, 1) << "the step-60 turn is the kill turn";
}

TEST_F(EbrilTest, PhaseOneWithHpEmptiedStandsAsideShoweringPickups) {
    Entity* boss = StartEbril(kDifficultyNormal);
    // Nine ordinary turns first, so that emptying the hp falls in the middle of the phase rather
    // than on its opening step.
    for (int s = 1; s <= 9; ++s) Turn(boss);
    boss->hp = 0;
    std::vector<int> hearts, powers;
    for (int s = 10; s <= 13; ++s) {
        Turn(boss);
        // Standing aside means she holds (8, 0) on every one of these turns.
        EXPECT_EQ(boss->x, 8);
        EXPECT_EQ(boss->y, 0);
        EXPECT_TRUE(Bullets().empty()) << "every turn cancels all bullets";
        hearts.push_back(Items(kSmallPickupHeart));
        powers.push_back(Items(kSmallPickupPower));
        EXPECT_EQ(boss->movementKey, kE01) << "attack below 5000: the phase goes on";
    }
    // Word 2 runs 1, 2, 3, 4: a heart, a third power pickup, nothing, a heart.
    EXPECT_EQ(hearts, (std::vector<int>{1, 1, 1, 2}));
    // Power totals read 2 on the first of these turns, then climb by 3, 2 and 2.
    EXPECT_EQ(powers, (std::vector<int>{2, 5, 7, 9}));
}

TEST_F(EbrilTest, PhaseOneEndsEarlyOnlyWithAStrongAttack) {
    // 4999 and 5000 sit on either side of the threshold; SetUp resets the fixture between the two
    // runs.
    for (int attack : {4999, 5000}) {
        SetUp();
        Entity* boss = StartEbril(kDifficultyNormal);
        Player().attackLevel = attack;
        Turn(boss);
        boss->hp = 0;
        Turn(boss);
        // Only the 5000 run reaches the seated defeat key on the turn after her hp is emptied; the
        // 4999 run stays in phase 01.
        EXPECT_EQ(boss->movementKey == kSitDed, attack >= 5000) << attack;
    }
}

TEST_F(EbrilTest, SingleSectionPracticeTimeOutRestartsThroughTheSpawner) {
    GameControl& g = game();
    g.training = 1;
    g.trainingSection = 1;
    // The time-out is recorded in this spawner's kPracticeWordRestart word, so the spawner is
    // created before the boss runs.
    Entity* spawner = createSpawner(0, StrCode("ap_spawner_practiceMode"));
    Entity* boss = StartEbril(kDifficultyNormal);
    // Sixty turns reach the phase-01 time-out without any damage being dealt.
    for (int s = 1; s <= 60; ++s) Turn(boss);
    EXPECT_EQ(spawner->moveWork[kPracticeWordRestart], 1);
    EXPECT_EQ(boss->movementKey, kSitWin);
    EXPECT_TRUE(boss->flags & kEntityGuarded);
}

TEST_F(EbrilTest, PhaseOneSetsTheFiveByFiveFieldButNotWhileSimulating) {
    SetBounds(3);
    game().fieldOriginX = 400.0;
    // While simulating, the first turn must leave the extents at 3 and start no HUD origin move.
    game().simulating = 1;
    Entity* boss = StartEbril(kDifficultyNormal);
    Turn(boss);
    EXPECT_EQ(game().fieldExtentLeft, 3);
    EXPECT_FALSE(hudState().originMoveActive);
    game().simulating = 0;
    // The second half repeats the setup without simulating: the extents shrink to 2 and the origin
    // is asked to move from 400 to 225.
    SetUp();
    SetBounds(3);
    game().fieldOriginX = 400.0;
    boss = StartEbril(kDifficultyNormal);
    Turn(boss);
    EXPECT_EQ(boss->x, 12);
    EXPECT_EQ(game().fieldExtentLeft, 2);
    EXPECT_EQ(game().fieldExtentDown, 2);
    EXPECT_DOUBLE_EQ(hudState().originMoveToX, 225.0);
}

TEST_F(EbrilTest, EasyRingBlocksFireThreeStepsInFour) {
    Entity* boss = StartEbril(kDifficultyEasy);
    const std::vector<int> steps = FiringSteps(boss, 32);
    // Fire blocks of 10 steps start at step 1 and step 17, and every fourth step inside a block is
    // skipped (4 and 8, then 19 and 23). Steps 11 to 16 and 27 to 32 fire nothing.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 5, 6, 7, 9, 10, 17, 18, 20, 21, 22, 24, 25, 26}));
}

TEST_F(EbrilTest, RingKunaiDelayAndBlockLengthByDifficulty) {
    // Both tables are indexed by the difficulty value, from Easy up to Nightmare.
    const int delay[] = {3, 3, 2, 2, 1};
    const int length[] = {10, 12, 12, 14, 14};
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        SetUp();
        Entity* boss = StartEbril(d);
        Turn(boss);
        std::multiset<int> delays;
        for (Entity* k : Bullets(kXy)) {
            // Only kunai whose moveWork[0] is -1 are counted here; the ring test marks its faster
            // shot with -2.
            if (k->moveWork[0] == -1) delays.insert(k->moveWork[3]);
        }
        EXPECT_EQ(delays.count(delay[d]), 4u) << d;
        int last = 0;
        for (int s = 2; s <= 16; ++s) {
            // The last step in 2 to 16 whose turn returns 4 gives the block length, for example 10
            // on Easy and 14 on Nightmare.
            if (Turn(boss) == 4) last = s;
        }
        EXPECT_EQ(last, length[d]) << d;
    }
}

TEST_F(EbrilTest, RingShotsOfStepOneLeaveHerCellOnTheRing) {
    Entity* boss = StartEbril(kDifficultyLunatic);
    // On Lunatic the first turn returns 3.
    EXPECT_EQ(Turn(boss), 3);
    // s = 1: T[i0] = T1, T[i6] = T7, T[j3] = T2, T[j9] = T8, fast T[i0] = T1.
    std::multiset<std::tuple<int, int, int, int>> got;
    for (Entity* k : Bullets(kXy)) {
        // Each shot is keyed by its offset from her cell at x 12, its sprite id and its
        // moveWork[0] marker. A multiset keeps the two shots at (-2, -1) apart.
        got.insert({k->x - 12, k->y, static_cast<int>(k->spriteId), k->moveWork[0]});
        EXPECT_EQ(k->prevX, 12);
    }
    const std::multiset<std::tuple<int, int, int, int>> want{
        {-2, -1, 8, -1}, {2, 1, 2, -1}, {-1, -2, 16, -1}, {1, 2, 22, -1}, {-2, -1, 18, -2}};
    EXPECT_EQ(got, want);
}

TEST_F(EbrilTest, MovesComeAfterThatStepsShots) {
    Entity* boss = StartEbril(kDifficultyLunatic);
    // Thirteen turns first, so the next turn is one on which she both fires and moves.
    for (int s = 1; s < 14; ++s) Turn(boss);
    const size_t before = Bullets(kXy).size();
    Turn(boss);
    // She ends that turn at (11, 1), yet every new shot records (12, 0) as its previous cell, so
    // the shots were placed before she moved.
    EXPECT_EQ(boss->x, 11);
    EXPECT_EQ(boss->y, 1);
    ASSERT_GT(Bullets(kXy).size(), before);
    // The range from `before` assumes new kunai are appended at the end of the list.
    for (size_t i = before; i < Bullets(kXy).size(); ++i) {
        EXPECT_EQ(Bullets(kXy)[i]->prevX, 12) << "left from (12, 0)";
        EXPECT_EQ(Bullets(kXy)[i]->prevY, 0);
    }
}

// ---- the field after phase 01 ----

TEST_F(EbrilTest, DefeatAfterPhaseOneMovesThenGrowsTheField) {
    Entity* boss = StartEbril(kDifficultyNormal);
    for (int s = 1; s <= 60; ++s) Turn(boss);
    EXPECT_DOUBLE_EQ(hudState().originMoveToX, 335.0) << "moved on the kill turn";
    EXPECT_EQ(game().fieldExtentLeft, 2);
    // The field grows to 3 on every side one turn after the kill turn, not on the kill turn
    // itself.
    Turn(boss);
    EXPECT_EQ(game().fieldExtentLeft, 3);
    EXPECT_EQ(game().fieldExtentRight, 3);
    EXPECT_EQ(game().fieldExtentUp, 3);
    EXPECT_EQ(game().fieldExtentDown, 3);
    Turn(boss);
    Turn(boss);
    EXPECT_EQ(boss->movementKey, kE02) << "the selector on the fourth turn";
}

TEST_F(EbrilTest, SevenBySevenReadyLaysTheFieldAndStands) {
    Entity* boss = StartEbril(kDifficultyNormal, kReady);
    // The ready key returns pose 0, lays the seven-by-seven field and its origin move to 335, and
    // clears movementKey to 0.
    EXPECT_EQ(Turn(boss), 0);
    EXPECT_EQ(game().fieldExtentUp, 3);
    EXPECT_DOUBLE_EQ(hudState().originMoveToX, 335.0);
    EXPECT_EQ(boss->movementKey, 0u);
}

TEST_F(EbrilTest, PracticeDefeatMovesTheFieldOnlyInTheWholeFight) {
    // Section 99 stands for the whole fight and section 1 for a single section; each run starts
    // from a fresh SetUp.
    for (int section : {1, 99}) {
        SetUp();
        game().training = 1;
        game().trainingSection = section;
        // This second live enemy, with 50 hp, shows that the defeat handler kills everything else
        // on the field.
        Entity* other = createEnemy();
        other->flags = kEntityLive;
        other->hp = 50;
        Entity* boss = StartEbril(kDifficultyNormal);
        // Section 99 starts with no phases cleared, section 1 with one.
        boss->phasesCleared = section == 99 ? 0 : 1;
        boss->movementKey = kDedP;
        Turn(boss, true);
        EXPECT_EQ(other->hp, 0);
        EXPECT_TRUE(other->flags & kEntityDying);
        EXPECT_TRUE(other->flags & kEntityKilled);
        Turn(boss);
        // Only the whole-fight run grows the field to 3; the single-section run keeps it at 2.
        EXPECT_EQ(game().fieldExtentLeft, section == 99 ? 3 : 2) << section;
    }
}

TEST_F(EbrilTest, BossRushWonWithoutAnUnlock) {
    game().training = 1;
    game().trainingStage = 99;
    game().trainingSection = 99;
    Entity* boss = StartEbril(kDifficultyNormal);
    // With 7 of the 8 phases cleared, this defeat finishes the fight.
    boss->phasesCleared = 7;
    boss->movementKey = kDedP;
    Turn(boss, true);
    EXPECT_TRUE(boss->flags & kEntityFinished);
    EXPECT_EQ(game().sectionState, kSectionStateBossWon);
    // A boss-rush win sets the finished flag and the won section state, but unlocks no practice
    // mode.
    EXPECT_FALSE(isContentUnlocked(UnlockPracticeMode));
}

TEST_F(EbrilTest, DefeatKeysReturnSeatedAndStandingPoses) {
    // The seated defeat key returns pose 6 and the standing one pose 28.
    for (auto [key, pose] : {std::pair{kSitDed, 6}, std::pair{kStandDed, 28}}) {
        SetUp();
        Entity* boss = StartEbril(kDifficultyNormal);
        boss->movementKey = key;
        EXPECT_EQ(Turn(boss, true), pose);
    }
}

TEST_F(EbrilTest, SelectorKeepsTheDrawnPosition) {
    Entity* boss = StartEbril(kDifficultyNormal);
    // These flags are set beforehand only to show that the selector clears all three of them.
    boss->flags |= kEntityGuarded | kEntityDirectDamage | kEntityDying;
    boss->animWorkReal[0] = 700.0;
    boss->animWorkReal[1] = 300.0;
    boss->animWorkReal[2] = 5.0;
    // animWork[12] holds her aura frames, which the selector resets along with animWorkReal[2].
    boss->animWork[12] = 9;
    // Two cleared phases lead the selector to phase 03. It also recentres her row at 0 and sets
    // her hp to 9999.
    boss->phasesCleared = 2;
    boss->y = 2;
    sc2Boss4NextPhase(boss);
    EXPECT_FALSE(boss->flags & (kEntityGuarded | kEntityDirectDamage | kEntityDying));
    EXPECT_DOUBLE_EQ(boss->animWorkReal[0], 700.0);
    EXPECT_DOUBLE_EQ(boss->animWorkReal[1], 300.0);
    EXPECT_DOUBLE_EQ(boss->animWorkReal[2], 0.0);
    EXPECT_EQ(boss->animWork[12], 0);
    EXPECT_EQ(boss->movementKey, kE03);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->hp, 9999);
}

// ---- phases 02 to 05 ----

TEST_F(EbrilTest, LunaticPhaseTwoFiresFanAndSidesOnSevenStepsOfEight) {
    SetBounds(3);
    Entity* boss = StartEbril(kDifficultyLunatic, kE02);
    for (int s = 1; s <= 16; ++s) {
        const size_t before = Bullets(kXy).size();
        Turn(boss);
        int fan = 0, side = 0, sideNear0 = 0;
        const auto all = Bullets(kXy);
        for (size_t i = before; i < all.size(); ++i) {
            const Entity* k = all[i];
            // Fan shots are sprite 8 in her own column. Side shots are sprite 4 or 6 marked -2.
            // The near-side case is sprite 6 two cells right of her on her own row.
            if (k->spriteId == 8 && k->x == boss->x) ++fan;
            if ((k->spriteId == 4 || k->spriteId == 6) && k->moveWork[0] == -2) ++side;
            if (k->spriteId == 6 && k->x - boss->x == 2 && k->y == boss->y) ++sideNear0;
        }
        // Every eighth step fires nothing; all other steps fire both a fan and a side shot.
        const bool fires = s % 8 != 0;
        EXPECT_EQ(fan > 0, fires) << s;
        EXPECT_EQ(side > 0, fires) << s;
        EXPECT_EQ(sideNear0, 0) << "side shot p 8 never fires on LUNATIC";
    }
}

TEST_F(EbrilTest, PhaseThreeDoublesEdgeBulletsFromNormal) {
    for (int d : {kDifficultyEasy, kDifficultyNormal, kDifficultyLunatic}) {
        SetUp();
        Entity* boss = StartEbril(d, kE03);
        for (int c = 1; c <= 17; ++c) {
            const size_t before = Bullets(kXy).size();
            Turn(boss);
            std::multiset<int> delays;
            const auto all = Bullets(kXy);
            for (size_t i = before; i < all.size(); ++i) {
                // Phase 03 bullets appear where they stand and do not travel on the turn they are
                // made.
                EXPECT_EQ(all[i]->prevX, all[i]->x) << "made in place";
                if (all[i]->x == -5) continue;  // the extra bullet at the player's row
                delays.insert(all[i]->moveWork[3]);
            }
            // Over 17 turns, the first and the last each make one pair of edge bullets and every
            // turn in between makes two.
            const size_t pairs = (c == 1 || c == 17) ? 1 : 2;
            EXPECT_EQ(delays.count(4), pairs) << d << " c " << c;
            // Delay-5 bullets appear only from Normal up, which doubles the edge bullets compared
            // with Easy.
            EXPECT_EQ(delays.count(5), d >= kDifficultyNormal ? pairs : 0u) << d << " c " << c;
        }
    }
}

TEST_F(EbrilTest, PhaseFourRowsOfKunaiByDifficulty) {
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        SetUp();
        Entity* boss = StartEbril(d, kE04);
        std::vector<int> rows;
        for (int c = 1; c <= 7; ++c) {
            const size_t before = Bullets(kXy).size();
            // Each phase 04 turn returns 5 and makes 4 + d kunai, one more for each step up in
            // difficulty.
            EXPECT_EQ(Turn(boss), 5);
            const auto all = Bullets(kXy);
            EXPECT_EQ(all.size() - before, static_cast<size_t>(4 + d)) << d;
            rows.push_back(all.back()->y);
            // The last kunai of the turn gets a delay of 2 × (3 + d).
            EXPECT_EQ(all.back()->moveWork[3], 2 * (3 + d));
        }
        // Over seven turns the row of the last kunai sweeps the seven-by-seven field from -3 down
        // to 3, one row per turn.
        EXPECT_EQ(rows, (std::vector<int>{-3, -2, -1, 0, 1, 2, 3}));
    }
}

TEST_F(EbrilTest, PhaseFiveMakesNoGolemOutsideTheRows) {
    SetBounds(3);
    // The player stands on the bottom row, the edge where a golem could be placed outside the
    // field.
    Player().y = 3;
    Entity* boss = StartEbril(kDifficultyNightmare, kE05);
    for (int s = 1; s <= 32; ++s) {
        EXPECT_EQ(Turn(boss), 1);
        // Every golem must lie within rows -3 to 3 on each of the 32 turns, and at least one must
        // exist by the end.
        for (Entity* g : Bullets(kGolem)) ASSERT_TRUE(g->y >= -3 && g->y <= 3) << s;
    }
    EXPECT_FALSE(Bullets(kGolem).empty());
}

// ---- the coal golem ----

TEST_F(EbrilTest, GolemStopsBesideThePlayerArmsAndCreeps) {
    for (int d : {kDifficultyEasy, kDifficultyNormal}) {
        SetUp();
        Player().x = 0;
        Player().y = 0;
        Entity* g = createProjectile();
        // The golem starts four cells to the right of the player with a speed of 2.
        g->x = g->prevX = 4;
        g->movementKey = kGolem;
        g->difficulty = d;
        g->moveWork[kGolemWordSpeed] = 2;
        PatternRegistry& r = PatternRegistry::GetInstance();
        r.callMovement(g, kGolem);
        EXPECT_EQ(g->x, 2);
        EXPECT_TRUE(g->flags & kEntityNoCollision) << "no collision while approaching";
        // The second call brings it onto the player's cell. It stops there with a fuse of 3 on
        // Easy or 2 on Normal, and its speed drops to 1.
        r.callMovement(g, kGolem);
        EXPECT_EQ(g->x, 0);
        EXPECT_EQ(g->moveWork[kGolemWordState], kGolemStopped);
        EXPECT_EQ(g->moveWork[kGolemWordFuse], d == kDifficultyEasy ? 3 : 2);
        EXPECT_EQ(g->moveWork[kGolemWordSpeed], 1);
        std::vector<int> states;
        for (int t = 0; t < 4; ++t) {
            r.callMovement(g, kGolem);
            states.push_back(g->moveWork[kGolemWordState]);
        }
        // On Normal the fuse is one shorter, so the golem reaches state 4 one call earlier than on
        // Easy.
        const std::vector<int> want = d == kDifficultyEasy ? std::vector<int>{2, 3, 4, 4} : std::vector<int>{3, 4, 4, 4};
        EXPECT_EQ(states, want) << d;
        EXPECT_FALSE(g->flags & kEntityNoCollision) << "solid";
        const int x = g->x;
        // Once solid, it creeps one cell left per call at the reduced speed.
        r.callMovement(g, kGolem);
        EXPECT_EQ(g->x, x - 1);
    }
}

// ---- the chair ----

class EbrilChairTest : public EbrilTest {
protected:
    // Places the boss at the given cell first, because makeEbrilChair takes its starting place
    // from her.
    Entity* Chair(int x, int y = 0) {
        Entity* boss = StartEbril(kDifficultyNormal);
        boss->x = x;
        boss->y = y;
        return makeEbrilChair(boss);
    }
    void Move(Entity* chair) {
        // prevX is refreshed before each call so that every Move is judged as one new step.
        chair->prevX = chair->x;
        PatternRegistry::GetInstance().callMovement(chair, chair->movementKey);
    }
};

TEST_F(EbrilChairTest, SetsItsFlagsEachTurn) {
    Entity* chair = Chair(10);
    Move(chair);
    // One move from x 10 ends at 7, so the chair travels three cells per step, and it sets the
    // 0x6400 flags and attack level 5.
    EXPECT_EQ(chair->flags & 0x6400u, 0x6400u);
    EXPECT_EQ(chair->x, 7);
    EXPECT_EQ(chair->attackLevel, 5);
}

TEST_F(EbrilChairTest, CaughtWhenThePlayerStoodOrMovedLeft) {
    // From 2 the player stood still, from 3 the player stepped left; in both cases the chair stops
    // on the player's cell at 2.
    for (int from : {2, 3}) {
        SetUp();
        Player().prevX = from;
        Player().x = 2;
        Entity* chair = Chair(4);
        Move(chair);
        EXPECT_EQ(chair->x, 2) << "stops on the player";
        EXPECT_EQ(chair->moveWork[kChairWordState], kChairStopped);
        EXPECT_FALSE(chair->flags & kEntityNoCollision);
        // On the next move the stopped chair stays put and becomes non-colliding.
        Move(chair);
        EXPECT_EQ(chair->x, 2);
        EXPECT_TRUE(chair->flags & kEntityNoCollision);
    }
}

TEST_F(EbrilChairTest, PassOverIsWorthGrazeBonusAndTwoHundred) {
    // The player steps right from 1 to 2, and the chair passes over to x 1 and keeps sliding.
    for (CharacterType type : {kCharacterFirst, kCharacterIce}) {
        SetUp();
        game().characterType = type;
        Player().prevX = 1;
        Player().x = 2;
        Player().grazePoints = 1000;
        Player().grazeBonus = 30;
        Entity* chair = Chair(4);
        Move(chair);
        EXPECT_EQ(chair->x, 1) << "went on over the player";
        EXPECT_EQ(chair->moveWork[kChairWordState], kChairSliding);
        // From 1000 graze points, the Ice character gains 100, while the other character gains 200
        // plus the graze bonus of 30, giving 1230.
        EXPECT_EQ(Player().grazePoints, type == kCharacterIce ? 1100 : 1230);
        const auto pings = SoundsOf(StrCode("graze-ping"));
        // Three pings play: the first at volume 0.8 and rate 0.9, the third at rate 1.1.
        ASSERT_EQ(pings.size(), 3u);
        EXPECT_DOUBLE_EQ(pings[0].volume, 0.8);
        EXPECT_DOUBLE_EQ(pings[0].playRate, 0.9);
        EXPECT_DOUBLE_EQ(pings[2].playRate, 1.1);
        int particles = 0;
        for (const Entity& p : live().particles) {
            particles += p.isLive() && p.animationKey == StrCode("ap_bullet_graze_particle") ? 1 : 0;
        }
        EXPECT_EQ(particles, 16);
    }
}

TEST_F(EbrilChairTest, LastStepOnThePlayerCatchesEvenMovingRight) {
    // Unlike the pass-over case, the player's new cell 1 is exactly where the chair's three-cell
    // step ends, so the chair stops there.
    Player().prevX = 0;
    Player().x = 1;
    Entity* chair = Chair(4);
    Move(chair);
    EXPECT_EQ(chair->x, 1);
    EXPECT_EQ(chair->moveWork[kChairWordState], kChairStopped);
}

// Returns a reference, so tests can both plant a value and read it back from the save store.
int32_t& ChairFlag() { return GameStore().GetInt(kAlternativeEndingCategory, kAlternativeEndingKey); }

TEST_F(EbrilChairTest, DrawWritesTheChairFlagAtRiderFrameFifteen) {
    for (int state : {kChairStopped, kChairSliding}) {
        SetUp();
        // 7 is a marker that lets the test see that nothing is written before rider frame 16.
        ChairFlag() = 7;
        Entity* chair = Chair(-3);
        chair->prevX = -3;
        chair->moveWork[kChairWordState] = state;
        bool seen = false;
        // Draws until the chair clears its own flags, or for at most 400 frames.
        for (int frame = 0; frame < 400 && chair->flags != 0; ++frame) {
            ClearJobs(field_);
            Draw(chair);
            if (chair->animWork[13] == 15) {
                EXPECT_EQ(ChairFlag(), 7) << "not before frame 15";
            }
            if (chair->animWork[13] == 16 && !seen) {
                seen = true;
                // The first draw at rider frame 16 writes 1 for a stopped chair and 0 for a
                // sliding one.
                EXPECT_EQ(ChairFlag(), state == kChairStopped ? 1 : 0);
            }
        }
        EXPECT_TRUE(seen);
        if (state == kChairStopped) {
            EXPECT_EQ(chair->flags, 0u) << "hopped off and freed past x -300";
        }
    }
}

// ---- the looks ----

TEST_F(EbrilTest, PoseSprites) {
    const struct {
        int pose, frame, sprite;
    } cases[] = {{14, 0, 14}, {14, 5, 15}, {14, 17, 19}, {14, 18, 14}, {10, 4, 10}, {10, 5, 11},
                 {10, 9, 11}, {10, 10, 12}, {25, 3, 25}, {25, 4, 26}, {25, 8, 27}, {7, 7, 7},
                 {7, 8, 8},  {0, 3, 0},   {3, 9, 3}};
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartEbril(kDifficultyNormal);
        boss->flags |= kEntityGuarded;
        boss->pose = c.pose;
        game().framesSinceTurn = c.frame;
        Draw(boss);
        const auto jobs = CaptureJobs(field_, kEbrilFamily);
        ASSERT_FALSE(jobs.empty());
        // The last job in her family is the body sprite.
        EXPECT_EQ(jobs.back().id, static_cast<uint64_t>(c.sprite)) << c.pose << " at " << c.frame;
    }
}

TEST_F(EbrilTest, GlidesTwentyTwoPercentAndSnaps) {
    Entity* boss = StartEbril(kDifficultyNormal);
    boss->x = 9;
    // Her drawn x starts 100 pixels from cell 9.
    boss->animWorkReal[0] = CellX(9) + 100.0;
    boss->animWorkReal[1] = CellY(0);
    Draw(boss);
    // One draw closes 22 of those 100 pixels.
    EXPECT_DOUBLE_EQ(boss->animWorkReal[0], CellX(9) + 78.0);
    boss->animWorkReal[0] = CellX(9) + 0.6;
    Draw(boss);
    // A 0.6-pixel gap is closed at once rather than shrunk further.
    EXPECT_DOUBLE_EQ(boss->animWorkReal[0], CellX(9));
}

TEST_F(EbrilTest, MirroredWhileThePlayerIsToHerRightAndGlowOnlyWithHp) {
    Entity* boss = StartEbril(kDifficultyNormal);
    boss->x = 0;
    // The player stands two cells to her right, so the body job is mirrored.
    Player().x = 2;
    boss->animWork[12] = 5;  // aura frames
    Draw(boss);
    auto jobs = CaptureJobs(field_, kEbrilFamily);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].id, 36u) << "aura count 6 of 16: the second glow frame";
    EXPECT_TRUE(jobs[1].mirror);
    boss->hp = 0;
    ClearJobs(field_);
    Draw(boss);
    jobs = CaptureJobs(field_, kEbrilFamily);
    ASSERT_EQ(jobs.size(), 1u);
    // With hp 0 only the body job is left in her family, while three aura jobs are still drawn.
    EXPECT_EQ(CaptureJobs(field_, kEbrilAuraFamily).size(), 3u) << "the aura stays";
}

TEST_F(EbrilTest, FinishedDefeatAnimationHandsBackTheFiveByFiveField) {
    SetBounds(3);
    Entity* boss = StartEbril(kDifficultyNightmare);
    boss->flags |= kEntityFinished | kEntityDying;
    // Draws the finished, dying boss until the extent drops from 3, for at most 2000 frames.
    for (int frame = 0; frame < 2000 && game().fieldExtentLeft == 3; ++frame) {
        ClearJobs(field_);
        Draw(boss);
    }
    EXPECT_EQ(game().fieldExtentLeft, 2);
    EXPECT_EQ(game().fieldExtentDown, 2);
    EXPECT_TRUE(Unlocks().empty()) << "NIGHTMARE's code names no achievement";
}

TEST_F(EbrilTest, GolemLookByState) {
    const struct {
        int state;
        uint64_t id;
        int priority, colour;
    } cases[] = {{kGolemApproaching, 17, 12, 0x88AACC}, {kGolemStopped, 16, 13, 0x888888},
                 {kGolemArming, 18, 14, 0xCCCCCC}, {kGolemSolid, 18, 15, 0xFFFFFF}};
    for (const auto& c : cases) {
        SetUp();
        ClearJobs(field_);
        Entity* g = createProjectile();
        g->kind = kTrioBulletsBFamily;
        g->animationKey = StrCode("ap_coalgolem_bullet");
        g->moveWork[kGolemWordState] = c.state;
        Draw(g);
        const auto jobs = CaptureJobs(field_, kTrioBulletsBFamily);
        ASSERT_EQ(jobs.size(), c.state >= kGolemStopped ? 2u : 1u) << "the flash copy once stopped";
        EXPECT_EQ(jobs[0].id, c.id);
        EXPECT_EQ(jobs[0].priority, c.priority);
        EXPECT_EQ(jobs[0].color, c.colour);
        if (c.state >= kGolemStopped) {
            // The second job is the flash copy, drawn with colour 0x1FFFFFF.
            EXPECT_EQ(jobs[1].color, 0x1FFFFFF);
        }
    }
}

TEST_F(EbrilTest, FireBulletDrawsBodyFlamesAndSparks) {
    Entity* b = createProjectile();
    b->kind = kTrioBulletsBFamily;
    b->x = b->prevX = 2;
    b->movementKey = StrCode("mp_xy_movement");
    // Marker -1 with a leftward step (prevX equals x here) sets the heading the flames use.
    b->moveWork[0] = -1;
    b->animationKey = StrCode("ap_firebullet");
    b->animWork[kFireAnimWordVariant] = 1;
    Draw(b);
    EXPECT_EQ(CaptureJobs(field_, kTrioBulletsBFamily).size(), 14u) << "seven body copies and seven sparks";
    const auto flames = CaptureJobs(field_, kEbrilFlameFamily);
    ASSERT_EQ(flames.size(), 3u);
    EXPECT_EQ(flames[0].id, 3u) << "variant 1: ids 3 to 5";
    // A leftward heading of 180 plus the 180 turn gives 360.
    EXPECT_DOUBLE_EQ(flames[0].angle, 360.0) << "its leftward step's heading turned by 180";
}

}  // namespace
