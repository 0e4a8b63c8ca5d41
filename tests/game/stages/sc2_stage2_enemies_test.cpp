// Scenario 2 stage 2's enemies run turn by turn on a live world: the rabbit's
// cycle, the widening columns, the wolf's wait, dash and leave, the unique
// fairy's hurried timers, the capped charger, and the wolf's drawing on
// captured jobs.
#include "game/stages/scenario2/sc2_stage2_enemies.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/media/draw_field.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/looks_fixture.h"
#include "tests/support/world_fixture.h"

namespace {

// Fixture that makes the player live at the origin, so any move that aims at or measures from the
// player has a fixed target; tests build enemies with Enemy and count shots with Bullets.
class Sc2Stage2EnemiesTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        live().player.flags = kEntityLive;
        live().player.x = 0;
        live().player.y = 0;
    }
    // Builds a live enemy with the given movement key and 30 hp; prevX, prevY and prevHp match the
    // current values, so the enemy starts unmoved and unhurt, and a test makes a hit by setting hp
    // below prevHp.
    Entity* Enemy(StringCode key, int x, int y, int difficulty = kDifficultyNormal) {
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        e->movementKey = key;
        e->x = e->prevX = x;
        e->y = e->prevY = y;
        e->hp = e->prevHp = e->maxHp = 30;
        e->difficulty = difficulty;
        return e;
    }
    // Dead projectiles keep their slots in live().projectiles, so only those passing isLive are
    // counted.
    std::vector<Entity*> Bullets() {
        std::vector<Entity*> out;
        for (Entity& p : live().projectiles)
            if (p.isLive()) out.push_back(&p);
        return out;
    }
    // Zeroing the flags kills every projectile, so the next Bullets call counts only shots made
    // after this point.
    void ClearBullets() {
        for (Entity& p : live().projectiles) p.flags = 0;
    }
};

// Each row is one call's expected position, return value and shot count, with bullets cleared
// between calls: from (10,-1) the rabbit goes to (9,1) and fires 4, returns to row -1 at x 8 with
// no shots and result 1, then moves to x 6 and fires 4 again.
TEST_F(Sc2Stage2EnemiesTest, APhaseSixRabbitJumpsBurstsJumpsBackSilentlyThenHops) {
    Entity* r = Enemy(kSc2St2RabbitKey, 10, -1);
    r->moveWork[kSc2RabbitPhase] = 6;
    struct Step {
        int x, y, result;
        size_t bullets;
    } steps[] = {{9, 1, 0, 4}, {8, -1, 1, 0}, {6, -1, 0, 4}};
    for (const Step& s : steps) {
        const int result = mp_rabbit_sc2st2_01(r);
        EXPECT_EQ(r->x, s.x);
        EXPECT_EQ(r->y, s.y);
        EXPECT_EQ(result, s.result);
        EXPECT_EQ(Bullets().size(), s.bullets);
        ClearBullets();
    }
}

// Each case gives a volley size, its expected row count and its first and last offsets; the
// offsets span one row up and down from size 2 through 5, then two rows from size 6, while the
// count keeps rising (6 gives 4 rows, 9 gives 5).
TEST_F(Sc2Stage2EnemiesTest, VolleyRowsWidenWithTheVolleySize) {
    const struct {
        int size, count, first, last;
    } cases[] = {{1, 1, 0, 0}, {2, 2, -1, 1}, {3, 2, -1, 1}, {5, 3, -1, 1}, {6, 4, -2, 2}, {9, 5, -2, 2}};
    for (const auto& c : cases) {
        const VolleyRows rows = sc2ColumnVolleyRows(c.size);
        EXPECT_EQ(rows.count, c.count) << c.size;
        EXPECT_EQ(rows.offsets[0], c.first) << c.size;
        EXPECT_EQ(rows.offsets[rows.count - 1], c.last) << c.size;
    }
}

// With volley size 2 the rows are offsets -1 and +1, so a fairy on row 2 aims at rows 1 and 3;
// only the row-1 shot is expected, and the volley size then grows by one to 3.
TEST_F(Sc2Stage2EnemiesTest, AColumnFairyOnRowTwoWithVolleySizeTwoFiresOnlyRowOne) {
    Entity* f = Enemy(StrCode("mp_fairy_sc2st2_01"), 8, 2);
    f->moveWork[kColumnFairyState] = 2;
    f->moveWork[kColumnFairyTurn] = 4;  // the next turn fires
    f->moveWork[kColumnFairyVolley] = 2;
    mp_fairy_sc2st2_01(f);
    const std::vector<Entity*> shots = Bullets();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->y, 1);
    EXPECT_EQ(f->moveWork[kColumnFairyVolley], 3);
}

// A fresh fairy makes no shot on its first six calls and one on the seventh, which leaves it in
// state 2, the state the row-two test sets by hand.
TEST_F(Sc2Stage2EnemiesTest, AColumnFairyWaitsSevenTurnsThenFires) {
    Entity* f = Enemy(StrCode("mp_fairy_sc2st2_01"), 8, 0);
    for (int i = 0; i < 6; ++i) mp_fairy_sc2st2_01(f);
    EXPECT_TRUE(Bullets().empty());
    mp_fairy_sc2st2_01(f);
    EXPECT_EQ(Bullets().size(), 1u);
    EXPECT_EQ(f->moveWork[kColumnFairyState], 2);
}

// The first call only sets the wolf up; on the second it stays on row -2 in the align state while
// the other wolf holds row -1, and once that wolf moves to row 2 the third call steps it to row
// -1.
TEST_F(Sc2Stage2EnemiesTest, AWolfWaitsWhileAnotherHoldsTheNextRow) {
    Entity* w = Enemy(kSc2St2WolfKey, 6, -2);
    Entity* other = Enemy(kSc2St2WolfKey, 7, -1);
    mp_wolfie_sc2st2_01(w);  // fresh: state 1
    mp_wolfie_sc2st2_01(w);
    EXPECT_EQ(w->y, -2);
    EXPECT_EQ(w->moveWork[kWolfState], kWolfAlign);
    other->y = 2;
    mp_wolfie_sc2st2_01(w);
    EXPECT_EQ(w->y, -1);
}

// With the player at column 0 the dash lands at x -3, behind the player, and leaves one hit box
// per column passed; the run-back call moves the wolf 2 columns right, sets kEntityQuietHit and
// leaves 2 boxes.
TEST_F(Sc2Stage2EnemiesTest, AWolfDashesBehindThePlayerAndRunsBack) {
    Entity* w = Enemy(kSc2St2WolfKey, 6, 0, kDifficultyEasy);
    EXPECT_EQ(mp_wolfie_sc2st2_01(w), kWolfPoseStand);
    EXPECT_EQ(mp_wolfie_sc2st2_01(w), kWolfPoseStand);  // on the player's row: wind-up next
    EXPECT_EQ(mp_wolfie_sc2st2_01(w), kWolfPoseWindUp);
    EXPECT_EQ(mp_wolfie_sc2st2_01(w), kWolfPoseDash);
    EXPECT_EQ(w->x, -3);
    EXPECT_EQ(Bullets().size(), 10u);  // hit boxes on columns -3 .. 6
    ClearBullets();
    EXPECT_EQ(mp_wolfie_sc2st2_01(w), kWolfPoseRunBack);
    EXPECT_EQ(w->x, -1);
    EXPECT_TRUE(w->flags & kEntityQuietHit);
    EXPECT_EQ(Bullets().size(), 2u);
}

// Forty calls never move a Nightmare wolf past x 6 or into the leaving state; with the leave
// signal set while aligned, the next call switches the state and the one after moves it 2 columns
// right.
TEST_F(Sc2Stage2EnemiesTest, ANightmareWolfLeavesOnlyWhenSignalled) {
    Entity* w = Enemy(kSc2St2WolfKey, 6, 0, kDifficultyNightmare);
    for (int i = 0; i < 40; ++i) mp_wolfie_sc2st2_01(w);
    EXPECT_LE(w->x, 6);
    EXPECT_NE(w->moveWork[kWolfState], kWolfLeaving);
    w->moveWork[kWolfState] = kWolfAlign;
    w->moveWork[kWolfLeaveSignal] = 1;
    mp_wolfie_sc2st2_01(w);
    EXPECT_EQ(w->moveWork[kWolfState], kWolfLeaving);
    const int x = w->x;
    mp_wolfie_sc2st2_01(w);
    EXPECT_EQ(w->x, x + 2);
}

// The two fairies start alike; after one call the hit fairy's word 3 is one lower than the calm
// one's (6 against 7), so a hit turn counts its timer twice.
TEST_F(Sc2Stage2EnemiesTest, AFirstUniqueFairyHitEveryTurnRunsItsTimersTwiceAsFast) {
    Entity* calm = Enemy(kSc2St2Unique1Key, 11, 0);
    Entity* hit = Enemy(kSc2St2Unique1Key, 11, 0);
    mp_zakofairy_sc2st2_unique1(calm);
    hit->hp = hit->prevHp - 1;
    mp_zakofairy_sc2st2_unique1(hit);
    EXPECT_EQ(calm->moveWork[3], 7);
    EXPECT_EQ(hit->moveWork[3], 6);
    EXPECT_EQ(hit->moveWork[4], 2);
    // The second unique fairy keeps its own pace when hit.
    Entity* blocks = Enemy(kSc2St2Unique2Key, 10, 0);
    blocks->hp = blocks->prevHp - 1;
    mp_zakofairy_sc2st2_unique2(blocks);
    EXPECT_EQ(blocks->moveWork[4], 1);
}

// The first call rewrites a Lunatic charger's difficulty to Hard, while a Normal one keeps Normal.
TEST_F(Sc2Stage2EnemiesTest, ALunaticChargerActsAsAHardOne) {
    Entity* c = Enemy(StrCode("mp_charger_sc2st2_01"), 15, 0, kDifficultyLunatic);
    mp_charger_sc2st2_01(c);
    EXPECT_EQ(c->difficulty, kDifficultyHard);
    Entity* n = Enemy(StrCode("mp_charger_sc2st2_01"), 15, 1, kDifficultyNormal);
    mp_charger_sc2st2_01(n);
    EXPECT_EQ(n->difficulty, kDifficultyNormal);
}

// Fixture for the wolf's drawing: Wolf builds a wolf at (6,0) in a given pose, and counts look
// only at the jobs drawn under kWolfLook.
class WolfDrawTest : public LooksFixture {
protected:
    Entity* Wolf(int pose) {
        Entity* w = createEnemy();
        w->flags = kEntityLive;
        w->x = w->prevX = 6;
        w->y = w->prevY = 0;
        w->hp = w->maxHp = 30;
        w->kind = kWolfLook;
        w->animationKey = StrCode("ap_wolfie_backstab");
        w->pose = pose;
        return w;
    }
    // The wolf's own jobs at blend parameter `param`.
    size_t JobsAt(int param) {
        size_t n = 0;
        for (const CapturedJob& j : CaptureJobs(field_, kWolfLook)) n += j.blendParam == param ? 1 : 0;
        return n;
    }
    // Jobs are cleared first so counts see only this draw; framesSinceTurn sets the trail and
    // flash timing.
    void DrawAt(Entity* w, int frame) {
        ClearJobs(field_);
        game().framesSinceTurn = frame;
        ap_wolfie_backstab(w, &field_);
    }
};

// While dashing the trail grows by one image every third frame (1 at frame 0, 2 at 3, 3 at 6) and
// stops at 3; after the switch to running back at frame 12 it drops to 2, then 1 at 15 and 0 at
// 18, with exactly one body image on every frame.
TEST_F(WolfDrawTest, TheDashLeavesThreeTrailImagesShiftedEveryThirdFrame) {
    Entity* w = Wolf(kWolfPoseDash);
    // Trail images by frame while dashing, then once running back (pose 3):
    // the newest is empty then and the old ones move out.
    const struct {
        int pose, frame;
        size_t trail;
    } steps[] = {{kWolfPoseDash, 0, 1},    {kWolfPoseDash, 1, 1},    {kWolfPoseDash, 2, 1},
                 {kWolfPoseDash, 3, 2},    {kWolfPoseDash, 6, 3},    {kWolfPoseDash, 9, 3},
                 {kWolfPoseRunBack, 12, 2}, {kWolfPoseRunBack, 13, 2}, {kWolfPoseRunBack, 15, 1},
                 {kWolfPoseRunBack, 18, 0}};
    for (const auto& s : steps) {
        w->pose = s.pose;
        DrawAt(w, s.frame);
        EXPECT_EQ(JobsAt(96), s.trail) << "frame " << s.frame;
        EXPECT_EQ(JobsAt(255), 1u) << "frame " << s.frame;
    }
}

// The flash is the blend-160 job with color 0x1FFFFFF; it is drawn when frame % 6 < 3, so on
// frames 0 to 2 and 6 but not 3 to 5, and a standing wolf draws none.
TEST_F(WolfDrawTest, TheWindUpFlashesASecondCopyOnHalfTheFrames) {
    Entity* w = Wolf(kWolfPoseWindUp);
    for (int frame : {0, 1, 2, 3, 4, 5, 6}) {
        DrawAt(w, frame);
        size_t flashes = 0;
        for (const CapturedJob& j : CaptureJobs(field_, kWolfLook)) {
            if (j.blendParam == 160 && j.color == 0x1FFFFFF) ++flashes;
        }
        EXPECT_EQ(flashes, frame % 6 < 3 ? 1u : 0u) << "frame " << frame;
    }
    w->pose = kWolfPoseStand;
    DrawAt(w, 0);
    EXPECT_EQ(JobsAt(160), 0u);
}

// Worked example: a body at y 100 gives 100 - 33.5 = 66.5, truncated to 66, minus 7 (half the
// box's 14 px) is 59; bar[1] is the second dot job. Zeroing the flags kills the wolf, so only the
// next pose's fresh wolf is drawn.
TEST_F(WolfDrawTest, TheHpBarStandsFortyPixelsClearOfTheCurrentImage) {
    for (int pose : {kWolfPoseStand, kWolfPoseDash}) {
        Entity* w = Wolf(pose);
        DrawAt(w, 4);
        std::vector<CapturedJob> body;
        for (const CapturedJob& j : CaptureJobs(field_, kWolfLook))
            if (j.blendParam == 255) body.push_back(j);
        ASSERT_EQ(body.size(), 1u) << "pose " << pose;
        // The bar's background box: 14 px high, its centre 4 + (19 + 40) / 2
        // px above the image in the default style, centred on it.
        const auto bar = CaptureJobs(field_, StrCode("dot"));
        ASSERT_GE(bar.size(), 2u) << "pose " << pose;
        EXPECT_DOUBLE_EQ(bar[1].y, static_cast<int>(body[0].y - 33.5) - 7) << "pose " << pose;
        w->flags = 0;
    }
}

}  // namespace
