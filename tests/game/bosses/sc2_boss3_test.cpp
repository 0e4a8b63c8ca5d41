// Motlequin: the costume change, the layouts, the intro, her five phases
// and her end handlers.
#include "game/bosses/sc2_boss3.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/hud/hud_state.h"
#include "game/training/training_sections.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// These are the particle and bullet movement keys that the tests below match on.
constexpr StringCode kDebrisLook = kQuinDebrisLook;
constexpr StringCode kStar = StrCode("mp_xy_movement");
constexpr StringCode kLineStar = StrCode("mp_xy_movement_auto_disappear");
// SetUp writes 77 into both kept-column bounds, so any other value after a turn shows that the
// code under test set them.
constexpr int32_t kColumnSentinel = 77;

class QuinTest : public BossFightFixture {
protected:
    // Puts the game on scenario 2, stage 3 with the boss's patterns registered; looping tests call
    // SetUp again so each case starts from this state.
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc2Boss3Patterns();
        game().scenario = 2;
        game().stage = 3;
        game().keptColumnMin = game().keptColumnMax = kColumnSentinel;
    }

    // Made as the stage script makes her and started on `phase`.
    Entity* StartQuin(int difficulty = kDifficultyNormal, StringCode phase = kQuinPhase01Key,
                      StringCode costume = kQuinCostumeA) {
        // Starts from the shared fixture boss and gives her 1200 hp, five phases, and the chosen
        // costume and phase key. Phase set-up may rewrite hp, as the 1000, 600 and 750 in later
        // tests show.
        Entity* boss = StartTovia(difficulty);
        boss->hp = boss->maxHp = 1200;
        boss->kind = costume;
        boss->animationKey = kQuinLook;
        boss->phaseCount = 5;
        boss->movementKey = phase;
        return boss;
    }

    // Makes a live stage-3 spawner whose layout word starts at -1, so a test can tell whether the
    // boss asked for a layout.
    Entity* StageSpawner() {
        Entity* s = createSpawner(kSc2Stage3SpawnerKey, 0);
        s->flags |= kEntityLive;
        s->animWork[kSc2Stage3LayoutWord] = -1;
        return s;
    }

    // Counts the live particles with the given look. The costume tests take the difference of this
    // count to get the pieces made in one call.
    int Particles(StringCode look) {
        int n = 0;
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

// ---- the costume change ----

TEST_F(QuinTest, CostumeChangeRunsOutChangesAndRunsBackToColumnTen) {
    // Each entry is one call of changeCostume toward costume B. She runs right two columns a turn
    // from 9, stopping at 20. She spends seven turns there, with four bursts of 7, 9, 11 and 13
    // pieces, each with sound and shake, and takes the new family on the seventh. Then she runs
    // back two a turn to 10.
    Entity* boss = StartQuin();
    Entity* spawner = StageSpawner();
    struct Expected {
        int x;
        int32_t pose;
        int debris;       // new pieces this turn
        bool sound;       // a burst's sound and shake
        StringCode kind;
    };
    const StringCode A = kQuinCostumeA, B = kQuinCostumeB;
    const Expected turns[] = {
        {11, 1, 0, false, A}, {13, 2, 0, false, A}, {15, 3, 0, false, A}, {17, 0, 0, false, A},
        {19, 1, 0, false, A}, {20, 0, 0, false, A},  // reaches column 20: the counter jumps to 100
        {20, 1, 7, true, A},  {20, 2, 9, true, A},  {20, 3, 11, true, A}, {20, 0, 13, true, A},
        {20, 1, 0, false, A}, {20, 2, 0, false, A}, {20, 0, 0, false, B},  // the new look on the seventh
        {18, 1, 0, false, B}, {16, 2, 0, false, B}, {14, 3, 0, false, B}, {12, 0, 0, false, B},
        {10, 1, 0, false, B},
    };
    // Indexes kQuinCostumeSounds and moves on only after a turn with a burst, so each of the four
    // bursts checks its own sound.
    int burst = 0;
    for (const Expected& t : turns) {
        // Shake and the layout word are reset every turn, so the checks see only what this call
        // writes.
        game().screenShake = 0.0;
        spawner->animWork[kSc2Stage3LayoutWord] = -1;
        const int before = Particles(kDebrisLook);
        const size_t soundsBefore = t.sound ? SoundsOf(kQuinCostumeSounds[burst]).size() : 0;
        const int32_t pose = changeCostume(boss, B);
        // Gets the entry's index by pointer arithmetic and uses it in the failure messages.
        const int turn = static_cast<int>(&t - turns);
        EXPECT_EQ(boss->x, t.x) << turn;
        EXPECT_EQ(pose, t.pose) << turn;
        EXPECT_EQ(Particles(kDebrisLook) - before, t.debris) << turn;
        EXPECT_EQ(boss->kind, t.kind) << turn;
        // Both guard flags hold on every turn of the change, and each call asks the spawner for
        // the home layout.
        EXPECT_TRUE(boss->flags & kEntityGuarded) << turn;
        EXPECT_TRUE(boss->flags & kQuinKeptOffField) << turn;
        EXPECT_EQ(spawner->animWork[kSc2Stage3LayoutWord], kQuinLayoutHome) << turn;
        if (t.sound) {
            EXPECT_GE(game().screenShake, 16.0) << turn;
            EXPECT_EQ(SoundsOf(kQuinCostumeSounds[burst]).size(), soundsBefore + 1) << turn;
            ++burst;
        } else {
            EXPECT_EQ(game().screenShake, 0.0) << turn;
        }
        EXPECT_EQ(game().keptColumnMin, kColumnSentinel) << "bounds stay until the end";
    }
    // A non-zero defence set before the final call shows that the end of the change puts defence
    // back to 0.
    boss->defence = 3;
    // From column 10 the next call ends the change: the flags are cleared, the bounds become
    // -18..18, and later calls return kQuinNoChange without moving her.
    EXPECT_EQ(changeCostume(boss, B), kQuinNoChange) << "below column 10: the change ends";
    EXPECT_EQ(boss->x, 10);
    EXPECT_FALSE(boss->flags & (kEntityGuarded | kQuinKeptOffField));
    EXPECT_EQ(game().keptColumnMin, -18);
    EXPECT_EQ(game().keptColumnMax, 18);
    EXPECT_EQ(boss->defence, 0);
    EXPECT_EQ(changeCostume(boss, B), kQuinNoChange) << "nothing more to do";
    EXPECT_EQ(boss->x, 10);
}

// The change starts when her family differs from the target, when she is guarded, or when defence
// reaches kQuinForceChangeDefence; one below that is not enough. A start shows as the first step
// from column 9 to 11.
TEST_F(QuinTest, CostumeChangeStartsOnFamilyGuardOrTheForcingDefence) {
    const struct {
        StringCode kind;
        bool guarded;
        int32_t defence;
        bool starts;
    } cases[] = {
        {kQuinCostumeB, false, 0, false},
        {kQuinCostumeA, false, 0, true},
        {kQuinCostumeB, true, 0, true},
        {kQuinCostumeB, false, kQuinForceChangeDefence, true},
        {kQuinCostumeB, false, kQuinForceChangeDefence - 1, false},
    };
    for (const auto& c : cases) {
        SetUp();
        // Every case runs in phase 04, so only the case's own family, guard and defence decide
        // whether the change starts.
        Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase04Key, c.kind);
        if (c.guarded) boss->flags |= kEntityGuarded;
        boss->defence = c.defence;
        const int32_t pose = changeCostume(boss, kQuinCostumeB);
        EXPECT_EQ(pose != kQuinNoChange, c.starts) << c.kind << " " << c.guarded << " " << c.defence;
        EXPECT_EQ(boss->x, c.starts ? 11 : 9);
    }
}

// Phase 04 begun in costume A first runs the whole change, which takes 19 turns. The set-up word
// stays 0 while she is guarded. Set-up then runs in the same turn and leaves her on (9, 0) at step
// 1 with 750 hp, bounds -5..18, and the origin moving from 425 to 225.
TEST_F(QuinTest, PhaseFourAfterTheChangeStandsOnNineZeroInTheSameTurn) {
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase04Key);
    game().fieldOriginX = 425.0;
    int turns = 0;
    // Loops until she is in costume B and unguarded; the 40-turn limit ends a change that never
    // finishes.
    while (boss->kind != kQuinCostumeB || (boss->flags & kEntityGuarded)) {
        Turn(boss);
        ASSERT_LT(++turns, 40);
        if (boss->flags & kEntityGuarded) {
            EXPECT_EQ(boss->moveWork[kPhaseWordSetUp], 0) << "the phase waits for the change";
        }
    }
    EXPECT_EQ(turns, 19) << "6 out, 7 changing, 6 back from column 9";
    EXPECT_EQ(boss->x, 9);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 1);
    EXPECT_EQ(boss->hp, 750);
    EXPECT_EQ(game().keptColumnMin, -5);
    EXPECT_EQ(game().keptColumnMax, 18);
    EXPECT_DOUBLE_EQ(hudState().originMoveToX, 225.0);
    EXPECT_EQ(boss->defence, 0);
}

// Phases 01 to 03 run set-up on their first turn with no change. Phases 04 and 05 in whole-fight
// training also skip the change and keep costume A.
TEST_F(QuinTest, NoChangeInTrainingNorBeforeTheFirstThreePhases) {
    for (StringCode phase : {kQuinPhase01Key, kQuinPhase02Key, kQuinPhase03Key}) {
        SetUp();
        Entity* boss = StartQuin(kDifficultyNormal, phase);
        Turn(boss);
        EXPECT_EQ(boss->moveWork[kPhaseWordSetUp], 1) << "costume A is hers already";
        EXPECT_FALSE(boss->flags & kEntityGuarded);
    }
    for (StringCode phase : {kQuinPhase04Key, kQuinPhase05Key}) {
        SetUp();
        game().training = 1;
        game().trainingSection = kTrainingWholeFightSection;
        Entity* boss = StartQuin(kDifficultyNormal, phase);
        Turn(boss);
        EXPECT_EQ(boss->kind, kQuinCostumeA) << "the record's family stays";
        EXPECT_EQ(boss->moveWork[kPhaseWordSetUp], 1);
        EXPECT_FALSE(boss->flags & kEntityGuarded);
    }
}

// ---- layouts ----

TEST_F(QuinTest, LayoutsOfThePhases) {
    // Runs each phase's first turn with fieldOriginX 100 so that any origin move stands out.
    // Phases 01 and 04 keep a minimum of -5 and move to 225; 02 keeps -18 and moves to 425; 05
    // keeps -18 and moves to 640. Phase 03 sets no bounds and no move, but asks the spawner for
    // kQuinLayoutWide.
    const struct {
        StringCode phase;
        int turns;
        int columnMin;
        double origin;  // 0: no move
        int32_t layout; // -1: none asked
    } cases[] = {
        {kQuinPhase01Key, 1, -5, 225.0, -1},
        {kQuinPhase02Key, 1, -18, 425.0, -1},
        {kQuinPhase03Key, 1, kColumnSentinel, 0.0, kQuinLayoutWide},
        {kQuinPhase04Key, 1, -5, 225.0, -1},
        {kQuinPhase05Key, 1, -18, 640.0, -1},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* spawner = StageSpawner();
        game().fieldOriginX = 100.0;
        // Phases 04 and 05 start in costume B, so no costume change takes up their first turn.
        const StringCode costume = c.phase == kQuinPhase04Key || c.phase == kQuinPhase05Key ? kQuinCostumeB
                                                                                           : kQuinCostumeA;
        Entity* boss = StartQuin(kDifficultyNormal, c.phase, costume);
        Turn(boss);
        EXPECT_EQ(game().keptColumnMin, c.columnMin) << c.phase;
        EXPECT_EQ(game().keptColumnMax, c.columnMin == kColumnSentinel ? kColumnSentinel : 18) << c.phase;
        // The maximum is 18 whenever a minimum was set, and stays at the sentinel otherwise.
        EXPECT_EQ(hudState().originMoveActive != 0, c.origin != 0.0) << c.phase;
        if (c.origin != 0.0) {
            EXPECT_DOUBLE_EQ(hudState().originMoveToX, c.origin);
            EXPECT_EQ(hudState().originMoveFrames, 30);
        }
        EXPECT_EQ(spawner->animWork[kSc2Stage3LayoutWord], c.layout) << c.phase;
    }
}

// While simulating she still walks, to column 7 here, but the bounds keep the sentinel and no
// origin move starts.
TEST_F(QuinTest, NoLayoutWhileSimulating) {
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase02Key);
    game().fieldOriginX = 100.0;
    game().simulating = 1;
    Turn(boss);
    EXPECT_EQ(boss->x, 7);
    EXPECT_EQ(game().keptColumnMin, kColumnSentinel);
    EXPECT_FALSE(hudState().originMoveActive);
    game().simulating = 0;
}

// ---- the intro ----

TEST_F(QuinTest, IntroSpinsThenThrowsHarmlessStarsByDifficulty) {
    // Setting the set-up word to 5 and the step to t-1 makes the turn run intro step t. The
    // returned pose is t % 4 and the set-up word is cleared. The stars thrown at that step are
    // listed as moveWork[0..1] pairs in creation order: none at EASY step 4, one on EASY and
    // NORMAL, two on HARD, and four on LUNATIC and NIGHTMARE.
    const struct {
        int difficulty;
        int t;
        std::vector<std::pair<int, int>> steps;
    } cases[] = {
        {kDifficultyEasy, 4, {}},
        {kDifficultyEasy, 5, {{-1, 0}}},   // k = 5 % 8 / 2 = 2
        {kDifficultyEasy, 9, {{1, 0}}},
        {kDifficultyNormal, 4, {{1, 0}}},
        {kDifficultyNormal, 7, {{0, -1}}},
        {kDifficultyHard, 5, {{1, -1}, {-1, 1}}},
        {kDifficultyLunatic, 4, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
        {kDifficultyNightmare, 5, {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartQuin(c.difficulty, kQuinIntroKey);
        boss->moveWork[kPhaseWordSetUp] = 5;
        boss->moveWork[kPhaseWordStep] = c.t - 1;
        EXPECT_EQ(Turn(boss), c.t % 4);
        EXPECT_EQ(boss->moveWork[kPhaseWordSetUp], 0);
        std::vector<std::pair<int, int>> got;
        for (Entity* s : Bullets(kStar)) {
            got.push_back({s->moveWork[0], s->moveWork[1]});
            // An attack level of 0 makes the stars harmless, and moveWork[4] of 2 is their
            // lifetime.
            EXPECT_EQ(s->attackLevel, 0);
            EXPECT_EQ(s->moveWork[4], 2) << "lifetime";
        }
        EXPECT_EQ(got, c.steps) << c.difficulty << " t " << c.t;
    }
    // From a fresh start, NIGHTMARE's first three turns return poses 1, 2 and 3 and throw nothing,
    // since she spins before any star.
    SetUp();
    Entity* boss = StartQuin(kDifficultyNightmare, kQuinIntroKey);
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(Turn(boss), t);
    EXPECT_TRUE(Bullets().empty());
}

// ---- phase 01 ----

TEST_F(QuinTest, PhaseOneFirstTurnSetsUpAndFiresTwoBlueLasers) {
    // Phase 01 set-up on HARD sets hp and max hp to 1000 and moves her from column 4 to 9. The HUD
    // gets her name and five markers, one for each of the five phases. Two blue lasers stand one
    // column to her right on rows -1 and 1, flagged not consumed.
    Entity* boss = StartQuin(kDifficultyHard);
    boss->x = 4;
    Turn(boss);
    EXPECT_EQ(boss->hp, 1000);
    EXPECT_EQ(boss->maxHp, 1000);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 1);
    EXPECT_EQ(boss->x, 9);
    EXPECT_STREQ(hudState().bossName, "Motlequin");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hudState().bossMarkers[i].code, StrCode("motlequin"));
    const std::vector<Entity*> lasers = Bullets(kQuinLaserKey);
    ASSERT_EQ(lasers.size(), 2u);
    EXPECT_EQ(lasers[0]->x, 10);
    EXPECT_EQ(lasers[0]->y, -1);
    EXPECT_EQ(lasers[1]->y, 1);
    EXPECT_EQ(lasers[0]->spriteId, kQuinBlueEmitter);
    EXPECT_EQ(lasers[0]->moveWork[kLaserWordColour], kBlueLaserColour);
    EXPECT_TRUE(lasers[0]->flags & kEntityNotConsumed);
}

TEST_F(QuinTest, PhaseOneStandingPlacesAndStarLines) {
    // Each case runs one phase-01 step after set-up, with her placed where the earlier steps would
    // have left her: (9, 0) up to step 9, (11, -1) from step 10, and (13, 0) from step 17. The
    // line stars of that step are listed as (x, y).
    const struct {
        int difficulty, step;
        int x, y;
        std::vector<std::pair<int, int>> stars;  // (x, y) of new stars
    } cases[] = {
        {kDifficultyEasy, 8, 9, 0, {}},                  // up to step 8 no stars
        {kDifficultyEasy, 12, 11, -1, {{11, 1}}},        // s16 12: row 2
        {kDifficultyEasy, 13, 11, -1, {}},
        {kDifficultyNormal, 9, 11, -1, {{11, -2}}},      // s8 1: row -1
        {kDifficultyHard, 14, 11, -1, {{11, 1}}},        // s8 6: the third line rests
        {kDifficultyHard, 12, 11, -1, {{11, -1}, {13, -3}}},
        {kDifficultyLunatic, 17, 13, 0, {{13, -1}, {15, 1}, {13, -1}, {13, -1}}},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartQuin(c.difficulty);
        Turn(boss);
        boss->x = 9;
        boss->y = 0;
        if (c.step > 9) {
            boss->x = c.step >= 17 ? 13 : 11;
            boss->y = c.step >= 17 ? 0 : -1;
        }
        // Zeroing every bullet's flags drops the bullets left from set-up, so only the step's new
        // stars are counted.
        for (Entity* b : Bullets()) b->flags = 0;
        RunStep(boss, kQuinPhase01Key, c.step);
        EXPECT_EQ(boss->x, c.x) << c.difficulty << " " << c.step;
        EXPECT_EQ(boss->y, c.y) << c.difficulty << " " << c.step;
        std::vector<std::pair<int, int>> got;
        for (Entity* s : Bullets(kLineStar)) got.push_back({s->x, s->y});
        EXPECT_EQ(got, c.stars) << c.difficulty << " " << c.step;
    }
}

// ---- phase 02 ----

TEST_F(QuinTest, PhaseTwoWalksInThenStripeLasersByDifficulty) {
    // Phase 02 set-up gives her 600 hp and walks her from column 12 to 10. Two more turns reach
    // column 7, with part 1 begun and the step at 0.
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase02Key);
    boss->x = 12;
    Turn(boss);
    EXPECT_EQ(boss->hp, 600);
    EXPECT_EQ(boss->x, 10) << "from where she stood";
    Turn(boss);
    Turn(boss);
    EXPECT_EQ(boss->x, 7);
    EXPECT_EQ(boss->moveWork[kQuinWordPart], 1);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 0);

    const struct {
        int difficulty;
        std::vector<int> rows;  // over steps 1 to 18 (16 above HARD)
    } cases[] = {
        {kDifficultyEasy, {6, 8, 10}},
        {kDifficultyNormal, {6, 7, 8, 9}},
        {kDifficultyHard, {6, 7, 8, 9, 10}},
        {kDifficultyLunatic, {6, 7, 8, 9, 10}},
        {kDifficultyNightmare, {6, 7, 8, 9, 10, 11}},
    };
    // Records the stripe-laser rows over one period, which is 16 turns on LUNATIC and above and 18
    // below. At the end of the period the phase enters part 2 with the step reset to 0.
    for (const auto& c : cases) {
        SetUp();
        Entity* b = StartQuin(c.difficulty, kQuinPhase02Key);
        b->x = 8;
        Turn(b);
        ASSERT_EQ(b->moveWork[kQuinWordPart], 1);
        std::vector<int> rows;
        const int period = c.difficulty >= kDifficultyLunatic ? 16 : 18;
        for (int s = 1; s <= period; ++s) {
            Turn(b);
            for (Entity* l : Bullets(kQuinStripeLaserKey)) {
                rows.push_back(l->y);
                // Clearing flags drops each laser once it is recorded, so no row is counted twice.
                l->flags = 0;
            }
        }
        EXPECT_EQ(rows, c.rows) << c.difficulty;
        EXPECT_EQ(b->moveWork[kQuinWordPart], 2) << "the second part starts at the period";
        EXPECT_EQ(b->moveWork[kPhaseWordStep], 0);
    }
}

// Part 2 mirrors her rows, so step 10 puts her on row -1 and its stars on column 10 % 20 - 7 = 3.
// Step 22 counts one column in kQuinWordCounter and puts its stars on column -7. Step 21 throws
// none.
TEST_F(QuinTest, PhaseTwoSecondPartSweepsStarColumnsAndMirrorsRows) {
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase02Key);
    boss->x = 8;
    Turn(boss);
    boss->moveWork[kQuinWordPart] = 2;
    RunStep(boss, kQuinPhase02Key, 10);
    EXPECT_EQ(boss->y, -1) << "row +1 in part 1 is -1 in part 2";
    const std::vector<Entity*> stars = Bullets(kQuinStripeStarKey);
    ASSERT_FALSE(stars.empty());
    for (Entity* s : stars) EXPECT_EQ(s->x, 10 % 20 - 7);
    for (Entity* s : Bullets()) s->flags = 0;
    RunStep(boss, kQuinPhase02Key, 22);
    EXPECT_EQ(boss->moveWork[kQuinWordCounter], 1) << "e = 0 counts the columns";
    for (Entity* s : Bullets(kQuinStripeStarKey)) EXPECT_EQ(s->x, -7);
    for (Entity* s : Bullets()) s->flags = 0;
    RunStep(boss, kQuinPhase02Key, 21);
    EXPECT_TRUE(Bullets(kQuinStripeStarKey).empty()) << "e 20 and 21 rest";
}

// ---- phase 03 ----

TEST_F(QuinTest, PhaseThreeWalksInRaisesTheMoonAndApproaches) {
    // In phase 03, two turns walk her from 12 to 8 with one moon raised. Part 1 lasts ten turns,
    // then part 2 restarts at step 0, and on NORMAL she reaches column 5 by step 4.
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase03Key);
    boss->x = 12;
    Turn(boss);
    Turn(boss);
    EXPECT_EQ(boss->x, 8);
    EXPECT_EQ(boss->moveWork[kQuinWordPart], 1);
    ASSERT_EQ(Bullets(kQuinMoonKey).size(), 1u);
    for (int i = 0; i < 10; ++i) Turn(boss);
    EXPECT_EQ(boss->moveWork[kQuinWordPart], 2) << "part 1 lasts ten steps";
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 0);
    for (int s = 1; s <= 4; ++s) Turn(boss);
    EXPECT_EQ(boss->x, 5) << "NORMAL approaches to column 5";
    const size_t before = Bullets(kStar).size();
    Turn(boss);  // step 5: four drift stars, two columns a turn, and the step's drift star
    EXPECT_EQ(Bullets(kStar).size(), before + 5);
    int fast = 0;
    // The four fast drift stars are the ones with moveWork[0] of -2.
    for (Entity* s : Bullets(kStar)) fast += s->moveWork[0] == -2 ? 1 : 0;
    EXPECT_EQ(fast, 4);
}

// ---- phase 04 ----

TEST_F(QuinTest, PhaseFourPinkLasersAndFairiesFromStepSeventeen) {
    // Each case runs one phase-04 step after set-up. Every pink laser stands three columns left of
    // her, and the rows depend on difficulty and where she stands. From step 17, one 8-hp fairy
    // arrives on the listed row, moving from column 16 to 13.
    const struct {
        int difficulty, step;
        std::vector<int> laserRows;
        int fairyRow;  // 99: none
    } cases[] = {
        {kDifficultyEasy, 1, {0}, 99},
        {kDifficultyEasy, 9, {}, 99},
        {kDifficultyNormal, 9, {0}, 99},
        {kDifficultyHard, 9, {-1, 1}, 99},
        {kDifficultyNormal, 5, {-2, 0}, 99},   // from (11, -1)
        {kDifficultyNormal, 17, {}, 2},
        {kDifficultyNormal, 35, {}, -1},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartQuin(c.difficulty, kQuinPhase04Key, kQuinCostumeB);
        Turn(boss);
        for (Entity* b : Bullets()) b->flags = 0;
        RunStep(boss, kQuinPhase04Key, c.step);
        std::vector<int> rows;
        for (Entity* l : Bullets(kQuinLaserKey)) {
            rows.push_back(l->y);
            EXPECT_EQ(l->x, boss->x - 3);
            EXPECT_EQ(l->moveWork[kLaserWordColour], kPinkLaserColour);
        }
        EXPECT_EQ(rows, c.laserRows) << c.difficulty << " " << c.step;
        const std::vector<Entity*> fairies = Enemies(kQuinFairy04Key);
        if (c.fairyRow == 99) {
            EXPECT_TRUE(fairies.empty()) << c.step;
        } else {
            ASSERT_EQ(fairies.size(), 1u) << c.step;
            EXPECT_EQ(fairies[0]->y, c.fairyRow);
            EXPECT_EQ(fairies[0]->x, 13);
            EXPECT_EQ(fairies[0]->prevX, 16);
            EXPECT_EQ(fairies[0]->hp, 8);
        }
    }
}

// ---- phase 05 ----

TEST_F(QuinTest, PhaseFiveWalksToTheMiddleAndTheFirstRocketTakesEntryOne) {
    // Phase 05 set-up keeps 1200 hp and walks her from column 12 to 0, two columns a turn, where
    // part 1 starts. The first rocket comes on the fourth turn after she arrives, at (12, 1) from
    // column 20, while she stands on (1, -1).
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase05Key, kQuinCostumeB);
    Turn(boss);
    EXPECT_EQ(boss->hp, 1200);
    EXPECT_EQ(boss->x, 10) << "from (12, 0)";
    for (int i = 0; i < 5; ++i) Turn(boss);
    EXPECT_EQ(boss->x, 0);
    EXPECT_EQ(boss->moveWork[kQuinWordPart], 1);
    EXPECT_TRUE(Enemies(kQuinRocketKey).empty()) << "nothing more on the arrival turn";
    for (int i = 0; i < 3; ++i) Turn(boss);
    EXPECT_TRUE(Enemies(kQuinRocketKey).empty());
    Turn(boss);
    const std::vector<Entity*> rockets = Enemies(kQuinRocketKey);
    ASSERT_EQ(rockets.size(), 1u);
    EXPECT_EQ(rockets[0]->x, 12);
    EXPECT_EQ(rockets[0]->prevX, 20);
    EXPECT_EQ(rockets[0]->y, 1);
    EXPECT_EQ(boss->x, 1) << "step 4 is even: s32 3 put her on (1, -1)";
    EXPECT_EQ(boss->y, -1);
}

TEST_F(QuinTest, PhaseFiveCirclesTheMiddleCell) {
    // Each odd step moves her one cell around the middle cell (0, 0), and the even step after it
    // holds. Steps 1 to 17 make a full round in one direction, and 17 to 33 go back the other way.
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase05Key, kQuinCostumeB);
    Turn(boss);
    boss->moveWork[kQuinWordPart] = 1;
    const struct {
        int step, x, y;
    } cases[] = {{1, 0, -1}, {3, 1, -1}, {5, 1, 0}, {7, 1, 1}, {9, 0, 1}, {11, -1, 1}, {13, -1, 0},
                 {15, -1, -1}, {17, 0, -1}, {19, -1, -1}, {21, -1, 0}, {23, -1, 1}, {25, 0, 1},
                 {27, 1, 1}, {29, 1, 0}, {31, 1, -1}, {33, 0, -1}};
    for (const auto& c : cases) {
        RunStep(boss, kQuinPhase05Key, c.step);
        EXPECT_EQ(boss->x, c.x) << c.step;
        EXPECT_EQ(boss->y, c.y) << c.step;
        RunStep(boss, kQuinPhase05Key, c.step + 1);
        EXPECT_EQ(boss->x, c.x) << "even steps hold";
    }
}

TEST_F(QuinTest, PhaseFiveCampingBringsRocketsSoonerAimedAtThePlayersRow) {
    // With the player held on row 2, camping grows every turn. Launches fall on turns 4 and 8,
    // then every third turn from 11 to 26, then every second turn from 28 to 40.
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase05Key, kQuinCostumeB);
    Entity& player = live().player;
    player.x = 0;
    player.y = 2;
    Turn(boss);
    boss->moveWork[kQuinWordPart] = 1;
    std::vector<int> launchTurns;
    std::vector<int> rows;
    for (int turn = 1; turn <= 40; ++turn) {
        player.prevY = player.y;  // she stays on row 2
        Turn(boss);
        for (Entity* r : Enemies(kQuinRocketKey)) {
            launchTurns.push_back(turn);
            rows.push_back(r->y);
            // Clearing flags after recording means each rocket is counted only on its launch turn.
            r->flags = 0;
        }
    }
    // Every four turns; from camping 8 every three; from 24 every two, on row 1.
    const std::vector<int> expected = {4, 8, 11, 14, 17, 20, 23, 26, 28, 30, 32, 34, 36, 38, 40};
    EXPECT_EQ(launchTurns, expected);
    for (size_t i = 0; i < launchTurns.size(); ++i) {
        if (launchTurns[i] > 24) {
            EXPECT_EQ(rows[i], 1) << launchTurns[i];
        }
    }
    EXPECT_EQ(boss->moveWork[kQuinWordCamping], 23) << "held at 23";
    player.prevY = 0;
    Turn(boss);
    EXPECT_EQ(boss->moveWork[kQuinWordCamping], 17) << "a move takes six";
}

TEST_F(QuinTest, PhaseFiveBombPeriodsAndMilestones) {
    // The first bomb is the Nth rocket launched, where N is that difficulty's bomb period, listed
    // from EASY to NIGHTMARE. A prevY of 9 never matches the player's row, so the player never
    // camps.
    const int periods[] = {23, 19, 17, 13, 11};
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        SetUp();
        Entity* boss = StartQuin(d, kQuinPhase05Key, kQuinCostumeB);
        Turn(boss);
        boss->moveWork[kQuinWordPart] = 1;
        int rockets = 0;
        int firstBomb = 0;
        for (int turn = 0; turn < 4 * 30 && firstBomb == 0; ++turn) {
            live().player.prevY = 9;  // never camping
            Turn(boss);
            for (Entity* r : Enemies(kQuinRocketKey)) {
                ++rockets;
                if (r->moveWork[kRocketWordBomb] == 1) firstBomb = rockets;
                r->flags = 0;
            }
            for (Entity* e : Enemies(kQuinRocketDummyKey)) e->flags = 0;
        }
        EXPECT_EQ(firstBomb, periods[d]) << d;
    }
    SetUp();
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase05Key, kQuinCostumeB);
    Turn(boss);
    boss->moveWork[kQuinWordPart] = 1;
    // With 100 hp she is below every milestone, so the milestone count rises by one each turn and
    // stops at 5.
    boss->hp = 100;  // below every milestone: one a turn
    for (int i = 1; i <= 6; ++i) {
        Turn(boss);
        EXPECT_EQ(boss->moveWork[kQuinWordMilestones], std::min(i, 5));
    }
    // 16 a milestone, +1 for the rocket of turn 4 and a bomb's period 19 off.
    EXPECT_EQ(boss->moveWork[kQuinWordBombCountdown], 5 * 16 + 1 - 19);
}

// ---- end handlers ----

TEST_F(QuinTest, DefeatSweepsEveryOtherEnemyAndReturnsFive) {
    // A defeat turn returns kQuinDefeated and moves her to the ded key. Every other live enemy
    // that is not already dying gets hp 0 and the dying and killed flags, and phasesCleared counts
    // 1.
    Entity* boss = StartQuin();
    Turn(boss);
    Entity* fairy = makeQuinFairy04(boss, 0);
    Entity* dying = makeQuinFairy04(boss, 1);
    dying->flags |= kEntityDying;
    dying->hp = 3;
    EXPECT_EQ(Turn(boss, true), kQuinDefeated);
    EXPECT_EQ(boss->movementKey, kQuinDedKey);
    EXPECT_EQ(fairy->hp, 0);
    EXPECT_TRUE(fairy->flags & kEntityDying);
    EXPECT_TRUE(fairy->flags & kEntityKilled);
    EXPECT_EQ(dying->hp, 3) << "already dying: left alone";
    EXPECT_EQ(boss->phasesCleared, 1);
}

TEST_F(QuinTest, LastDefeatFinishesAndSweepsAgain) {
    // With four phases already cleared, the ded handler finishes her and also kills the rocket.
    // While simulating, it does nothing and returns 0.
    Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase05Key, kQuinCostumeB);
    boss->phasesCleared = 4;
    Turn(boss);
    boss->hp = 0;
    killEntity(boss, false);
    boss->movementKey = kQuinDedKey;
    Entity* rocket = launchQuinRocket(boss, 0, 0, true, false);
    EXPECT_EQ(mp_sc2_boss3_quin_ded(boss), kQuinDefeated);
    EXPECT_TRUE(boss->flags & kEntityFinished);
    EXPECT_EQ(rocket->hp, 0);
    EXPECT_TRUE(rocket->flags & kEntityDying);
    game().simulating = 1;
    EXPECT_EQ(mp_sc2_boss3_quin_ded(boss), 0) << "nothing while simulating";
    game().simulating = 0;
}

TEST_F(QuinTest, PracticeDefeatOfOneSectionPutsTheFieldHome) {
    // In single-section practice a defeat sets the minimum column back to -5 and moves the field
    // to 225. In whole-fight practice the minimum stays -18 and there is no such move.
    for (int section : {2, kTrainingWholeFightSection}) {
        SetUp();
        game().training = 1;
        game().trainingStage = 3;
        game().trainingSection = section;
        game().fieldOriginX = 425.0;
        Entity* boss = StartQuin(kDifficultyNormal, kQuinPhase02Key);
        Turn(boss);
        EXPECT_EQ(Turn(boss, true), kQuinDefeated);
        const bool single = section != kTrainingWholeFightSection;
        EXPECT_EQ(game().keptColumnMin, single ? -5 : -18) << section;
        EXPECT_EQ(hudState().originMoveActive && hudState().originMoveToX == 225.0, single) << section;
    }
}

TEST_F(QuinTest, PracticeWinReturnsSixAtHomeElseNoPose) {
    // Besides the poses, the practice-win handler brings the minimum column to -5 and the field
    // origin to 225. The eighth turn's kQuinNoPose comes with her key going back to phase 01.
    game().training = 1;
    game().trainingStage = 3;
    game().trainingSection = 1;
    game().fieldOriginX = 640.0;
    Entity* boss = StartQuin(kDifficultyNormal, kQuinWinPracticeKey);
    boss->x = 12;
    std::vector<int32_t> poses;
    for (int turn = 1; turn <= 8; ++turn) poses.push_back(Turn(boss));
    EXPECT_EQ(game().keptColumnMin, -5);
    EXPECT_DOUBLE_EQ(hudState().originMoveToX, 225.0);
    // Turn 1 walks from 12 to 9 (previous cell 12); from turn 2 she stands
    // home; turn 8 restarts the phase.
    const std::vector<int32_t> expected = {kQuinNoPose, kQuinWin, kQuinWin, kQuinWin,
                                           kQuinWin,    kQuinWin, kQuinWin, kQuinNoPose};
    EXPECT_EQ(poses, expected);
    EXPECT_EQ(boss->movementKey, kQuinPhase01Key);
}

// A phasesCleared of 0 to 4 picks phases 01 to 05 and puts her on row 0. At 5 the ded key and her
// row 2 are left as they are.
TEST_F(QuinTest, NextPhaseSelectorKnowsFivePhases) {
    const StringCode keys[] = {kQuinPhase01Key, kQuinPhase02Key, kQuinPhase03Key, kQuinPhase04Key,
                               kQuinPhase05Key};
    for (int cleared = 0; cleared <= 5; ++cleared) {
        SetUp();
        Entity* boss = StartQuin();
        boss->movementKey = kQuinDedKey;
        boss->phasesCleared = cleared;
        boss->y = 2;
        sc2Boss3NextPhase(boss);
        EXPECT_EQ(boss->movementKey, cleared < 5 ? keys[cleared] : kQuinDedKey) << cleared;
        EXPECT_EQ(boss->y, cleared < 5 ? 0 : 2);
    }
}

}  // namespace
