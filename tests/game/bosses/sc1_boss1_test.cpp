// Tovia Orlaine: her two phases step by step, her amulet, and her looks.
#include "game/bosses/sc1_boss1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/media/graph_control.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// Movement keys passed to Bullets(...) to pick out the straight bullets and needles, the homing
// amulet, and the wall-bouncing orbs.
constexpr StringCode kStraight = StrCode("mp_straight_movement");
constexpr StringCode kAmuletMove = StrCode("mp_homingAmulet");
constexpr StringCode kBounce = StrCode("mp_bullet_bounceoff");

class ToviaTest : public BossFightFixture {
protected:
    // The rows of the plain one-cell bullets in column x.
    std::vector<int> ColumnRows(int x) {
        std::vector<int> rows;
        for (Entity* b : Bullets(kStraight)) {
            // moveWork[0] is 1 for the one-cell bullets, while needles carry 3 and the phase-two
            // fast bullets carry 2, so neither is counted. Sorting lets the result be compared
            // with the ordered lists in the cases.
            if (b->x == x && b->moveWork[0] == 1) rows.push_back(b->y);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // (dx, dy, direction) of every orb, relative to (x, y).
    std::set<std::tuple<int, int, int>> Orbs(int x, int y) {
        std::set<std::tuple<int, int, int>> out;
        for (Entity* b : Bullets(kBounce)) out.insert({b->x - x, b->y - y, b->moveWork[0]});
        return out;
    }
};

TEST_F(ToviaTest, ColumnVolleysKeepTheFieldRows) {
    // dx0, dxMinus1 and dxPlus1 are the sorted rows expected in columns 9, 8 and 10. For example,
    // Easy step 1 fires rows -2, 0 and 2 in column 9, and Easy step 17 fires that column without
    // row 0. Step 2 fires no one-cell bullets on Normal, but a full column 10 on Nightmare.
    const struct {
        int difficulty, step;
        std::vector<int> dx0, dxMinus1, dxPlus1;
    } cases[] = {
        {kDifficultyEasy, 1, {-2, 0, 2}, {}, {}},
        {kDifficultyNormal, 1, {-2, -1, 0, 1, 2}, {}, {}},
        {kDifficultyLunatic, 1, {-2, -1, 0, 1, 2}, {-2, -1, 0, 1, 2}, {}},
        {kDifficultyNormal, 2, {}, {}, {}},
        {kDifficultyNightmare, 2, {}, {}, {-2, -1, 0, 1, 2}},
        {kDifficultyEasy, 17, {-2, -1, 1, 2}, {}, {}},
        {kDifficultyHard, 17, {-2, -1, 0, 1, 2}, {}, {}},
        {kDifficultyLunatic, 17, {-2, -1, 0, 1, 2}, {}, {-2, -1, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        // Each case reruns SetUp() and starts a new boss, so bullets from the previous case are
        // not counted.
        SetUp();
        Entity* boss = StartTovia(c.difficulty);
        RunStep(boss, kPhase01, c.step);
        EXPECT_EQ(ColumnRows(9), c.dx0) << c.difficulty << " step " << c.step;
        EXPECT_EQ(ColumnRows(8), c.dxMinus1) << c.difficulty << " step " << c.step;
        EXPECT_EQ(ColumnRows(10), c.dxPlus1) << c.difficulty << " step " << c.step;
        // Every bullet of a volley has her family, sprite 0 and the straight look, and keeps her
        // cell (9, 0) as its previous position.
        for (Entity* b : Bullets()) {
            EXPECT_EQ(b->kind, kToviaBulletFamily);
            EXPECT_EQ(b->spriteId, 0u);
            EXPECT_EQ(b->animationKey, StrCode("ap_generic_bullet_straight"));
            EXPECT_EQ(b->prevX, 9);
            EXPECT_EQ(b->prevY, 0);
        }
    }
}

TEST_F(ToviaTest, NeedlesWaitTwoTurnsOnEasyAndNormal) {
    // The table is indexed by difficulty value, so it and the loop rely on Easy to Nightmare being
    // 0 to 4 in order. The needles wait two turns in moveWork[2] on Easy and Normal, and none from
    // Hard on.
    const int delays[] = {2, 2, 0, 0, 0};
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        SetUp();
        Entity* boss = StartTovia(d);
        // Step 21 casts on every difficulty and puts three needles on row 0, in columns 7, 8 and
        // 9.
        EXPECT_EQ(RunStep(boss, kPhase01, 21), kToviaCast);
        const auto needles = Bullets(kStraight);
        ASSERT_EQ(needles.size(), 3u) << d;
        std::set<int> xs;
        for (Entity* n : needles) {
            xs.insert(n->x);
            EXPECT_EQ(n->y, 0);
            EXPECT_EQ(n->spriteId, static_cast<StringCode>(kToviaNeedle));
            EXPECT_EQ(n->animationKey, StrCode("ap_toviaNeedle"));
            EXPECT_EQ(n->moveWork[0], 3);
            EXPECT_EQ(n->moveWork[2], delays[d]) << d;
        }
        EXPECT_EQ(xs, (std::set<int>{7, 8, 9}));
    }
}

TEST_F(ToviaTest, AmuletStepsByDifficulty) {
    // Each case gives whether the step fires an amulet and which pose it returns. Step 7 fires on
    // Normal but not on Easy, step 13 fires only on Hard of the three tried, and step 25 on Normal
    // casts without an amulet.
    const struct {
        int step, difficulty;
        bool amulet;
        int pose;
    } cases[] = {
        {5, kDifficultyEasy, true, kToviaCast},     {7, kDifficultyEasy, false, kToviaIdle},
        {7, kDifficultyNormal, true, kToviaCast},   {12, kDifficultyEasy, true, kToviaCast},
        {13, kDifficultyNormal, false, kToviaIdle}, {13, kDifficultyHard, true, kToviaCast},
        {13, kDifficultyLunatic, false, kToviaIdle}, {25, kDifficultyNormal, false, kToviaCast},
        {25, kDifficultyHard, true, kToviaCast},    {37, kDifficultyEasy, true, kToviaCast},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartTovia(c.difficulty);
        EXPECT_EQ(RunStep(boss, kPhase01, c.step), c.pose) << c.step << " on " << c.difficulty;
        const auto amulets = Bullets(kAmuletMove);
        ASSERT_EQ(amulets.size(), c.amulet ? 1u : 0u) << c.step << " on " << c.difficulty;
        if (!c.amulet) continue;
        // The amulet appears one column left of her cell, at (8, 0).
        EXPECT_EQ(amulets[0]->x, 8);
        EXPECT_EQ(amulets[0]->y, 0);
        EXPECT_EQ(amulets[0]->moveWork[1], c.step) << "her step at the moment of firing";
        EXPECT_EQ(amulets[0]->animationKey, StrCode("ap_toviaAmulet"));
    }
}

TEST_F(ToviaTest, AmuletFromAnOddStepTurnsOnItsFirstMoveFromStepTwelveOnItsSecond) {
    for (int step : {5, 12}) {
        SetUp();
        // With the player on row 2, the amulet has a row to turn toward.
        live().player.y = 2;
        Entity* boss = StartTovia();
        RunStep(boss, kPhase01, step);
        Entity* amulet = Bullets(kAmuletMove).at(0);
        std::vector<std::pair<int, int>> path;
        for (int i = 0; i < 3; ++i) {
            mp_homingAmulet(amulet);
            path.push_back({amulet->x, amulet->y});
        }
        // Each move takes one column. The step-5 amulet drops a row on moves 1 and 3 and goes
        // straight on move 2. The step-12 amulet goes straight, then turns, then goes straight, so
        // the two turn on alternate moves.
        const std::vector<std::pair<int, int>> expected =
            step == 5 ? std::vector<std::pair<int, int>>{{7, 1}, {6, 1}, {5, 2}}
                      : std::vector<std::pair<int, int>>{{7, 0}, {6, 1}, {5, 1}};
        EXPECT_EQ(path, expected) << step;
        EXPECT_EQ(amulet->moveWork[0], 1);
    }
}

TEST_F(ToviaTest, PhaseOnePosesAndChase) {
    Entity* boss = StartTovia();
    live().player.y = -2;
    boss->y = 1;
    EXPECT_EQ(RunStep(boss, kPhase01, 32), kToviaRaise);
    EXPECT_EQ(boss->y, 0) << "step 0 returns her to row 0";
    // With the player on row -2, step 19 takes her from row 2 two rows toward the player, to 0.
    // Step 20 raises her and reaches -2. Step 23 leaves her there, and step 16 takes her back to
    // 0.
    boss->y = 2;
    EXPECT_EQ(RunStep(boss, kPhase01, 19), kToviaIdle);
    EXPECT_EQ(boss->y, 0) << "two rows toward the player";
    EXPECT_EQ(RunStep(boss, kPhase01, 20), kToviaRaise);
    EXPECT_EQ(boss->y, -2);
    EXPECT_EQ(RunStep(boss, kPhase01, 23), kToviaIdle);
    EXPECT_EQ(boss->y, -2) << "never past the player's row";
    EXPECT_EQ(RunStep(boss, kPhase01, 16), kToviaIdle);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(RunStep(boss, kPhase01, 3), kToviaIdle);
}

TEST_F(ToviaTest, PhaseTwoStepsTowardThePlayerAndJumpsBack) {
    Entity* boss = StartTovia();
    // Setting phasesCleared and the movement key starts her straight in phase two, from step 1.
    boss->phasesCleared = 1;
    boss->movementKey = kPhase02;
    // Her cell after each of the first eight turns: a new cell on steps 1, 3, 5 and 7, the same
    // cell on the even steps, and back three columns to 9 on step 8.
    const std::pair<int, int> cells[] = {{8, 0}, {8, 0}, {7, 1}, {7, 1}, {6, -1}, {6, -1}, {6, 0}, {9, 0}};
    for (const auto& cell : cells) {
        EXPECT_EQ(Turn(boss), kToviaIdle);
        EXPECT_EQ(std::make_pair(boss->x, boss->y), cell) << "step " << boss->moveWork[kPhaseWordStep];
    }
    // Steps 2, 4 and 6 left orbs where she stood, up, down, up (dir -1 in the first half).
    std::set<std::tuple<int, int, int>> orbs;
    for (Entity* b : Bullets(kBounce)) orbs.insert({b->prevX, b->prevY, b->moveWork[0]});
    EXPECT_TRUE(orbs.count({8, 0, -1}));
    EXPECT_TRUE(orbs.count({7, 1, 1}));
    EXPECT_TRUE(orbs.count({6, -1, -1}));
}

TEST_F(ToviaTest, PhaseTwoOrbFanByDifficulty) {
    using Orb = std::tuple<int, int, int>;
    // Orbs are (dx, dy, direction) from her cell (6, 0). At step 8, Easy leaves orbs at dx 1 and
    // 3, and Normal adds dx 0 and 2. Lunatic also adds one orb up-left with direction -1 and one
    // down-left with direction 1. At step 24 the Easy orbs get direction -1.
    const struct {
        int difficulty, step;
        std::set<Orb> orbs;
    } cases[] = {
        {kDifficultyEasy, 8, {{1, 0, 1}, {3, 0, 1}}},
        {kDifficultyNormal, 8, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}},
        {kDifficultyLunatic, 8, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {-1, -1, -1}, {-1, 1, 1}}},
        {kDifficultyEasy, 24, {{1, 0, -1}, {3, 0, -1}}},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartTovia(c.difficulty);
        // Column 6 is where the phase-two walk has her before step 8.
        boss->x = 6;
        RunStep(boss, kPhase02, c.step);
        EXPECT_EQ(Orbs(6, 0), c.orbs) << c.difficulty << " step " << c.step;
        EXPECT_EQ(boss->x, 9) << "then three columns back";
        for (Entity* orb : Bullets(kBounce)) {
            EXPECT_EQ(orb->kind, kToviaOrbFamily);
            EXPECT_EQ(orb->spriteId, kToviaOrbSprite);
            EXPECT_EQ(orb->animationKey, StrCode("ap_toviaOrb_bounceOffWalls"));
        }
    }
}

TEST_F(ToviaTest, PhaseTwoFastBulletsFromHard) {
    // Fast bullets at step 10, by difficulty value: none on Easy and Normal, 3 on Hard, and 5 on
    // Lunatic and Nightmare.
    const size_t counts[] = {0, 0, 3, 5, 5};
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        SetUp();
        Entity* boss = StartTovia(d);
        RunStep(boss, kPhase02, 10);
        const auto fast = Bullets(kStraight);
        EXPECT_EQ(fast.size(), counts[d]) << d;
        for (Entity* b : fast) {
            EXPECT_EQ(b->moveWork[0], 2);
            EXPECT_EQ(b->y, 0);
        }
    }
}

TEST_F(ToviaTest, TheWobbleMovesHerBaseRowOverFourPeriods) {
    Entity* boss = StartTovia();
    // Steps 13, 29, 45, 61 and 77, one every 16, each move her off row 0 by the next entry, so the
    // offsets +1, -1, -1, +1 repeat every four. moveWork[2] counts the wobbles so far.
    const int rows[] = {1, -1, -1, 1, 1};
    for (int w = 0; w < 5; ++w) {
        boss->y = 0;
        RunStep(boss, kPhase02, 13 + 16 * w);
        EXPECT_EQ(boss->y, rows[w]) << w;
        EXPECT_EQ(boss->moveWork[2], w + 1);
    }
}

// ---- looks ----

class ToviaLookTest : public ToviaTest {
protected:
};

TEST_F(ToviaLookTest, AuraFadesInOverThirtyFramesOfEachPhase) {
    Entity* boss = StartTovia();
    boss->prevX = boss->x;
    std::vector<CapturedJob> aura;
    // Each draw advances the fade counter that is later zeroed in animWork[12]. After ten draws it
    // stands at 10 of 30, so the full alphas 120, 60 and 30 show as 40, 20 and 10.
    for (int i = 0; i < 10; ++i) aura = Of(Frame(boss, 10), kToviaAuraFamily);
    ASSERT_EQ(aura.size(), 3u);
    const double scales[] = {1.0, 1.25, 1.5};
    const int params[] = {40, 20, 10};       // a = 120 x 10/30
    const double angles[] = {90.0, -60.0, 30.0};  // frame 10: s = 0.5
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(aura[i].priority, 10);
        EXPECT_EQ(aura[i].blendMode, 2);
        EXPECT_EQ(aura[i].blendParam, params[i]) << i;
        EXPECT_DOUBLE_EQ(aura[i].scaleX, scales[i]);
        EXPECT_NEAR(aura[i].angle, angles[i], 1e-9) << i;
        EXPECT_DOUBLE_EQ(aura[i].x, CellX(9));
    }
    // Forty more draws run the counter up to 30, where it stops, so the rings hold their full
    // alpha.
    for (int i = 0; i < 40; ++i) aura = Of(Frame(boss, 0), kToviaAuraFamily);
    EXPECT_EQ(aura[0].blendParam, 120);
    EXPECT_EQ(aura[2].blendParam, 30);
    // The selector clears the counter: the rings fade in again.
    sc1Boss1NextPhase(boss);
    // One draw after the reset gives 120, 60 and 30 times 1/30, which is 4, 2 and 1.
    aura = Of(Frame(boss, 0), kToviaAuraFamily);
    EXPECT_EQ(aura[0].blendParam, 4);
    EXPECT_EQ(aura[1].blendParam, 2);
    EXPECT_EQ(aura[2].blendParam, 1);
    // Guarded, the counter stands still: at 0 no rings at all.
    boss->flags |= kEntityGuarded;
    boss->animWork[12] = 0;
    EXPECT_TRUE(Of(Frame(boss, 0), kToviaAuraFamily).empty());
}

TEST_F(ToviaLookTest, BodyHopsWhenSheMovedAndShowsHerPose) {
    Entity* boss = StartTovia();
    boss->prevX = 9;
    boss->x = 8;
    // Each case gives a frame, the expected sprite and the lift. Because she moved from column 9
    // to 8, she hops: HopA on frame 1, HopB from frame 2 to 11, and idle again by frame 15. The
    // lift is -20·k(2-k) up to frame 7, and it has eased back to -15 by frame 11.
    const struct {
        int frame;
        StringCode sprite;
        double hop;
    } cases[] = {
        {0, kToviaIdle, 0.0},         {1, kToviaHopA, -20.0 * (1.0 / 7) * (2 - 1.0 / 7)},
        {2, kToviaHopB, -20.0 * (2.0 / 7) * (2 - 2.0 / 7)}, {7, kToviaHopB, -20.0},
        {11, kToviaHopB, -15.0},      {15, kToviaIdle, 0.0},
    };
    for (const auto& c : cases) {
        const auto body = Of(Frame(boss, c.frame), kToviaFamily);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].id, c.sprite) << c.frame;
        // k runs from 0 to 1 over seven frames, and k(2-k) eases it out. At frame 1 this gives 1/7
        // × 13/7 = 13/49 of the way from column 9 to 8.
        const double k = std::min(1.0, c.frame / 7.0);
        EXPECT_NEAR(body[0].x, CellX(9) + (CellX(8) - CellX(9)) * k * (2 - k), 1e-9) << c.frame;
        EXPECT_NEAR(body[0].y, CellY(0) + c.hop, 1e-9) << c.frame;
        EXPECT_EQ(body[0].priority, 11);
        EXPECT_EQ(body[0].blendMode, 17);
        EXPECT_EQ(body[0].blendParam, 255);
    }
    boss->pose = kToviaCast;
    EXPECT_EQ(Of(Frame(boss, 2), kToviaFamily).at(0).id, static_cast<StringCode>(kToviaCast));
}

TEST_F(ToviaLookTest, HpBarSitsCentredAboveHer) {
    Entity* boss = StartTovia();
    boss->prevX = boss->x;
    const auto bar = Of(Frame(boss, 3), GraphCtrl::family_PlainBox);
    ASSERT_GE(bar.size(), 15u);
    // The background box: 100 px for her 500 HP, centred on her, its
    // centre 4 + (19 + 60) / 2 px above her (the default style).
    const CapturedJob& background = bar[1];
    EXPECT_DOUBLE_EQ(background.x, CellX(9) - 50.0);
    EXPECT_DOUBLE_EQ(background.scaleX * 2, 100.0);
    // The point 43.5 px above her row is truncated to an int before the further 7 px are taken
    // off.
    EXPECT_DOUBLE_EQ(background.y, static_cast<int>(CellY(0) - 43.5) - 7);
}

TEST_F(ToviaLookTest, FinishedSheFliesOffWithTheDefeatAnimation) {
    Entity* boss = StartTovia();
    boss->prevX = boss->x;
    boss->flags |= kEntityFinished | kEntityDying;
    boss->pose = kToviaDefeated;
    const auto first = Frame(boss, 0);
    EXPECT_TRUE(Of(first, kToviaAuraFamily).empty());
    const auto body = Of(first, kToviaFamily);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].id, static_cast<StringCode>(kToviaDefeated));
    EXPECT_NE(body[0].y, CellY(0)) << "the flight moves her";
    int frames = 1;
    // Drawing continues until the defeat animation frees her; 400 frames caps the loop.
    while (boss->isLive() && frames < 400) {
        Frame(boss, 0);
        ++frames;
    }
    EXPECT_FALSE(boss->isLive()) << "gone once the animation ends";
}

TEST_F(ToviaLookTest, AmuletSquashesAndSpinsOrTrembles) {
    Entity* boss = StartTovia();
    RunStep(boss, kPhase01, 5);
    Entity* amulet = Bullets(kAmuletMove).at(0);
    amulet->prevX = amulet->x;
    // moveWork[1] is set directly. With 7 (odd), the copies are angled at -45° and tremble; with 6
    // (even), they stay still at 360°. Frame 12 is past the squash, so both scales are back to 1.
    for (int moves : {6, 7}) {
        amulet->moveWork[1] = moves;
        const auto jobs = Of(Frame(amulet, 12), kToviaBulletFamily);
        ASSERT_EQ(jobs.size(), 8u);
        int displaced = 0;
        for (const auto& j : jobs) {
            EXPECT_EQ(j.id, static_cast<StringCode>(kToviaAmulet));
            EXPECT_EQ(j.priority, 11);
            EXPECT_DOUBLE_EQ(j.angle, moves % 2 ? -45.0 : 360.0);
            EXPECT_NEAR(j.scaleX, 1.0, 1e-9);
            EXPECT_NEAR(j.scaleY, 1.0, 1e-9);
            // Trembling copies lie within the shake's 3 pixels of the cell.
            EXPECT_LE(std::fabs(j.x - CellX(amulet->x)), moves % 2 ? 3.0 : 0.0);
            EXPECT_LE(std::fabs(j.y - CellY(amulet->y)), moves % 2 ? 3.0 : 0.0);
            if (j.x != CellX(amulet->x) || j.y != CellY(amulet->y)) ++displaced;
        }
        EXPECT_EQ(displaced, moves % 2 ? 8 : 0) << "only an amulet about to turn trembles";
        EXPECT_FALSE(field_.shakeOn) << "the shake is off after each copy";
    }
    // At frame 2 only the width grows, to 1.3. At frame 6 both scales are 1.3.
    const auto squash = Of(Frame(amulet, 2), kToviaBulletFamily).at(0);
    EXPECT_NEAR(squash.scaleX, 1.3, 1e-9);
    EXPECT_NEAR(squash.scaleY, 1.0, 1e-9);
    const auto stretch = Of(Frame(amulet, 6), kToviaBulletFamily).at(0);
    EXPECT_NEAR(stretch.scaleX, 1.4 - 0.1, 1e-9);
    EXPECT_NEAR(stretch.scaleY, 1.3, 1e-9);
}

TEST_F(ToviaLookTest, NeedleGlowsThenDrawsStretchedByItsSpeed) {
    Entity* boss = StartTovia(kDifficultyHard);
    RunStep(boss, kPhase01, 21);
    Entity* needle = Bullets(kStraight).at(0);
    // Putting prevX three columns to the right makes the move three cells long, which stretches
    // the needle.
    needle->prevX = needle->x + 3;
    Frame(needle, 0);
    const auto jobs = Of(Frame(needle, 1), kToviaBulletFamily);
    ASSERT_EQ(jobs.size(), 6u);
    // At frame 1 the eased progress is 0.2 × (2 - 0.2) = 0.36 of the way from prevX to x. The
    // stretch adds the pixels moved, divided by 40, to the base scale of 2.
    const double x = CellX(needle->prevX) + (CellX(needle->x) - CellX(needle->prevX)) * 0.2 * 1.8;
    const double moved = std::fabs(x - CellX(needle->prevX));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(jobs[i].priority, 10);
        EXPECT_EQ(jobs[i].blendMode, i < 3 ? 18 : 17) << i;
        EXPECT_EQ(jobs[i].blendParam, i < 3 ? 128 : 255) << i;
        EXPECT_DOUBLE_EQ(jobs[i].originX, 0.2);
        EXPECT_NEAR(jobs[i].scaleX, 2.0 + moved / 40.0, 1e-9);
        EXPECT_DOUBLE_EQ(jobs[i].scaleY, 2.0);
    }
    EXPECT_NEAR(jobs[3].x, x - 24, 1e-9);
    EXPECT_NEAR(jobs[3].y, CellY(0) + 10, 1e-9);
    EXPECT_NEAR(jobs[5].x, x - 40, 1e-9);
    EXPECT_NEAR(jobs[5].y, CellY(0), 1e-9);
}

TEST_F(ToviaLookTest, OrbTrailsEightCopiesAlongItsMove) {
    Entity* boss = StartTovia();
    RunStep(boss, kPhase02, 2);
    Entity* orb = Bullets(kBounce).at(0);
    // The orb moved diagonally from (5, 0) to (4, -1), which gives the -135° angle.
    orb->prevX = 5;
    orb->prevY = 0;
    orb->x = 4;
    orb->y = -1;
    auto jobs = Of(Frame(orb, 4), kToviaOrbFamily);
    ASSERT_EQ(jobs.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // The jobs come with copy 7 first. Copy 0 is the opaque head, and the other copies draw at
        // 127.
        const int copy = 7 - i;
        EXPECT_EQ(jobs[i].blendMode, 1);
        EXPECT_EQ(jobs[i].blendParam, copy == 0 ? 255 : 127) << copy;
        EXPECT_DOUBLE_EQ(jobs[i].originX, 0.0);
        EXPECT_NEAR(jobs[i].angle, -135.0, 1e-9);
        // Each copy lags half a frame behind the next, and the sprite is floor(8 × f/16). At frame
        // 4, copy 0 shows sprite 2 and copy 7 (f = 0.5) shows sprite 0.
        const double f = 4 - 0.5 * copy;
        EXPECT_EQ(jobs[i].id, static_cast<StringCode>(static_cast<int>(std::floor(8 * std::clamp(f / 16, 0.0, 1.0)))));
    }
    const double k = 0.5 * 1.5;  // EaseOut(4 / 8)
    // The head sits 64 × 0.75 = 48 px left of column 5, plus 32 × √0.5, about 22.6 px.
    EXPECT_NEAR(jobs[7].x, CellX(5) - 64 * k + 32 * std::sqrt(0.5), 1e-9);
    // Standing still: unrotated, centred, the slower trail.
    orb->prevX = orb->x;
    orb->prevY = orb->y;
    // Standing still, the trail lags a quarter frame per copy. Copy 7 at frame 16 is at 14.25, and
    // 8 × 14.25/16 = 7.125 gives sprite 7.
    jobs = Of(Frame(orb, 16), kToviaOrbFamily);
    for (const auto& j : jobs) {
        EXPECT_DOUBLE_EQ(j.angle, 0.0);
        EXPECT_DOUBLE_EQ(j.originX, 0.5);
        EXPECT_DOUBLE_EQ(j.x, CellX(4));
    }
    EXPECT_EQ(jobs[0].id, 7u) << "copy 7 at frame 16 - 1.75";
}

TEST_F(ToviaLookTest, FloorOrbStandsRightOfItsCellOrLandsOnIt) {
    Entity orb;
    orb.reset(1);
    orb.animationKey = StrCode("ap_toviaOrb_bounceOffFloors");
    orb.x = orb.prevX = 2;
    orb.y = orb.prevY = 0;
    // Standing at (2, 0) at frame 4, the floor orb is drawn 32 px right of its cell, anchored on
    // its left edge, with sprite 2 and width 2 - 0.4 × 1.6 = 1.36.
    auto jobs = Of(Frame(&orb, 4), kToviaOrbFamily);
    ASSERT_EQ(jobs.size(), 8u);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(2) + 32);
    EXPECT_DOUBLE_EQ(jobs[0].originX, 0.0);
    EXPECT_EQ(jobs[0].id, 2u);
    EXPECT_NEAR(jobs[0].scaleX, 2.0 - 0.4 * 1.6, 1e-9);
    // Coming from column 3, by frame 20 it has landed on its cell, anchored on its right edge,
    // with sprite 0.
    orb.prevX = 3;
    jobs = Of(Frame(&orb, 20), kToviaOrbFamily);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(2));
    EXPECT_DOUBLE_EQ(jobs[0].originX, 1.0);
    EXPECT_EQ(jobs[0].id, 0u);
    EXPECT_EQ(jobs[0].blendMode, 17);
}

}  // namespace
