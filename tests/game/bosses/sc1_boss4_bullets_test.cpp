// The stage-4 pair's bullets turn by turn (sweeping and chain talismans with
// their trails, behind-you bullets, lasers and straight talismans through the
// common movers) and the looks of the lasers and behind-you bullets.
#include "game/bosses/sc1_boss4_bullets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/bosses/boss_patterns.h"
#include "game/bosses/sc1_boss4.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/bullet_movements.h"
#include "tests/support/looks_fixture.h"

namespace {

// Trail segments are told apart from other projectiles only by this animation key.
constexpr StringCode kTrailLook = StrCode("ap_trail");
// Every trail segment is expected to move with this common mover.
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");

// SetUp registers the stage patterns and marks the player live. It then makes one live enemy that
// every test reuses as the maker of its bullets.
class PairBulletsTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Boss4Patterns();
        live().player.flags = kEntityLive;
        maker_ = createEnemy();
        maker_->flags = kEntityLive;
    }
    // Setting the previous cell too makes the maker look still. The same maker is returned on each
    // call, so cases in a loop move it rather than make a new one.
    Entity* MakerAt(int x, int y) {
        maker_->x = maker_->prevX = x;
        maker_->y = maker_->prevY = y;
        return maker_;
    }
    // A turn start for a bullet: its cell becomes its previous cell.
    static void Begin(Entity* e) {
        e->prevX = e->x;
        e->prevY = e->y;
    }
    // Segments come back in pool order, not in the order they were laid, so tests that check
    // positions sort them first.
    std::vector<Entity*> Trails() {
        std::vector<Entity*> out;
        for (Entity& p : live().projectiles) {
            if (p.isLive() && p.animationKey == kTrailLook) out.push_back(&p);
        }
        return out;
    }
    // Zeroing the flags takes segments out of later counts, since Trails keeps only live ones.
    void ClearTrails() {
        for (Entity* t : Trails()) t->flags = 0;
    }
    // Looks are drawn at a point within the turn set by framesSinceTurn. Old jobs are cleared
    // first, so the result holds only this draw.
    std::vector<CapturedJob> Frame(Entity* e, double frame) {
        ClearJobs(field_);
        game().framesSinceTurn = frame;
        Draw(e);
        return Jobs();
    }
    Entity* maker_ = nullptr;
};

// The pose is what the mover returns that turn, rowAfter is the talisman's row after it, and
// segments is the number of trail pieces laid that turn.
struct SweepTurn {
    int32_t pose;
    int rowAfter;
    int segments;
};

// Each case fires a talisman from (6,0) and runs one mover call per turn, clearing old segments
// first so the count covers that turn only. The counter is offset plus the turn number, so the
// offset only shifts the cycle. With offset 0, counter 3 warns, counter 4 sweeps down to row 2
// laying two segments, and counter 5 sweeps up from row 2 to row -2 laying four. Counter 7 warns
// again, and counter 8 sweeps from row -2 to row 2, laying four.
TEST_F(PairBulletsTest, SweepingTalismanWarnsAndSweepsOnTwoTurnsOfFourShiftedByItsOffset) {
    const struct {
        int offset;
        int up;
        int right;
        std::vector<SweepTurn> turns;
    } cases[] = {
        // Offset 0: rests at counter 1, warns at 3, sweeps at 4 (down two) and 5 (up four).
        {0, 0, 0, {{0, 0, 0}, {0, 0, 0}, {135, 0, 0}, {225, 2, 2}, {0, -2, 4}, {0, -2, 0}, {135, -2, 0}, {225, 2, 4}}},
        // Offset 2: warns on the turn it is made, sweeps on the next two.
        {2, 0, 0, {{135, 0, 0}, {225, 2, 2}, {0, -2, 4}, {0, -2, 0}}},
        // Upward flag set: first sweep goes up, warnings turn to the up angles.
        {0, 1, 0, {{0, 0, 0}, {0, 0, 0}, {225, 0, 0}, {135, -2, 2}, {0, 2, 4}}},
        // Rightward flag: the mirrored angles.
        {0, 0, 1, {{0, 0, 0}, {0, 0, 0}, {45, 0, 0}, {315, 2, 2}, {0, -2, 4}}},
    };
    for (const auto& c : cases) {
        Entity* t = fireSweepingTalisman(MakerAt(6, 0), -1, 0, c.offset, c.up, c.right);
        for (size_t i = 0; i < c.turns.size(); ++i) {
            Begin(t);
            ClearTrails();
            const int32_t pose = mp_midboss_ofuda_1(t);
            SCOPED_TRACE(testing::Message() << "offset " << c.offset << " up " << c.up << " right " << c.right
                                            << " turn " << i + 1);
            // For example, offset 2 on turn 1 gives counter 3, which is why that case warns on the
            // turn it is made.
            EXPECT_EQ(t->moveWork[kSweepWordCounter], c.offset + static_cast<int>(i) + 1);
            EXPECT_EQ(pose, c.turns[i].pose);
            EXPECT_EQ(t->y, c.turns[i].rowAfter);
            EXPECT_EQ(static_cast<int>(Trails().size()), c.turns[i].segments);
        }
        // The maker is reused, so the talisman and its trail are removed before the next case
        // would count them.
        t->flags = 0;
        ClearTrails();
    }
}

TEST_F(PairBulletsTest, ASweepLaysItsSegmentsOnTheCellsItLeavesEachComingFromTheStepBefore) {
    // Offset 3 puts the counter at 4 on the first call, which is a down sweep of two rows.
    Entity* t = fireSweepingTalisman(MakerAt(6, 0), -1, 0, 3, 0, 0);  // sweeps on its first turn
    Begin(t);
    mp_midboss_ofuda_1(t);
    ASSERT_EQ(t->x, 3);
    ASSERT_EQ(t->y, 2);
    std::vector<Entity*> segs = Trails();
    ASSERT_EQ(segs.size(), 2u);
    // Sorting by row puts the segments in sweep order.
    std::sort(segs.begin(), segs.end(), [](const Entity* a, const Entity* b) { return a->y < b->y; });
    // The first segment's previous cell is its own cell. The second one's previous cell is the
    // first one's cell, so each piece is drawn as coming from the step before.
    const int expected[][4] = {{5, 0, 5, 0}, {4, 1, 5, 0}};  // x, y, previous x, previous y
    for (size_t i = 0; i < segs.size(); ++i) {
        const Entity* s = segs[i];
        EXPECT_EQ(s->x, expected[i][0]);
        EXPECT_EQ(s->y, expected[i][1]);
        EXPECT_EQ(s->prevX, expected[i][2]);
        EXPECT_EQ(s->prevY, expected[i][3]);
        EXPECT_EQ(s->kind, kPairTalismanSheet);
        EXPECT_EQ(s->spriteId, static_cast<StringCode>(kSweepingTalismanSprite));
        EXPECT_EQ(s->movementKey, kXyMovement);
        EXPECT_EQ(s->attackLevel, 1);
        // Together with the next test, a lifetime of 1 means one standing move before the segment
        // is consumed.
        EXPECT_EQ(s->moveWork[4], 1) << "lifetime";
        EXPECT_TRUE(s->flags & kEntityLateProjectile);
        EXPECT_FALSE(s->flags & kEntityNoCollision);
    }
}

// No Begin is needed here, because only the mover's call count matters.
TEST_F(PairBulletsTest, ASegmentStandsOneTurnAndIsConsumedOnTheNext) {
    Entity* t = fireSweepingTalisman(MakerAt(6, 0), -1, 0, 3, 0, 0);
    mp_midboss_ofuda_1(t);
    Entity* seg = Trails().front();
    mp_xy_movement(seg);
    EXPECT_FALSE(seg->flags & kEntityConsumed);
    mp_xy_movement(seg);
    EXPECT_TRUE(seg->flags & kEntityConsumed);
}

// A talisman already consumed lays segments flagged without collision, and the segment's own move
// keeps that flag.
TEST_F(PairBulletsTest, SegmentsOfAConsumedTalismanNeverCollide) {
    Entity* t = fireSweepingTalisman(MakerAt(6, 0), -1, 0, 3, 0, 0);
    t->flags |= kEntityConsumed;
    mp_midboss_ofuda_1(t);
    ASSERT_EQ(Trails().size(), 2u);
    for (Entity* s : Trails()) {
        EXPECT_TRUE(s->flags & kEntityNoCollision);
        mp_xy_movement(s);
        EXPECT_TRUE(s->flags & kEntityNoCollision) << "still without collision after its one move";
    }
}

// The maker at (1,0) with step -1 puts the talisman at (0,0) on its first turn. On its second turn
// it jumps |length| cells along a diagonal and lays one segment per cell. A negative length goes
// up the rows, and leftward flips the columns. From the fourth turn, x keeps going in the laying
// direction while y comes back toward row 0. For example, length 5 ends on (5,5), then moves to
// (6,4) and (7,3). Length 0 lays nothing and does not drift.
TEST_F(PairBulletsTest, ChainTalismanLaysItsChainOnItsSecondTurnAndDriftsBackFromItsFourth) {
    const struct {
        int length;
        bool leftward;
        int endX, endY;  // after laying
        int driftX, driftY;  // per turn from the fourth
    } cases[] = {
        {5, false, 5, 5, 1, -1},
        {-3, false, 3, -3, 1, 1},
        {2, true, -2, 2, -1, -1},
        {0, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.length << " left " << c.leftward);
        Entity* t = fireChainTalisman(MakerAt(1, 0), -1, 0, c.length, c.leftward);
        EXPECT_EQ(mp_midboss_ofuda_2(t), 0);
        EXPECT_EQ(t->x, 0);
        EXPECT_EQ(t->y, 0);
        EXPECT_EQ(t->moveWork[kChainWordDrift], 1) << "a drift of 0 means 1";
        EXPECT_TRUE(Trails().empty());
        mp_midboss_ofuda_2(t);
        EXPECT_EQ(t->x, c.endX);
        EXPECT_EQ(t->y, c.endY);
        std::vector<Entity*> segs = Trails();
        ASSERT_EQ(static_cast<int>(segs.size()), std::abs(c.length));
        for (const Entity* s : segs) {
            // The row's magnitude gives the segment's place on the diagonal. Its previous cell is
            // one diagonal step back toward the talisman's start.
            const int i = std::abs(s->y);
            EXPECT_EQ(s->x, c.leftward ? -i : i) << "diagonal";
            EXPECT_EQ(s->prevX, s->x - (c.leftward ? -1 : 1));
            EXPECT_EQ(s->prevY, s->y - (c.length > 0 ? 1 : -1));
            EXPECT_EQ(s->spriteId, static_cast<StringCode>(kChainTalismanSprite));
            EXPECT_TRUE(s->flags & kEntityLateProjectile);
        }
        ClearTrails();
        mp_midboss_ofuda_2(t);
        EXPECT_EQ(t->x, c.endX);
        EXPECT_EQ(t->y, c.endY) << "still on the third turn";
        for (int turn = 1; turn <= 2; ++turn) {
            mp_midboss_ofuda_2(t);
            EXPECT_EQ(t->x, c.endX + turn * c.driftX);
            EXPECT_EQ(t->y, c.endY + turn * c.driftY);
        }
        // Turns three to five add no segments, so the chain is laid once.
        EXPECT_TRUE(Trails().empty()) << "one chain only";
        t->flags = 0;
    }
}

// Fired from column 6 with step -1, the bullet stands on column 5 for two turns and sets its
// target and started words. It then walks one column a turn from 4 to -4. On the next call it
// turns, and its charge word +1 moves it one column right on each later turn.
TEST_F(PairBulletsTest, BehindYouStandsTwoTurnsWalksBehindTurnsTowardThePlayerAndCharges) {
    const struct {
        int startRow;
        int playerRow;
        int rowAfterTurn;
        int xAfterTurn;
    } cases[] = {
        {1, -1, 0, -5},  // one row toward the player, on the target
        {-1, 2, 0, -5},
        {1, 1, 1, -4},   // already on the player's row: one column past
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from row " << c.startRow << " player on " << c.playerRow);
        live().player.y = c.playerRow;
        Entity* b = fireBehindYou(MakerAt(6, c.startRow), -1, 0, kBehindYouFirstSprite, -1, 0);
        for (int turn = 1; turn <= 2; ++turn) {
            mp_behindyou(b);
            EXPECT_EQ(b->x, 5) << "stands on turn " << turn;
        }
        EXPECT_EQ(b->moveWork[kBehindWordTarget], -5);
        EXPECT_EQ(b->moveWork[kBehindWordStarted], 1);
        // Nine walking turns take it from 4 down to -4, and animWork[0] stays 0 until the turn.
        for (int x = 4; x > -5; --x) {
            mp_behindyou(b);
            ASSERT_EQ(b->x, x);
            EXPECT_EQ(b->animWork[0], 0);
        }
        mp_behindyou(b);
        EXPECT_EQ(b->x, c.xAfterTurn);
        EXPECT_EQ(b->y, c.rowAfterTurn);
        EXPECT_EQ(b->moveWork[kBehindWordCharge], 1);
        EXPECT_EQ(b->animWork[0], 1) << "turned";
        mp_behindyou(b);
        mp_behindyou(b);
        EXPECT_EQ(b->x, c.xAfterTurn + 2) << "charges right";
        EXPECT_EQ(b->y, c.rowAfterTurn);
        b->flags = 0;
    }
}

TEST_F(PairBulletsTest, BehindYouWalkingRightTurnsToChargeLeft) {
    live().player.y = 0;
    // With these last two arguments, the walk is two columns a turn toward a target of 5.
    Entity* b = fireBehindYou(MakerAt(-2, 0), 1, 0, kBehindYouSecondSprite, 2, 5);
    mp_behindyou(b);  // stands at -1
    mp_behindyou(b);
    mp_behindyou(b);  // 1
    mp_behindyou(b);  // 3
    mp_behindyou(b);  // 5: the target
    // A charge word of -1 sends it back leftward after a rightward walk.
    EXPECT_EQ(b->moveWork[kBehindWordCharge], -1);
    EXPECT_EQ(b->x, 4);
}

// The row step is forced by hand. Starting on row 2 with step +1, three calls leave it held on row
// 3 with the step flipped to -1, and the fourth call brings it back to row 2. The case from row -2
// mirrors this.
TEST_F(PairBulletsTest, BehindYouRowsBeyondTheEdgeRowsAreHeldAtThreeWithTheStepReversed) {
    live().player.y = 0;
    const struct {
        int startRow, stepY, heldRow, reversed;
    } cases[] = {{2, 1, 3, -1}, {-2, -1, -3, 1}};
    for (const auto& c : cases) {
        Entity* b = fireBehindYou(MakerAt(9, c.startRow), -1, 0, kBehindYouFirstSprite, -1, 0);
        b->moveWork[kBehindWordStepY] = c.stepY;
        mp_behindyou(b);
        mp_behindyou(b);
        mp_behindyou(b);
        EXPECT_EQ(b->y, c.heldRow);
        EXPECT_EQ(b->moveWork[kBehindWordStepY], c.reversed);
        mp_behindyou(b);
        EXPECT_EQ(b->y, c.startRow);
        b->flags = 0;
    }
}

// From the maker at (10,0), the thin laser starts at column 2 with its previous cell at column 20.
// After standing one turn it moves six columns a turn. The vertical laser moves three rows a turn,
// and the auto-disappear mover consumes it on the call after it reaches row 3. The straight
// talisman, unlike both lasers, is made without the grazed flag and moves on its first mover call.
TEST_F(PairBulletsTest, LasersAndStraightTalismansMoveThroughTheCommonMovers) {
    Entity* maker = MakerAt(10, 0);
    Entity* thin = fireThinLaser(maker, 2, 1);
    EXPECT_EQ(thin->prevX, 20);
    EXPECT_EQ(thin->prevY, 1);
    EXPECT_TRUE(thin->flags & kEntityGrazed) << "gives no graze";
    mp_xy_movement(thin);
    EXPECT_EQ(thin->x, 2) << "stays its first turn";
    mp_xy_movement(thin);
    EXPECT_EQ(thin->x, -4);
    mp_xy_movement(thin);
    EXPECT_EQ(thin->x, -10);

    Entity* vertical = fireVerticalLaser(maker, 1, -3);
    EXPECT_EQ(vertical->prevX, 1);
    EXPECT_EQ(vertical->prevY, 4);
    EXPECT_TRUE(vertical->flags & kEntityGrazed);
    mp_xy_movement_auto_disappear(vertical);
    EXPECT_EQ(vertical->y, -3);
    mp_xy_movement_auto_disappear(vertical);
    EXPECT_EQ(vertical->y, 0);
    mp_xy_movement_auto_disappear(vertical);
    EXPECT_EQ(vertical->y, 3);
    EXPECT_FALSE(vertical->flags & kEntityConsumed);
    mp_xy_movement_auto_disappear(vertical);
    EXPECT_TRUE(vertical->flags & kEntityConsumed);

    Entity* straight = fireStraightTalisman(maker, -1, true);
    EXPECT_EQ(straight->prevX, 10);
    EXPECT_EQ(straight->x, 9);
    mp_xy_movement(straight);
    EXPECT_EQ(straight->x, 8) << "moves in the turn it is made";
    EXPECT_FALSE(straight->flags & kEntityGrazed);
}

// All 13 jobs of a laser share one angle. Travel from column 20 to column 2 reads as 360, not 0,
// and the vertical laser going from row 4 to row -1 reads as 90. A laser whose previous cell
// equals its cell reads as 0.
TEST_F(PairBulletsTest, LaserLookAngleFollowsTheTravelFromItsFirstFrame) {
    Entity* maker = MakerAt(10, 0);
    Entity* thin = fireThinLaser(maker, 2, 1);
    Entity* vertical = fireVerticalLaser(maker, 1, -1);
    Entity* still = fireThinLaser(maker, 2, 0);
    still->prevX = 2;
    const struct {
        Entity* laser;
        double angle;
    } cases[] = {{thin, 360.0}, {vertical, 90.0}, {still, 0.0}};
    for (const auto& c : cases) {
        const std::vector<CapturedJob> jobs = Frame(c.laser, 0);
        ASSERT_EQ(jobs.size(), 13u);
        for (const CapturedJob& j : jobs) EXPECT_NEAR(j.angle, c.angle, 1e-9);
    }
    // The vertical laser falls: 270 from then on, also once it stands still.
    Begin(vertical);
    vertical->y += 3;
    EXPECT_NEAR(Frame(vertical, 1).front().angle, 270.0, 1e-9);
    // With no travel this time, the last falling angle is kept rather than reset to 0.
    Begin(vertical);
    EXPECT_NEAR(Frame(vertical, 1).front().angle, 270.0, 1e-9);
}

// At frame 2, the head sits on the eased point k = 1 - (1 - 2/5)^2 = 0.64 of the way from column
// 20 to column 2. Its height flickers between 2.6 and 3.4.
TEST_F(PairBulletsTest, LaserLookHeadFlickersAndTheTailIsTwelveFadingCopies) {
    Entity* thin = fireThinLaser(MakerAt(10, 0), 2, 1);
    const std::vector<CapturedJob> jobs = Frame(thin, 2);
    ASSERT_EQ(jobs.size(), 13u);
    std::vector<CapturedJob> tail;
    const CapturedJob* head = nullptr;
    for (const CapturedJob& j : jobs) {
        EXPECT_EQ(j.family, kThinLaserSheet);
        EXPECT_EQ(j.id, static_cast<uint64_t>(kThinLaserSprite));
        if (j.priority == 12) head = &j;
        else tail.push_back(j);
    }
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->blendMode, 2);
    EXPECT_EQ(head->scaleX, 3.0);
    EXPECT_GE(head->scaleY, 2.6);
    EXPECT_LE(head->scaleY, 3.4);
    // This is the same ease-out curve that the tail uses below as u(2 - u).
    const double k = 1.0 - (1.0 - 2.0 / 5.0) * (1.0 - 2.0 / 5.0);
    EXPECT_NEAR(head->x, CellX(20) + (CellX(2) - CellX(20)) * k, 1e-6);
    ASSERT_EQ(tail.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const CapturedJob& j = tail[static_cast<size_t>(i)];
        EXPECT_EQ(j.priority, 11);
        EXPECT_EQ(j.blendMode, 13);
        // The alpha drops by 95/12 per copy and is truncated. For example, copy 11 gets 255 -
        // 87.08, which is 167.
        EXPECT_EQ(j.blendParam, static_cast<int>(255 - 95.0 * i / 12));
        EXPECT_NEAR(j.scaleX, 1.33 - 0.33 * i / 12.0, 1e-9);
        // Each copy lags a quarter frame more than the one before. From copy 8 on, u clamps to 0,
        // so those copies sit on the previous cell.
        const double u = std::clamp((2 - 0.25 * i) / 5.0, 0.0, 1.0);
        EXPECT_NEAR(j.x, CellX(20) + (CellX(2) - CellX(20)) * u * (2 - u), 1e-6) << "lags behind the head";
    }
}

// Drawn at frame 10 with no mover call, the unturned bullet gives one job of the sprite it was
// fired with, placed on column 5.
TEST_F(PairBulletsTest, BehindYouLookBeforeTurningIsItsOwnSpriteAlongItsWalk) {
    Entity* b = fireBehindYou(MakerAt(6, 0), -1, 0, kBehindYouSecondSprite, -1, 0);
    const std::vector<CapturedJob> jobs = Frame(b, 10);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].family, kBehindYouSheet);
    EXPECT_EQ(jobs[0].id, static_cast<uint64_t>(kBehindYouSecondSprite));
    EXPECT_EQ(jobs[0].scaleX, 2.0);
    EXPECT_EQ(jobs[0].blendMode, 1);
    EXPECT_NEAR(jobs[0].angle, 360.0, 1e-9);
    EXPECT_NEAR(jobs[0].x, CellX(5), 1e-9);
}

// framesSinceTurn stays 0 for all 45 draws, so the shake and the flash must be timed by the draws
// themselves. The talisman shakes by at most 16 pixels and is still from the 16th draw. The flash
// shows on every draw before the 20th, then blinks two on and two off while its alpha fades
// linearly to 0 at draw 40. For example, draw 29 is shown with alpha 255 - 114.75, truncated to
// 140, and draw 30 is hidden.
TEST_F(PairBulletsTest, TurnedBehindYouShakesDownBesideABlinkingFlash) {
    Entity* b = fireBehindYou(MakerAt(-4, 1), -1, 0, kBehindYouFirstSprite, -1, 0);
    b->x = b->prevX = -5;
    b->y = b->prevY = 1;
    b->animWork[0] = 1;
    game().framesSinceTurn = 0;
    for (int c = 1; c <= 45; ++c) {
        SCOPED_TRACE(c);
        ClearJobs(field_);
        Draw(b);
        const std::vector<CapturedJob> talismans = CaptureJobs(field_, kPairTalismanSheet);
        const std::vector<CapturedJob> flashes = CaptureJobs(field_, kGaepelFlashFamily);
        ASSERT_EQ(talismans.size(), 1u);
        const CapturedJob& t = talismans[0];
        EXPECT_EQ(t.id, static_cast<uint64_t>(kChargingTalismanSprite));
        EXPECT_EQ(t.angle, 0.0);
        EXPECT_EQ(t.scaleX, 1.33);
        const double shake = std::max(std::abs(t.x - CellX(-5)), std::abs(t.y - CellY(1)));
        EXPECT_LE(shake, 16.0 + 1e-9);
        if (c >= 16) {
            EXPECT_NEAR(shake, 0.0, 1e-9) << "settled";
        }
        const bool shown = c < 20 || c % 4 < 2;
        ASSERT_EQ(flashes.size(), shown ? 1u : 0u);
        if (shown) {
            EXPECT_EQ(flashes[0].priority, 13);
            EXPECT_EQ(flashes[0].x, CellX(-5));
            EXPECT_EQ(flashes[0].blendParam, static_cast<int>(255 - 255 * std::clamp((c - 20) / 20.0, 0.0, 1.0)));
        }
        if (c > 40 && shown) {
            EXPECT_EQ(flashes[0].blendParam, 0) << "blinked out";
        }
    }
}

// The flash is placed where the bullet was when the turned look was first drawn. When the bullet
// later steps to column -4, the flash still draws on (-5,0).
TEST_F(PairBulletsTest, TheFlashStaysOnTheCellWhereItTurned) {
    Entity* b = fireBehindYou(MakerAt(-4, 1), -1, 0, kBehindYouFirstSprite, -1, 0);
    b->x = b->prevX = -5;
    b->y = b->prevY = 0;
    b->animWork[0] = 1;
    Frame(b, 0);
    Begin(b);
    b->x = -4;
    Frame(b, 0);
    const std::vector<CapturedJob> flashes = CaptureJobs(field_, kGaepelFlashFamily);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].x, CellX(-5));
    EXPECT_EQ(flashes[0].y, CellY(0));
}

}  // namespace
