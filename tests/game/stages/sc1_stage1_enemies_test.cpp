// Scenario 1 stage 1's enemies turn by turn (their shots, moves and drops)
// and the fairy and carrier drawings read back as draw jobs.
#include "game/stages/scenario1/sc1_stage1_enemies.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "game/stages/stage_patterns.h"
#include "tests/support/looks_fixture.h"

namespace {

using Handler = int32_t (*)(Entity*);

struct Shot {
    int x, y, sprite, speed, turn;
};

// Each test builds enemies with Enemy and drives their registered movement with Run. Drawing tests
// use LooksFixture's Draw, ClearJobs and CaptureJobs on field_.
class Sc1Stage1EnemiesTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        // Run and the tests reach the stage 1 patterns only through PatternRegistry::callMovement
        // by movementKey, so these keys have nothing to call until they are registered here.
        registerSc1Stage1EnemyPatterns();
        live().player.flags = kEntityLive;
        live().player.x = 0;
        live().player.y = 0;
        // With two rows each way the field spans rows -2 to 2. That is why a volley from row 2 or
        // -2 in the cases below has no shot on row 3 or -3.
        game().fieldExtentUp = game().fieldExtentDown = 2;
    }
    // Places an enemy from createEnemy at (x, y) with 10 HP. Its prev cell equals its cell, so a
    // drawing made before any turn shows no slide-in.
    Entity* Enemy(const char* key, int x, int y, int difficulty) {
        Entity* e = createEnemy();
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->maxHp = 10;
        e->difficulty = difficulty;
        e->movementKey = StrCode(key);
        return e;
    }
    // Runs `turns` turns of the enemy's pattern; the shots it made, by turn.
    std::vector<Shot> Run(Entity* e, int turns) {
        std::vector<Shot> shots;
        for (int t = 1; t <= turns; ++t) {
            // Every projectile is freed before the turn, so the pool holds only what this turn
            // fired. Without this, a bullet made on turn 9 would be counted again on each later
            // turn.
            for (Entity& p : live().projectiles) p.flags = 0;
            // As each game turn does, prev is set to the cell before the move, so a pattern or
            // drawing that compares the two sees only this turn's step.
            e->prevX = e->x;
            e->prevY = e->y;
            PatternRegistry::GetInstance().callMovement(e, e->movementKey);
            for (Entity& p : live().projectiles) {
                // Shots from one turn come out in pool order, so callers that expect several shots
                // on one turn sort them before comparing.
                if (p.isLive()) shots.push_back({p.x, p.y, static_cast<int>(p.spriteId), p.moveWork[0], t});
            }
        }
        return shots;
    }
};

// Seventeen turns cover both the last expected volley, on turn 12, and the two leaving steps on
// turns 16 and 17 that are checked below.
TEST_F(Sc1Stage1EnemiesTest, SmallFairyShotsByDifficultyAndVariant) {
    struct Case {
        const char* key;
        int difficulty;
        int row;
        std::vector<std::pair<int, int>> shots;  // (turn, row)
    };
    const Case cases[] = {
        {"mp_zakofairy_s1_00", kDifficultyEasy, 0, {}},
        {"mp_zakofairy_s1_01", kDifficultyEasy, 0, {{9, 0}}},
        {"mp_zakofairy_s1_00", kDifficultyNormal, 1, {{9, 1}}},
        {"mp_zakofairy_s1_00", kDifficultyHard, 0, {{6, 0}, {8, 0}}},
        {"mp_zakofairy_s1_01", kDifficultyHard, 0, {{6, 0}, {8, 0}, {12, -1}, {12, 0}, {12, 1}}},
        // Row 2 on LUNATIC: the pair on turn 6 only on row 1, row 3 is not made.
        {"mp_zakofairy_s1_00", kDifficultyLunatic, 2, {{4, 2}, {6, 1}, {8, 2}}},
        {"mp_zakofairy_s1_01", kDifficultyNightmare, -2, {{4, -2}, {6, -1}, {8, -2}, {12, -1}, {12, -2}}},
    };
    for (const Case& c : cases) {
        Entity* e = Enemy(c.key, 8, c.row, c.difficulty);
        std::vector<std::pair<int, int>> got;
        for (const Shot& s : Run(e, 17)) got.emplace_back(s.turn, s.y);
        // Both lists are sorted because a volley puts several shots on one turn, in an order the
        // pool decides. For example, the HARD _01 case fires rows -1, 0 and 1 on turn 12.
        std::sort(got.begin(), got.end());
        auto want = c.shots;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.key << " difficulty " << c.difficulty << " row " << c.row;
        // Starting from column 8 and moving two columns on each of turns 16 and 17 gives 8 + 2 + 2
        // = 12, whatever the difficulty or variant.
        EXPECT_EQ(e->x, 12) << "leaves two columns a turn from turn 16";
        // Clears this case's enemy before the next case makes its own.
        e->flags = 0;
    }
}

// On NORMAL a row-1 fairy first fires on turn 9 (see the table above). Eight silent turns and one
// more therefore leave exactly one live projectile, so no per-turn clearing is needed.
TEST_F(Sc1Stage1EnemiesTest, BulletsSlideOutOfTheShooterAsStraightBullets) {
    Entity* e = Enemy("mp_zakofairy_s1_00", 7, 1, kDifficultyNormal);
    for (int t = 1; t < 9; ++t) PatternRegistry::GetInstance().callMovement(e, e->movementKey);
    PatternRegistry::GetInstance().callMovement(e, e->movementKey);
    Entity* shot = nullptr;
    for (Entity& p : live().projectiles)
        if (p.isLive()) shot = &p;
    ASSERT_NE(shot, nullptr);
    // The bullet is made on the fairy's own cell, with prev equal to it, rather than one column
    // ahead.
    EXPECT_EQ(shot->x, 7);
    EXPECT_EQ(shot->y, 1);
    EXPECT_EQ(shot->prevX, 7);
    EXPECT_EQ(shot->prevY, 1);
    EXPECT_EQ(shot->attackLevel, 1);
    // The bullet gets the generic straight-bullet group, movement and look, so from here on
    // mp_straight_movement moves it instead of the fairy's pattern.
    EXPECT_EQ(shot->kind, kStraightBulletGroup);
    EXPECT_EQ(shot->spriteId, 0u);
    EXPECT_EQ(shot->movementKey, StrCode("mp_straight_movement"));
    EXPECT_EQ(shot->animationKey, StrCode("ap_generic_bullet_straight"));
    EXPECT_EQ(shot->moveWork[0], 1);
    EXPECT_EQ(shot->moveWork[1], 1);
}

// _02 fires on turn 9 on EASY, adds turn 5 on HARD and turn 13 on LUNATIC, and fires nothing in 16
// turns on NIGHTMARE.
TEST_F(Sc1Stage1EnemiesTest, FastBulletFairyFiresByDifficultyAndNeverOnNightmare) {
    const std::pair<int, std::vector<int>> cases[] = {
        {kDifficultyEasy, {9}}, {kDifficultyHard, {5, 9}}, {kDifficultyLunatic, {5, 9, 13}}, {kDifficultyNightmare, {}}};
    for (const auto& [difficulty, turns] : cases) {
        Entity* e = Enemy("mp_zakofairy_s1_02", 8, 0, difficulty);
        std::vector<int> got;
        for (const Shot& s : Run(e, 16)) {
            got.push_back(s.turn);
            // Every shot from this fairy uses sprite 18 with moveWork[0] of 2, whatever the
            // difficulty.
            EXPECT_EQ(s.sprite, 18);
            EXPECT_EQ(s.speed, 2);
        }
        EXPECT_EQ(got, turns) << difficulty;
        e->flags = 0;
    }
}

// The walking fairy steps one column left on each even turn from 2 to 14, so over 15 turns it goes
// from column 8 to 8 - 7 = 1. On LUNATIC it already fires on turn 1.
TEST_F(Sc1Stage1EnemiesTest, WalkingFairyStepsInOnEvenTurnsAndFiresByDifficulty) {
    const std::pair<int, std::vector<int>> cases[] = {{kDifficultyEasy, {13}},
                                                      {kDifficultyNormal, {9}},
                                                      {kDifficultyHard, {5, 9, 13}},
                                                      {kDifficultyLunatic, {1, 5, 7, 9, 13}}};
    for (const auto& [difficulty, turns] : cases) {
        Entity* e = Enemy("mp_zakofairy_s1_03", 8, 2, difficulty);
        std::vector<int> got;
        for (const Shot& s : Run(e, 15)) got.push_back(s.turn);
        EXPECT_EQ(got, turns) << difficulty;
        EXPECT_EQ(e->x, 1);  // seven even turns
        e->flags = 0;
    }
}

// The player is on row 0 like the fairy, so it fires on turn 3 without changing rows: two shots,
// at columns 6 and 7, then a jump back to column 9.
TEST_F(Sc1Stage1EnemiesTest, RowSeekerOnThePlayersRowFiresOnItsThirdTurnThenLeaves) {
    Entity* e = Enemy("mp_zakofairy_s1_04", 6, 0, kDifficultyNormal);
    std::vector<Shot> shots = Run(e, 3);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].turn, 3);
    EXPECT_EQ(shots[0].x, 6);
    EXPECT_EQ(shots[1].x, 7);
    EXPECT_EQ(shots[0].sprite, 12);
    EXPECT_EQ(e->x, 9);  // jumped back three columns
    // Run restarts its turn numbers at 1, but the pattern keeps its own count. After six turns the
    // fairy is still at 9, and by the eighth it has moved two columns right.
    Run(e, 3);
    EXPECT_EQ(e->x, 9);
    Run(e, 2);
    EXPECT_EQ(e->x, 11);
}

// From row -2 to the player's row 2 is four rows, so the fairy's three shots come on turn 7. The
// first shot has moveWork[0] 2 and the second has 1.
TEST_F(Sc1Stage1EnemiesTest, RowSeekerLinesUpAndGivesUpAfterTurnSixteen) {
    live().player.y = 2;
    Entity* e = Enemy("mp_zakofairy_s1_04", 6, -2, kDifficultyLunatic);
    const std::vector<Shot> shots = Run(e, 7);  // four turns to row 2, then three turns on it
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].turn, 7);
    EXPECT_EQ(shots[0].x, 5);
    EXPECT_EQ(shots[0].speed, 2);
    EXPECT_EQ(shots[1].speed, 1);

    // A second fairy starts on row 2 with the player on -2. Flipping the player's row on every
    // even turn keeps them apart, so over 20 turns the fairy must end further right.
    live().player.y = -2;
    Entity* late = Enemy("mp_zakofairy_s1_04", 6, 2, kDifficultyNormal);
    int moved = 0;
    for (int t = 1; t <= 20; ++t) {
        if (t % 2 == 0) live().player.y = -live().player.y;  // never lines up
        const int before = late->x;
        Run(late, 1);
        moved += late->x - before;
    }
    EXPECT_GT(moved, 0);
    // Run frees projectiles at the start of each turn, so this checks only what the twentieth turn
    // left.
    for (Entity& p : live().projectiles) EXPECT_FALSE(p.isLive());
}

// Held at column 8 on NORMAL, the guard fires on turns 8, 16 and 24, with two shots each time.
TEST_F(Sc1Stage1EnemiesTest, GuardHeldOnNormalFiresEveryEighthTurnUntilToldToLeave) {
    Entity* e = Enemy("mp_zakofairy_s1_05", 8, -2, kDifficultyNormal);
    e->moveWork[0] = kGuardFairyHold;
    std::vector<int> turns;
    for (const Shot& s : Run(e, 24)) {
        turns.push_back(s.turn);
        EXPECT_EQ(s.sprite, 20);
    }
    EXPECT_EQ(turns, (std::vector<int>{8, 8, 16, 16, 24, 24}));  // row -3 is not made
    EXPECT_EQ(e->x, 8);
    // After kGuardFairyLeave the guard fires nothing and covers 16 columns in eight turns, going
    // from 8 to 24 at two columns a turn.
    e->moveWork[0] = kGuardFairyLeave;
    EXPECT_TRUE(Run(e, 8).empty());
    EXPECT_EQ(e->x, 24);

    // This guard's moveWork[0] is never set by the test. It stays at column 8 for 16 turns and
    // steps two columns on the seventeenth.
    Entity* timed = Enemy("mp_zakofairy_s1_05", 8, 0, kDifficultyEasy);
    Run(timed, 16);
    EXPECT_EQ(timed->x, 8);
    Run(timed, 1);
    EXPECT_EQ(timed->x, 10);
}

// Only the carrier is run. Three more enemies sit at column 5 on rows 1, 2 and -1 and never move,
// so those cells stay filled throughout.
TEST_F(Sc1Stage1EnemiesTest, CarrierOnTheCentreRowSidestepsAwayFromTheCrowd) {
    Entity* c = Enemy("mp_itemCarrier01", 8, 0, kDifficultyNormal);
    Enemy("mp_other", 5, 1, kDifficultyNormal);
    Enemy("mp_other", 5, 2, kDifficultyNormal);
    Enemy("mp_other", 5, -1, kDifficultyNormal);
    Run(c, 7);
    EXPECT_EQ(c->y, 0);
    EXPECT_EQ(c->x, 7);
    Run(c, 1);  // turn 8: back where it began (+1, -2, +1), and its row is the player's
    EXPECT_EQ(c->x, 8);
    EXPECT_EQ(c->y, 2);
}

// With the carrier on row -2 and the player on row 1, the shots after three turns come from column
// 7, one left of the start.
TEST_F(Sc1Stage1EnemiesTest, CarrierFiresFieldBoundedOnItsNewColumnOncePerPeriod) {
    Entity* c = Enemy("mp_itemCarrier01", 8, -2, kDifficultyNormal);
    live().player.y = 1;
    const std::vector<Shot> shots = Run(c, 3);
    ASSERT_EQ(shots.size(), 2u);  // row -3 lies outside the field
    EXPECT_EQ(shots[0].x, 7);
    EXPECT_EQ(shots[0].sprite, 12);
    // Comparing the sum makes the check independent of which of the two shots the pool gives
    // first.
    const int rows[] = {shots[0].y, shots[1].y};
    EXPECT_EQ(rows[0] + rows[1], -3);
}

// Setting kEntityKilled together with kEntityDying makes the next turn the one on which the
// carrier drops its items.
TEST_F(Sc1Stage1EnemiesTest, AShotDownCarrierDropsItsItemsOnceThenOnlyItsKnockoutIsDrawn) {
    Entity* c = Enemy("mp_itemCarrier01", 6, 0, kDifficultyNormal);
    c->animationKey = StrCode("ap_fairy_itemCarrier");
    c->kind = kCarrierLook;
    c->flags |= kEntityKilled | kEntityDying;
    auto liveItems = [&] {
        int n = 0;
        for (Entity& i : live().items) n += i.isLive() ? 1 : 0;
        return n;
    };
    Run(c, 1);
    const int dropped = liveItems();
    EXPECT_GT(dropped, 0);
    // Only kEntityKilled is cleared and kEntityDying stays set. The next three turns show that a
    // dying carrier neither drops again nor leaves column 6.
    c->flags &= ~static_cast<uint64_t>(kEntityKilled);
    Run(c, 3);
    EXPECT_EQ(liveItems(), dropped);
    EXPECT_EQ(c->x, 6);

    // The knockout is drawn as a single body job with sprite id 2, without the two auras that a
    // living carrier gets.
    Draw(c);
    EXPECT_TRUE(CaptureJobs(field_, kCarrierAuraGroup).empty());
    const auto body = CaptureJobs(field_, kCarrierLook);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].id, 2u);
}

// The frames since the turn set the bob: 0 px at frames 0, 7 and 30, and -4 px at frame 3. The
// body stays at priority 11, blend 17 with param 255 and sprite 0, over CellX(8).
TEST_F(Sc1Stage1EnemiesTest, AFairyBobsOverTheBeatAtPriorityElevenWithItsHpBar) {
    Entity* e = Enemy("mp_zakofairy_s1_00", 8, -1, kDifficultyNormal);
    e->animationKey = StrCode("ap_zakofairy");
    e->kind = kFairyLookA;
    const std::pair<int, double> bobs[] = {{0, 0.0}, {3, -4.0}, {7, 0.0}, {30, 0.0}};
    for (auto [frame, bob] : bobs) {
        // Jobs are cleared for each frame so that CaptureJobs returns only this draw's body and
        // bar.
        ClearJobs(field_);
        game().framesSinceTurn = frame;
        Draw(e);
        const auto body = CaptureJobs(field_, kFairyLookA);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].priority, 11);
        EXPECT_EQ(body[0].blendMode, 17);
        EXPECT_EQ(body[0].blendParam, 255);
        EXPECT_EQ(body[0].id, 0u);
        EXPECT_DOUBLE_EQ(body[0].x, CellX(8));
        EXPECT_DOUBLE_EQ(body[0].y, CellY(-1) + bob) << "frame " << frame;
        // The HP bar's background box, 14 px high and centred 31.5 px up
        // (the default style, clearance 36).
        const auto bar = CaptureJobs(field_, StrCode("dot"));
        // bar[1] is the background box. For example, a body at y 100 puts the centre at 68.5,
        // which truncates to 68, so the 14 px box's y is 61.
        ASSERT_GE(bar.size(), 15u);
        EXPECT_DOUBLE_EQ(bar[1].y, static_cast<int>(body[0].y - 31.5) - 7);
        // scaleY is half the box height, so a scaleY of 7 means 14 px.
        EXPECT_DOUBLE_EQ(bar[1].scaleY * 2, 14.0);
    }
    // The mirror flag follows the look key: ap_zakofairy draws unmirrored and ap_zakofairy_R draws
    // mirrored. It is read from the last sprite job queued at priority 11.
    EXPECT_FALSE(field_.priorities[11].spriteJobs.back().mirror);
    ClearJobs(field_);
    e->animationKey = StrCode("ap_zakofairy_R");
    Draw(e);
    EXPECT_TRUE(field_.priorities[11].spriteJobs.back().mirror);
}

// A fresh spawn has prevX 16 and x 8. Its body is drawn at column 16 on frame 0 and has reached
// column 8 by frame 5.
TEST_F(Sc1Stage1EnemiesTest, ASpawnedFairySlidesInFromColumnSixteen) {
    Entity* e = Enemy("mp_zakofairy_s1_00", 8, 0, kDifficultyNormal);
    e->prevX = 16;
    e->animationKey = StrCode("ap_zakofairy");
    e->kind = kFairyLookA;
    game().framesSinceTurn = 0;
    Draw(e);
    EXPECT_DOUBLE_EQ(CaptureJobs(field_, kFairyLookA)[0].x, CellX(16));
    ClearJobs(field_);
    game().framesSinceTurn = 5;
    Draw(e);
    EXPECT_DOUBLE_EQ(CaptureJobs(field_, kFairyLookA)[0].x, CellX(8));
}

// At frame 20 both auras are at priority 10, one below the fairy bodies' 11, with blend 2 and
// params 100 and 50. The second aura is 1.25 times as wide and faces -120 degrees, against the
// first's 180.
TEST_F(Sc1Stage1EnemiesTest, CarrierAurasTurnAgainstEachOtherBehindTheBody) {
    Entity* c = Enemy("mp_itemCarrier01", 7, -1, kDifficultyNormal);
    c->animationKey = StrCode("ap_fairy_itemCarrier");
    c->kind = kCarrierLook;
    game().framesSinceTurn = 20;
    Draw(c);
    const auto auras = CaptureJobs(field_, kCarrierAuraGroup);
    ASSERT_EQ(auras.size(), 2u);
    EXPECT_EQ(auras[0].priority, 10);
    EXPECT_EQ(auras[0].blendMode, 2);
    EXPECT_EQ(auras[0].blendParam, 100);
    EXPECT_DOUBLE_EQ(auras[0].scaleX, 1.0);
    EXPECT_DOUBLE_EQ(auras[0].angle, 180.0);
    EXPECT_EQ(auras[1].blendParam, 50);
    EXPECT_DOUBLE_EQ(auras[1].scaleX, 1.25);
    EXPECT_DOUBLE_EQ(auras[1].angle, -120.0);
    EXPECT_DOUBLE_EQ(auras[0].y, CellY(-1));  // no bob on the auras
    EXPECT_EQ(CaptureJobs(field_, kCarrierLook).size(), 1u);
}

}  // namespace
