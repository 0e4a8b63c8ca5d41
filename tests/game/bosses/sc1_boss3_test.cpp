// Hollin: her hold phase (hint test, countdown, flower bullets, walls and
// the hold marks), her end handlers, and her bullets' movements.
#include "game/bosses/sc1_boss3.h"
#include "game/world/progress/training_stats.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// Movement keys of her four phases and her end handlers, and bullet movements the tests pick
// bullets by.
constexpr StringCode kP01 = StrCode("mp_3boss_holchan01");
constexpr StringCode kP02 = StrCode("mp_3boss_holchan02");
constexpr StringCode kP03 = kHollinPhase03Key;
constexpr StringCode kP04 = StrCode("mp_3boss_holchan04");
constexpr StringCode kHollinDed = StrCode("mp_3boss_holchan_ded");
constexpr StringCode kHollinWinP = StrCode("mp_3boss_holchan_win_p");
constexpr StringCode kRing = StrCode("mp_bloomingring");
constexpr StringCode kReflect = StrCode("mp_lunate_reflection_bullet");
constexpr StringCode kAuto = StrCode("mp_xy_movement_auto_disappear");

// Fixture for Hollin's movements; SetUp empties all five attempt slots to −1 and gives a live
// player 5000 hp, so hits can be read as hp falls.
class HollinTest : public BossFightFixture {
protected:
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc1Boss3Patterns();
        game().stage = 3;
        for (int32_t& slot : game().holdAttemptRecord) slot = -1;
        live().player.flags = kEntityLive;
        live().player.hp = 5000;
    }
    // Builds on the Tovia start and retitles the boss as Hollin with four phases, placing her in
    // `phase` with `phasesCleared` already done.
    Entity* StartHollin(int difficulty, StringCode phase = kP01, int phasesCleared = 0) {
        Entity* boss = StartTovia(difficulty);
        boss->kind = kHollinFamily;
        boss->animationKey = StrCode("ap_holchan");
        boss->phaseCount = 4;
        boss->phasesCleared = phasesCleared;
        boss->movementKey = phase;
        return boss;
    }
    // Phase 03 already in part `part`, its step counter at `step` - 1.
    Entity* HoldAt(int difficulty, int32_t part, int step) {
        // The first Turn runs the phase's opening turn; part and step are overwritten after it.
        Entity* boss = StartHollin(difficulty, kP03, 2);
        Turn(boss);
        boss->moveWork[kHoldWordPart] = part;
        // The next Turn advances the counter first, so it then runs step `step`.
        boss->moveWork[kPhaseWordStep] = step - 1;
        return boss;
    }
    // Run calls the movement straight through the registry without starting a turn; Step adds
    // beginTurn and stores the returned pose, which is what the ring and kunai tests step with.
    int32_t Run(Entity* e) { return PatternRegistry::GetInstance().callMovement(e, e->movementKey); }
    void Step(Entity* e) {
        e->beginTurn();
        e->pose = Run(e);
    }
    // Slots past the given values are cleared to −1, so every call rewrites all five.
    void SetRecord(std::vector<int32_t> slots) {
        for (int i = 0; i < 5; ++i) game().holdAttemptRecord[i] = i < static_cast<int>(slots.size()) ? slots[i] : -1;
    }
    // The walk-in's hint turn: the second turn of phase 03.
    Entity* WalkToHint(int difficulty = kDifficultyNormal) {
        Entity* boss = StartHollin(difficulty, kP03, 2);
        Turn(boss);
        Turn(boss);
        return boss;
    }
};

// ---- hint test ----

TEST_F(HollinTest, HintTestOverTheAttemptRecord) {
    const struct {
        std::vector<int32_t> record;
        bool hint;
    } cases[] = {
        {{}, false},
        {{8, 8}, true},                   // two bad attempts
        {{7, 3}, false},                  // one good, total 10
        {{6, 6}, true},                   // no good, total 12
        {{5, 4}, false},                  // one good, total 9
        {{4, 21}, true},                  // one good, total 25
        {{4, 20}, false},                 // one good, total 24
        {{2, 3, 30, 30, 30}, false},      // two good: never
        {{1009}, false},                  // a death adds only its hits: total 9, one bad
        {{1002, 1003}, true},             // two deaths: two bad
        {{1005, 5}, true},                // total 10 without the death marks
        {{1000, 4, 30}, true},            // the death of 0 hits is bad, not good: one good, total 34
        {{-1, 8, -1, 8, -1}, true},       // empty slots are skipped wherever they are
    };
    for (const auto& c : cases) {
        SetUp();
        SetRecord(c.record);
        // The hint shown is the rotation taken modulo four, 6 giving index 2, and showing it moves
        // the rotation on to 7; with no hint it stays at 6.
        game().holdHintRotation = 6;
        Entity* boss = WalkToHint();
        EXPECT_EQ(boss->x, 5);
        if (c.hint) {
            EXPECT_EQ(boss->animWork[kHollinAnimHint], kHintShow) << testing::PrintToString(c.record);
            EXPECT_EQ(boss->animWork[kHollinAnimHintIndex], 2);
            EXPECT_EQ(game().holdHintRotation, 7);
        } else {
            EXPECT_EQ(boss->animWork[kHollinAnimHint], 0) << testing::PrintToString(c.record);
            EXPECT_EQ(boss->animWork[kHollinAnimHintIndex], -1);
            EXPECT_EQ(game().holdHintRotation, 6);
        }
    }
}

// Each walk-in with two bad attempts shows a hint and advances the rotation, so five walk-ins from
// 0 show 0, 1, 2, 3 and wrap to 0.
TEST_F(HollinTest, LaterWalkInsRotateThroughTheFourHints) {
    game().holdHintRotation = 0;
    std::vector<int32_t> shown;
    for (int attempt = 0; attempt < 5; ++attempt) {
        SetRecord({8, 8});
        Entity* boss = WalkToHint();
        shown.push_back(boss->animWork[kHollinAnimHintIndex]);
        freeEntity(boss);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 3, 0}));
}

TEST_F(HollinTest, NoHintTestAndNoRecordChangeWhileSimulating) {
    SetRecord({8, 8});
    Entity* boss = StartHollin(kDifficultyNormal, kP03, 2);
    Turn(boss);
    game().simulating = 1;
    Turn(boss);
    EXPECT_EQ(boss->animWork[kHollinAnimHint], 0);
    EXPECT_EQ(game().holdHintRotation, 0);
    // The countdown's end in the copy records nothing either.
    boss->moveWork[kHoldWordPart] = kHoldHolding;
    boss->moveWork[kPhaseWordStep] = hollinHoldLength(kDifficultyNormal);
    game().holdHitCount = 3;
    Turn(boss);
    game().simulating = 0;
    EXPECT_EQ(game().holdAttemptRecord[0], 8);
    EXPECT_EQ(game().holdAttemptRecord[1], 8);
    EXPECT_EQ(game().holdAttemptRecord[2], -1);
    EXPECT_EQ(game().holdHitCount, 3);
}

// A hit is counted when the player's hp is below the hp she saw on the turn before; a death
// records 1000 plus the hits including the fatal fall, here 2 + 1 = 3, and clears the count.
TEST_F(HollinTest, HitsAreCountedAndADeathIsRecordedWithItsMark) {
    Entity* boss = HoldAt(kDifficultyNormal, kHoldHolding, 5);
    live().player.x = 2;  // out of her way
    // Seeding her remembered hp with the current one keeps the first Turn from reading a fall.
    boss->animWork[kHollinAnimPlayerHp] = live().player.hp;
    Turn(boss);
    EXPECT_EQ(game().holdHitCount, 0);
    live().player.hp -= 1000;
    Turn(boss);
    Turn(boss);  // no fall: not counted
    live().player.hp -= 1000;
    Turn(boss);
    EXPECT_EQ(game().holdHitCount, 2);
    live().player.hp = 0;
    Turn(boss);
    EXPECT_EQ(game().holdAttemptRecord[0], 1003);
    EXPECT_EQ(game().holdHitCount, 0);
}

// ---- the countdown ----

TEST_F(HollinTest, TheHoldLastsItsCountdownWhateverHappensAndEndsInDed) {
    const struct {
        int difficulty;
        int32_t holdTurns;
    } cases[] = {
        {kDifficultyEasy, 97}, {kDifficultyNormal, 97}, {kDifficultyHard, 129}, {kDifficultyNightmare, 129}};
    for (const auto& c : cases) {
        SetUp();
        live().player.x = -2;
        live().player.y = 2;
        game().holdHitCount = 4;
        // The seeded record {1,2,3,4,5} with 4 hits should become {4,1,2,3,4}: the new count goes
        // in front and the oldest slot is pushed out.
        SetRecord({1, 2, 3, 4, 5});
        Entity* boss = StartHollin(c.difficulty, kP03, 2);
        Turn(boss);
        EXPECT_EQ(boss->hp, c.holdTurns) << c.difficulty;
        EXPECT_EQ(boss->maxHp, c.holdTurns);
        EXPECT_EQ(boss->x, 7);
        int turns = 1;
        while (boss->moveWork[kHoldWordPart] != kHoldHolding) {
            Turn(boss);
            ++turns;
        }
        EXPECT_EQ(turns, 8) << "four walk-in and four reach turns";
        int holdTurns = 0;
        // The cap of 400 stops the loop if the phase never ends.
        while (boss->movementKey == kP03 && holdTurns < 400) {
            // Freeing all projectiles each turn keeps bullets off the player, so the count
            // recorded at the end is still the seeded 4.
            for (Entity& b : live().projectiles) freeEntity(&b);
            Turn(boss);
            ++holdTurns;
            if (boss->movementKey == kP03) {
                EXPECT_NE(boss->flags & kEntityGuarded, 0u);
                // Clearing the guard after each check makes the next turn's check show that she
                // guards herself again each turn.
                boss->flags &= ~uint64_t{kEntityGuarded};  // guarded anew every turn
            }
        }
        EXPECT_EQ(holdTurns, c.holdTurns) << c.difficulty;
        EXPECT_EQ(boss->movementKey, kHollinDed);
        EXPECT_EQ(boss->pose, kHollinDefeated);
        EXPECT_EQ(boss->flags & kEntityGuarded, 0u);
        EXPECT_NE(boss->flags & kEntityDying, 0u);
        EXPECT_EQ(boss->phasesCleared, 3);
        EXPECT_EQ(boss->flags & kHollinHolding, 0u);
        EXPECT_EQ(live().player.flags & kHollinHeldPlayer, 0u);
        int hearts = 0;
        for (const Entity& item : live().items) {
            if (!item.isLive()) continue;
            ++hearts;
            EXPECT_EQ(item.moveWork[3], 3) << "hearts wait three turns";
        }
        // Her end drops two hearts, each with a three-turn wait in moveWork[3].
        EXPECT_EQ(hearts, 2);
        EXPECT_EQ(game().holdAttemptRecord[0], 4);
        EXPECT_EQ(game().holdAttemptRecord[4], 4) << "the oldest slot dropped";
        EXPECT_EQ(game().holdHitCount, 0);
    }
}

// She walks in from column 7 two columns per turn to column 1, then reaches for four turns,
// alternating the board between modes 1 and 2 and hiding the bar from the third reach turn.
TEST_F(HollinTest, WalkInAndReachStepsPosesAndBarModes) {
    Entity* boss = StartHollin(kDifficultyNormal, kP03, 2);
    const struct {
        int32_t x;
        int32_t pose;
        int32_t part;
        int32_t barMode;
        int32_t board;
    } turns[] = {
        {7, 0, kHoldWalkIn, 0, 0},
        {5, 0, kHoldWalkIn, 0, 0},
        {3, 0, kHoldWalkIn, 0, 0},
        {1, 0, kHoldReach, 0, 1},
        {1, 0, kHoldReach, kBarBlinking, 2},
        {1, kHollinReachA, kHoldReach, kBarHidden, 1},
        {1, kHollinReachOut, kHoldReach, kBarHidden, 2},
        {1, kHollinReachBack, kHoldHolding, kBarHidden, 1},
    };
    int n = 0;
    for (const auto& t : turns) {
        Turn(boss);
        EXPECT_EQ(boss->x, t.x) << n;
        EXPECT_EQ(boss->pose, t.pose) << n;
        EXPECT_EQ(boss->moveWork[kHoldWordPart], t.part) << n;
        EXPECT_EQ(boss->animWork[kHollinAnimBarMode], t.barMode) << n;
        EXPECT_EQ(boss->animWork[kHollinAnimBoard], t.board) << n;
        ++n;
    }
    EXPECT_EQ(boss->animWork[kHollinAnimActivity], 5);
}

// ---- flower bullets ----

TEST_F(HollinTest, NightmareStepTwoStacksFlowerBulletsOnEachEdge) {
    // On Nightmare, step 2 stacks flower bullets on four edge cells, 4, 3, 2 and 1 deep, each
    // already grazed and starting with prev equal to its cell.
    Entity* boss = HoldAt(kDifficultyNightmare, kHoldHolding, 2);
    Turn(boss);
    std::map<std::pair<int, int>, int> cells;
    for (Entity* b : Bullets(kAuto)) {
        ++cells[{b->x, b->y}];
        EXPECT_NE(b->flags & kEntityGrazed, 0u);
        EXPECT_EQ(b->spriteId, static_cast<StringCode>(kFlowerBullet));
        EXPECT_EQ(b->prevX, b->x);
        EXPECT_EQ(b->prevY, b->y);
    }
    const std::map<std::pair<int, int>, int> expected = {{{-1, -3}, 4}, {{3, -1}, 3}, {{1, 3}, 2}, {{-3, 1}, 1}};
    EXPECT_EQ(cells, expected);
}

TEST_F(HollinTest, StepsThirtyOneAndThirtyTwoCancelEverythingAndMakeNoFlowers) {
    // Both steps clear every bullet, including one fired beforehand, and spawn no flowers in its
    // place.
    for (int step : {31, 32}) {
        SetUp();
        Entity* boss = HoldAt(kDifficultyNightmare, kHoldHolding, step);
        fireBossBullet(boss, BossBulletKind{kKunaiFamily, 4, kAuto, 0}, -1, 0, RowTest::kNone);
        Turn(boss);
        EXPECT_TRUE(Bullets().empty()) << step;
    }
}

// Steps 8 to 15 walk her round the eight cells about the centre starting at (-1,-1); each multiple
// of 32 sends her to the centre, and step 40 = 32 + 8 repeats step 8's cell.
TEST_F(HollinTest, HerCircleAndTheMiddleEveryThirtyTwoSteps) {
    const struct {
        int step;
        int x, y;
    } cases[] = {{8, -1, -1}, {9, 0, -1}, {10, 1, -1}, {11, 1, 0}, {12, 1, 1}, {13, 0, 1}, {14, -1, 1},
                 {15, -1, 0}, {32, 0, 0}, {64, 0, 0}, {40, -1, -1}};
    for (const auto& c : cases) {
        SetUp();
        // The player at (2,2) is off her circle, so no hold interferes.
        live().player.x = 2;
        live().player.y = 2;
        Entity* boss = HoldAt(kDifficultyEasy, kHoldHolding, c.step);
        Turn(boss);
        EXPECT_EQ(boss->x, c.x) << c.step;
        EXPECT_EQ(boss->y, c.y) << c.step;
    }
}

// On Normal, steps 33, 37, 67 and 71 send three kunai in from the bottom, top, left and right
// edges, each moving toward the far side; Lunatic sends five, while Easy at 33 and Nightmare at 67
// send none.
TEST_F(HollinTest, WallKunaiByDifficultyAndStep) {
    const struct {
        int difficulty;
        int step;
        std::vector<std::pair<int, int>> cells;
        int dx, dy;
    } cases[] = {
        {kDifficultyNormal, 33, {{-2, 4}, {-1, 4}, {0, 4}}, 0, -1},
        {kDifficultyNormal, 37, {{2, -4}, {1, -4}, {0, -4}}, 0, 1},
        {kDifficultyNormal, 67, {{-4, -2}, {-4, -1}, {-4, 0}}, 1, 0},
        {kDifficultyNormal, 71, {{4, 2}, {4, 1}, {4, 0}}, -1, 0},
        {kDifficultyNormal, 89, {}, 0, 0},
        {kDifficultyHard, 97, {{-2, 4}, {-1, 4}, {0, 4}}, 0, -1},
        {kDifficultyLunatic, 101, {{2, -4}, {1, -4}, {0, -4}, {-2, -4}, {-1, -4}}, 0, 1},
        {kDifficultyLunatic, 75, {{-4, -2}, {-4, -1}, {-4, 0}, {-4, 1}, {-4, 2}}, 1, 0},
        {kDifficultyEasy, 33, {}, 0, 0},
        {kDifficultyNightmare, 67, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = HoldAt(c.difficulty, kHoldHolding, c.step);
        Turn(boss);
        std::vector<std::pair<int, int>> got;
        for (Entity* b : Bullets(kAuto)) {
            // Only kunai are compared; flowers also use the auto-disappear movement.
            if (b->kind != kKunaiFamily) continue;
            got.push_back({b->x, b->y});
            EXPECT_EQ(b->moveWork[0], c.dx);
            EXPECT_EQ(b->moveWork[1], c.dy);
            EXPECT_EQ(b->animWork[0], 2);
        }
        EXPECT_EQ(got, c.cells) << c.difficulty << " step " << c.step;
    }
}

// ---- holding ----

TEST_F(HollinTest, SheHoldsOnlyAnAliveUnguardedPlayerOnHerCell) {
    const struct {
        int px, py;
        int32_t hp;
        bool guarded;
        bool held;
    } cases[] = {
        {1, -1, 5000, false, true},
        {1, -1, 5000, true, false},
        {1, -1, 0, false, false},
        {0, -1, 5000, false, false},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity& p = live().player;
        p.x = c.px;
        p.y = c.py;
        p.hp = c.hp;
        if (c.guarded) p.flags |= kEntityGuarded;
        Entity* boss = HoldAt(kDifficultyEasy, kHoldHolding, 10);  // s8 2: (1, -1)
        Turn(boss);
        EXPECT_EQ((p.flags & kHollinHeldPlayer) != 0, c.held) << c.px << " " << c.hp << " " << c.guarded;
        EXPECT_EQ((boss->flags & kHollinHolding) != 0, c.held);
        EXPECT_EQ(boss->flags & kHollinHeldBefore, 0u) << "not yet on the catch turn";
    }
}

// The held-before flag lags one turn: it is set on the turn after the catch and still set on the
// turn the player breaks free.
TEST_F(HollinTest, HeldBeforeFollowsTheHoldFromTheTurnAfterTheCatch) {
    Entity& p = live().player;
    p.x = 1;
    p.y = -1;
    Entity* boss = HoldAt(kDifficultyEasy, kHoldHolding, 10);
    Turn(boss);
    ASSERT_NE(boss->flags & kHollinHolding, 0u);
    p.x = 1;
    p.y = 0;  // where she steps next
    Turn(boss);
    EXPECT_NE(boss->flags & kHollinHeldBefore, 0u);
    EXPECT_NE(boss->flags & kHollinHolding, 0u);
    p.x = -2;
    Turn(boss);
    EXPECT_NE(boss->flags & kHollinHeldBefore, 0u) << "she still carried the hold at the turn's start";
    EXPECT_EQ(boss->flags & kHollinHolding, 0u);
    EXPECT_EQ(p.flags & kHollinHeldPlayer, 0u);
    Turn(boss);
    EXPECT_EQ(boss->flags & kHollinHeldBefore, 0u);
}

// ---- end handlers ----

TEST_F(HollinTest, DedAndDedPracticeLetThePlayerGo) {
    // Both the normal and the training run of the defeat handler release the hold on her and on
    // the player.
    for (bool training : {false, true}) {
        SetUp();
        game().training = training;
        game().trainingStage = 3;
        game().trainingSection = 3;
        Entity* boss = StartHollin(kDifficultyNormal, kHollinDed, 2);
        boss->flags |= kHollinHolding;
        live().player.flags |= kHollinHeldPlayer;
        boss->hp = 0;
        killEntity(boss, false);
        EXPECT_EQ(Run(boss), kHollinDefeated);
        EXPECT_EQ(boss->flags & kHollinHolding, 0u);
        EXPECT_EQ(live().player.flags & kHollinHeldPlayer, 0u);
    }
}

// In training she walks home to a column set by the remembered section, column 4 with the won-hold
// pose after phase 03 and column 9 with the won pose after phase 02.
TEST_F(HollinTest, PracticeWinGoesHomeByTheRememberedSection) {
    const struct {
        StringCode section;
        int32_t homeX;
        int32_t pose;
    } cases[] = {{kP03, 4, kHollinWonHold}, {kP02, 9, kHollinWon}};
    for (const auto& c : cases) {
        SetUp();
        game().training = 1;
        game().trainingStage = 3;
        game().trainingSection = 3;
        TrainingStats::GetInstance().currentSection = c.section;
        Entity* boss = StartHollin(kDifficultyNormal, kHollinWinP, 2);
        boss->x = boss->prevX = -5;
        boss->y = boss->prevY = 1;
        boss->flags |= kHollinHolding;
        // The held flag is set on the simulation copy's player, so letting go can be checked
        // there.
        Entity& copiedPlayer = game().simWorld->player;
        copiedPlayer.flags |= kHollinHeldPlayer;
        // It runs in the simulation copy too, letting go first.
        game().simulating = 1;
        Run(boss);
        game().simulating = 0;
        EXPECT_EQ(boss->flags & kHollinHolding, 0u);
        EXPECT_EQ(copiedPlayer.flags & kHollinHeldPlayer, 0u);
        std::vector<int32_t> poses;
        std::vector<int32_t> columns;
        for (int turn = 0; turn < 2; ++turn) {
            Step(boss);
            poses.push_back(boss->pose);
            columns.push_back(boss->x);
        }
        EXPECT_EQ(columns, (std::vector<int32_t>{c.homeX, c.homeX})) << c.homeX;
        EXPECT_EQ(boss->y, 0);
        // The pose tests her previous cell: it comes the turn after she arrives.
        EXPECT_EQ(poses, (std::vector<int32_t>{kHollinNoPose, c.pose})) << c.homeX;
    }
}

// With 0 to 3 phases cleared the selector picks the next phase key and moves her to row 0; with
// all four cleared she stays on the defeat handler and keeps her row.
TEST_F(HollinTest, NextPhaseSelectorKnowsHerFourPhases) {
    const StringCode keys[] = {kP01, kP02, kP03, kP04};
    for (int cleared = 0; cleared <= 4; ++cleared) {
        SetUp();
        Entity* boss = StartHollin(kDifficultyNormal, kHollinDed, cleared);
        boss->y = 2;
        sc1Boss3NextPhase(boss);
        EXPECT_EQ(boss->movementKey, cleared < 4 ? keys[cleared] : kHollinDed) << cleared;
        EXPECT_EQ(boss->y, cleared < 4 ? 0 : 2);
    }
}

// ---- phases 01, 02 and 04 ----

TEST_F(HollinTest, PhaseHpAndStartCell) {
    const struct {
        StringCode phase;
        int cleared;
        int32_t hp;
    } cases[] = {{kP01, 0, 660}, {kP02, 1, 770}, {kP04, 3, 999}};
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartHollin(kDifficultyNormal, c.phase, c.cleared);
        boss->x = 3;
        Turn(boss);
        EXPECT_EQ(boss->maxHp, c.hp);
        EXPECT_EQ(boss->x, 9);
        EXPECT_EQ(boss->y, 0);
    }
}

// Bullets are freed before every step so only that step's sweep kunai are read; Easy and Normal
// fire on four of the eight steps, while Hard fires on all eight, going down from row −2 to 2 and
// back up.
TEST_F(HollinTest, PhaseOneSweepRowsByDifficulty) {
    const struct {
        int difficulty;
        std::vector<int> rows;  // sweep kunai rows for steps 16 to 23
    } cases[] = {
        {kDifficultyEasy, {-2, 0, 2, 0}},
        {kDifficultyNormal, {-2, -1, 0, 1}},
        {kDifficultyHard, {-2, -1, 0, 1, 2, 1, 0, -1}},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartHollin(c.difficulty);
        Turn(boss);
        std::vector<int> rows;
        for (int step = 16; step < 24; ++step) {
            // RunStep is the fixture's way to run one given step of a phase.
            for (Entity* b : Bullets()) freeEntity(b);
            RunStep(boss, kP01, step);
            for (Entity* b : Bullets()) {
                if (b->spriteId == static_cast<StringCode>(kKunaiSweep)) rows.push_back(b->y);
            }
        }
        EXPECT_EQ(rows, c.rows) << c.difficulty;
    }
}

// Lunatic's opening volley is five reflecting kunai in columns 10 and 11 with moveWork[0] at 2 and
// moveWork[1] at 0; step 12 sets three stars on row 0, and the phase leaves her unguarded.
TEST_F(HollinTest, PhaseFourVolleyAndStars) {
    Entity* boss = StartHollin(kDifficultyLunatic, kP04, 3);
    Turn(boss);
    std::vector<std::pair<int, int>> kunai;
    for (Entity* b : Bullets(kReflect)) {
        kunai.push_back({b->x, b->y});
        EXPECT_EQ(b->moveWork[0], 2);
        EXPECT_EQ(b->moveWork[1], 0);
    }
    EXPECT_EQ(kunai, (std::vector<std::pair<int, int>>{{10, -2}, {10, 2}, {11, -1}, {11, 0}, {11, 1}}));
    for (Entity* b : Bullets()) freeEntity(b);
    RunStep(boss, kP04, 12);
    std::vector<std::pair<int, int>> stars;
    for (Entity* b : Bullets(StrCode("mp_xy_movement"))) stars.push_back({b->x, b->y});
    EXPECT_EQ(stars, (std::vector<std::pair<int, int>>{{14, 0}, {13, 0}, {15, 0}}));
    EXPECT_EQ(boss->flags & kEntityGuarded, 0u);
}

// ---- blooming rings ----

class BloomingRingTest : public HollinTest {
protected:
    // The boss only serves as the ring's maker: she stands one column right of the ring and is
    // freed before it is returned; generation and turns are set on the ring afterwards.
    Entity* Ring(int difficulty, int x, int y, int32_t angle, int generation, int turns) {
        game().difficulty = difficulty;
        Entity* boss = StartHollin(difficulty, kP02, 1);
        boss->x = x + 1;
        boss->y = y;
        Entity* ring = makeBloomingRing(boss, angle);
        ring->y = y;
        ring->moveWork[kRingWordGeneration] = generation;
        ring->moveWork[kRingWordTurns] = turns;
        freeEntity(boss);
        return ring;
    }
    // Children are told by the parent's handle stored in their parent word, and the parent itself
    // is skipped.
    std::vector<int32_t> ChildAngles(const Entity* parent) {
        std::vector<int32_t> out;
        for (Entity* b : Bullets(kRing)) {
            if (b != parent && b->animWork[kRingAnimParent] == static_cast<int32_t>(parent->handle)) {
                out.push_back(b->moveWork[kRingWordAngle]);
            }
        }
        return out;
    }
};

// With turns at 0 the ring moves left for two turns, buds on the third and bursts on the fourth;
// the children's directions are 180 plus 45, 135, 225 and 315, not reduced below 360.
TEST_F(BloomingRingTest, ItTravelsBudsBurstsAndGoes) {
    Entity* ring = Ring(kDifficultyNormal, 5, 0, 180, 0, 0);
    std::vector<int32_t> poses;
    std::vector<int32_t> columns;
    for (int t = 0; t < 4; ++t) {
        Step(ring);
        poses.push_back(ring->pose);
        columns.push_back(ring->x);
    }
    EXPECT_EQ(poses, (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(columns, (std::vector<int32_t>{4, 3, 3, 3}));
    const std::vector<int32_t> children = ChildAngles(ring);
    EXPECT_EQ(children, (std::vector<int32_t>{225, 315, 405, 495}));
    for (Entity* b : Bullets(kRing)) {
        if (b == ring) continue;
        EXPECT_NE(b->flags & kEntityFrozen, 0u);
        EXPECT_EQ(b->moveWork[kRingWordGeneration], 1);
        EXPECT_EQ(b->spriteId, 0u);
        EXPECT_EQ(b->x, 3);
    }
    // After the burst, running it once more returns 3 and the ring is no longer live.
    EXPECT_EQ(Run(ring), 3);
    EXPECT_FALSE(ring->isLive());
}

// From a direction of 90, Easy's first generation gives 90 + 45, 90 + 135 and 90 + 315; Normal
// adds 90 + 225; Hard's first generation adds straight ahead, 180, which Hard drops in generation
// 1 and Lunatic and Nightmare keep.
TEST_F(BloomingRingTest, ChildDirectionsByDifficultyAndGeneration) {
    const struct {
        int difficulty;
        int generation;
        std::vector<int32_t> angles;
    } cases[] = {
        {kDifficultyEasy, 0, {135, 225, 405}},
        {kDifficultyNormal, 0, {135, 225, 315, 405}},
        {kDifficultyHard, 0, {180, 135, 225, 315, 405}},
        {kDifficultyHard, 1, {135, 225, 315, 405}},
        {kDifficultyLunatic, 2, {180, 135, 225, 315, 405}},
        {kDifficultyNightmare, 3, {180, 135, 225, 315, 405}},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* ring = Ring(c.difficulty, 2, 0, 90, c.generation, 3);
        Step(ring);
        EXPECT_EQ(ChildAngles(ring), c.angles) << c.difficulty << " gen " << c.generation;
    }
}

// A consumed ring returns pose 2 and spawns no children.
TEST_F(BloomingRingTest, ACancelledRingBurstsIntoNothing) {
    Entity* ring = Ring(kDifficultyNightmare, 2, 0, 180, 0, 3);
    ring->flags |= kEntityConsumed;
    EXPECT_EQ(Run(ring), 2);
    EXPECT_TRUE(ChildAngles(ring).empty());
}

// Rings at 0 and 360 point the same way, but their children are kept apart because the stored
// values differ, 45 against 405.
TEST_F(BloomingRingTest, ADuplicateChildIsDroppedButFortyFiveAndFourHundredFiveAreKept) {
    // Two rings on one cell with the same direction: the second's children are dropped.
    Entity* first = Ring(kDifficultyNormal, 2, 0, 90, 0, 3);
    Entity* second = Ring(kDifficultyNormal, 2, 0, 90, 0, 3);
    Step(first);
    Step(second);
    EXPECT_EQ(ChildAngles(first).size(), 4u);
    EXPECT_TRUE(ChildAngles(second).empty());
    // Directions equal in effect but stored apart: all kept.
    SetUp();
    Entity* a = Ring(kDifficultyEasy, 2, 0, 0, 1, 3);    // children 45, 135, 315
    Entity* b = Ring(kDifficultyEasy, 2, 0, 360, 1, 3);  // children 405, 495, 675
    Step(a);
    Step(b);
    EXPECT_EQ(ChildAngles(a), (std::vector<int32_t>{45, 135, 315}));
    EXPECT_EQ(ChildAngles(b), (std::vector<int32_t>{405, 495, 675}));
}

// Generation 4 spawns nothing and keeps flying; its 405 is brought down to 45 as it moves one cell
// down and right per turn, and it is consumed on the step after (3,3).
TEST_F(BloomingRingTest, GenerationFourFliesOnUntilItLeavesTheRows) {
    Entity* ring = Ring(kDifficultyNightmare, 0, 0, 405, 4, 0);
    for (int t = 0; t < 3; ++t) {
        Step(ring);
        EXPECT_EQ(ring->pose, 0);
        EXPECT_EQ(ring->flags & kEntityConsumed, 0u) << t;
    }
    EXPECT_EQ(ring->moveWork[kRingWordAngle], 45) << "brought into 0..359";
    EXPECT_EQ(ring->x, 3);
    EXPECT_EQ(ring->y, 3);
    Step(ring);
    EXPECT_NE(ring->flags & kEntityConsumed, 0u);
    EXPECT_EQ(ChildAngles(ring).size(), 0u);
    // Left and right it is never consumed by itself.
    Entity* flat = Ring(kDifficultyNightmare, 0, 2, 180, 4, 0);
    for (int t = 0; t < 30; ++t) Step(flat);
    EXPECT_EQ(flat->x, -30);
    EXPECT_EQ(flat->flags & kEntityConsumed, 0u);
}

// ---- reflecting kunai ----

TEST_F(HollinTest, ReflectingKunaiFoldBackAtTheLeftEdge) {
    // From column 1 at speed 2 it reaches −1 and −3, then folds to −4 and comes back to −2 and 0;
    // on Easy, rows 1 and −1 do not fold and read −99 from the third turn on.
    const struct {
        int difficulty;
        int row;
        std::vector<int32_t> columns;  // from column 1, speed 2
    } cases[] = {
        {kDifficultyNormal, 0, {-1, -3, -4, -2, 0}},
        {kDifficultyNormal, 1, {-1, -3, -4, -2, 0}},
        {kDifficultyEasy, 2, {-1, -3, -4, -2, 0}},
        {kDifficultyEasy, 1, {-1, -3, -99, -99, -99}},
        {kDifficultyEasy, -1, {-1, -3, -99, -99, -99}},
    };
    for (const auto& c : cases) {
        SetUp();
        game().difficulty = c.difficulty;
        Entity* boss = StartHollin(c.difficulty, kP04, 3);
        Entity* k = makeReflectingKunai(boss, 1, c.row, kKunaiWall);
        std::vector<int32_t> columns;
        for (int t = 0; t < 5; ++t) {
            Step(k);
            columns.push_back(k->x);
        }
        EXPECT_EQ(columns, c.columns) << c.difficulty << " row " << c.row;
    }
}

// Landing right on the bound at −5 does not fold it; one past it does, mirrored about the bound
// and moved one column inward, which also sets the outbound state.
TEST_F(HollinTest, TheTurnColumnFollowsTheLeftBound) {
    game().fieldExtentLeft = 3;  // e = -5
    Entity* boss = StartHollin(kDifficultyNormal, kP04, 3);
    Entity* k = makeReflectingKunai(boss, -3, 0, kKunaiWall);
    Step(k);
    EXPECT_EQ(k->x, -5) << "not yet past the edge";
    Step(k);
    EXPECT_EQ(k->x, -4) << "-7 folded to 2 x -5 + 7 - 1";
    EXPECT_EQ(k->moveWork[kReflectWordState], kReflectOutbound);
}

}  // namespace
