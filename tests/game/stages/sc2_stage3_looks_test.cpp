// Scenario 2 stage 3's drawings on captured jobs: the slide and the beat's
// hop, the rabbits' mirroring, the bomb fairy's carried bomb, the bomb's
// throw, warning and blast glow, the rabbit bullet's pop-in, facing and glow,
// and where each HP bar sits.
#include "game/stages/scenario2/sc2_stage3_looks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/ice_freeze.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/stages/scenario2/sc2_stage3_midboss.h"
#include "game/stages/stage_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/looks_fixture.h"

namespace {

// Only the stage 3 enemy patterns are registered; each test draws a hand-built entity and reads
// back the captured jobs.
class Sc2Stage3LooksTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc2Stage3EnemyPatterns();
    }
    // kind is the job family the body is captured under and look is the animation pattern; an x
    // that differs from fromX marks a move from fromX on the turn being drawn.
    Entity* Body(StringCode kind, StringCode look, int fromX, int x, int y) {
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        e->x = x;
        e->prevX = fromX;
        e->y = e->prevY = y;
        e->hp = e->prevHp = e->maxHp = 30;
        e->kind = kind;
        e->animationKey = look;
        return e;
    }
    // Clears the field's jobs, sets the frame count since the turn began, draws the entity and
    // returns only the jobs of one family.
    std::vector<CapturedJob> DrawAt(Entity* e, int frame, StringCode family) {
        ClearJobs(field_);
        game().framesSinceTurn = frame;
        Draw(e);
        return CaptureJobs(field_, family);
    }
    // The body sprite: the one job of the entity's group.
    CapturedJob BodyAt(Entity* e, int frame) {
        const std::vector<CapturedJob> jobs = DrawAt(e, frame, e->kind);
        EXPECT_EQ(jobs.size(), 1u) << "frame " << frame;
        // A default job when none was drawn lets the failing count be reported instead of reading
        // from an empty vector.
        return jobs.empty() ? CapturedJob{} : jobs.front();
    }
    // The topmost job drawn that is neither the body nor a glow: the HP bar.
    double BarTop(Entity* e) {
        ClearJobs(field_);
        game().framesSinceTurn = 10;
        Draw(e);
        // Starting at the largest double means an entity that draws no bar returns that value,
        // which the HP bar test asserts against; a smaller y is higher on screen.
        double top = std::numeric_limits<double>::max();
        for (const CapturedJob& j : Jobs()) {
            if (j.family != e->kind && j.family != kBombGlowLook && j.family != kAmbreAuraLook)
                top = std::min(top, j.y);
        }
        return top;
    }
};

TEST_F(Sc2Stage3LooksTest, TheBodySlidesInFiveFramesAndHopsHigherWhenItMoved) {
    Entity* moved = Body(kBrownRabbitLook, StrCode("ap_patch_rabbit"), 10, 9, 0);
    Entity* still = Body(kBrownRabbitLook, StrCode("ap_patch_rabbit"), 9, 9, 1);
    // The slide is 1 − (1 − f/5)²: frame 1 gives 0.36 and frame 3 gives 0.84. The hop rises by the
    // same ease over frames 0 to 3 (frame 1 gives 1 − (2/3)² = 5/9), reaching 16 pixels after a
    // move and 4 standing still, then falls until frame 7.
    const struct {
        int frame;
        double slide;  // share of the way covered
        double movedHop, stillHop;
    } cases[] = {
        {0, 0.0, 0.0, 0.0},
        {1, 0.36, -16.0 * (5.0 / 9.0), -4.0 * (5.0 / 9.0)},
        {3, 0.84, -16.0, -4.0},
        {5, 1.0, -12.0, -3.0},  // (f - 3) x 0.25 = 0.5 of the fall, eased in
        {7, 1.0, 0.0, 0.0},
        {20, 1.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const CapturedJob m = BodyAt(moved, c.frame);
        // One cell is 64 pixels wide, and the slide runs from the previous column toward the new
        // one.
        EXPECT_NEAR(m.x, CellX(10) - 64.0 * c.slide, 1e-6) << "frame " << c.frame;
        EXPECT_NEAR(m.y, CellY(0) + c.movedHop, 1e-6) << "frame " << c.frame;
        const CapturedJob s = BodyAt(still, c.frame);
        EXPECT_NEAR(s.x, CellX(9), 1e-6);
        EXPECT_NEAR(s.y, CellY(1) + c.stillHop, 1e-6) << "frame " << c.frame;
    }
}

TEST_F(Sc2Stage3LooksTest, SpriteIdsAndMirroringFollowEachPatternsTable) {
    const struct {
        StringCode kind, look;
        int fromX, x;
        int32_t pose;
        int frame;
        uint64_t id;
        bool mirror;
    } cases[] = {
        {kBrownRabbitLook, StrCode("ap_patch_rabbit"), 4, 5, 0, 0, 0, true},    // walked off right
        {kBrownRabbitLook, StrCode("ap_patch_rabbit"), 4, 5, 2, 0, 2, false},   // a hop pose: never mirrored
        {kBrownRabbitLook, StrCode("ap_patch_rabbit"), 6, 5, 0, 0, 0, false},   // moved left
        {kBrownRabbitLook, StrCode("ap_patch_rabbit"), 5, 5, 0, 7, 1, false},   // the idle blink
        {kBrownRabbitLook, StrCode("ap_patch_rabbit"), 5, 5, -1, 11, 0, false},
        {kBombFairyLook, StrCode("ap_bombfairy"), 6, 5, 0, 8, 1, false},
        {kBombFairyLook, StrCode("ap_bombfairy"), 4, 5, 3, 0, 3, false},
        {kDjRabbitLook, StrCode("ap_dj_rabbit"), 4, 5, 10002, 0, 2, true},
        {kDjRabbitLook, StrCode("ap_dj_rabbit"), 6, 5, 2, 0, 2, false},
        {kDjRabbitLook, StrCode("ap_dj_rabbit"), 5, 5, 1001, 8, 1, true},
    };
    // Each row checks the sprite id and mirroring, which are picked from the pose, the direction
    // of the last move and the frame count.
    for (const auto& c : cases) {
        Entity* e = Body(c.kind, c.look, c.fromX, c.x, 0);
        e->pose = c.pose;
        const CapturedJob j = BodyAt(e, c.frame);
        EXPECT_EQ(j.id, c.id) << "pose " << c.pose;
        EXPECT_EQ(j.mirror, c.mirror) << "pose " << c.pose;
        // Every body here draws at priority 11, under the carried bomb's 12.
        EXPECT_EQ(j.priority, 11);
        // Retires each case's body before the next one is made.
        e->flags = 0;
    }
}

TEST_F(Sc2Stage3LooksTest, TheBombFairyCarriesItsBombUntilItThrows) {
    Entity* f = Body(kBombFairyLook, StrCode("ap_bombfairy"), 7, 7, -1);
    for (int32_t state : {kBombFairyNew, kBombFairyWalking, kBombFairyAiming, kBombFairyThrowing}) {
        f->moveWork[kBombFairyState] = state;
        // The carried bomb comes from the same draw; BodyAt only captured the body's family, so
        // the bomb's jobs are still there.
        const CapturedJob body = BodyAt(f, 3);
        const std::vector<CapturedJob> bomb = CaptureJobs(field_, kEnemyBombGroup);
        ASSERT_EQ(bomb.size(), 1u) << "state " << state;
        EXPECT_EQ(bomb[0].priority, 12);
        EXPECT_DOUBLE_EQ(bomb[0].x, body.x);
        EXPECT_DOUBLE_EQ(bomb[0].y, body.y - 32.0);
    }
    f->moveWork[kBombFairyState] = kBombFairyLeaving;
    DrawAt(f, 3, kBombFairyLook);
    EXPECT_TRUE(CaptureJobs(field_, kEnemyBombGroup).empty());
}

TEST_F(Sc2Stage3LooksTest, AThrownBombArcsAndSpinsOntoItsCellInTwelveFrames) {
    Entity* b = Body(kEnemyBombGroup, kEnemyBombLookKey, 8, 0, 1);
    b->prevY = -1;
    b->moveWork[kBombState] = 1;
    // t = frame / 12, held at 1 from frame 12. The lift is −160 t (1 − t): −30 at t = 0.25 and −40
    // at t = 0.5. The 128-pixel drop is two 64-pixel rows, from row -1 to row 1, and the bomb
    // spins once on the way.
    const struct {
        int frame;
        double t, lift;
    } cases[] = {{0, 0.0, 0.0},    {3, 0.25, -30.0}, {6, 0.5, -40.0},
                 {9, 0.75, -30.0}, {12, 1.0, 0.0},   {30, 1.0, 0.0}};
    for (const auto& c : cases) {
        const CapturedJob j = BodyAt(b, c.frame);
        EXPECT_NEAR(j.x, CellX(8) + (CellX(0) - CellX(8)) * c.t, 1e-6) << "frame " << c.frame;
        EXPECT_NEAR(j.y, CellY(-1) + 128.0 * c.t + c.lift, 1e-6) << "frame " << c.frame;
        EXPECT_NEAR(j.angle, 360.0 * c.t, 1e-6);
        EXPECT_EQ(j.id, 0u);
    }
}

TEST_F(Sc2Stage3LooksTest, ATickingBombWarnsOverItsBlastAreaAndShakesBeforeItGoesOff) {
    Entity* b = Body(kEnemyBombGroup, kEnemyBombLookKey, 3, 3, 0);
    b->moveWork[kBombState] = 2;
    b->moveWork[kBombFuse] = 3;
    b->moveWork[kBombTurn] = 0;
    for (int frame : {0, 10, 20}) {
        const std::vector<CapturedJob> warning = DrawAt(b, frame, kBombGlowLook);
        ASSERT_EQ(warning.size(), 100u) << "25 cells, four sprites each";
        const double w = std::min(frame / 20.0, 1.0);
        for (const CapturedJob& j : warning) {
            EXPECT_EQ(j.color, 0xFF0000);
            // The warning fades as 255 (1 − (2 − w) w) with w = frame / 20: 255 at frame 0, 63 at
            // frame 10 (0.75 of the fade covered) and 0 from frame 20.
            EXPECT_EQ(j.blendParam, static_cast<int>(255 * (1.0 - (2.0 - w) * w)));
            const double cells = std::abs(j.x - CellX(3)) / 64.0 + std::abs(j.y - CellY(0)) / 64.0;
            // Every warning sprite lies within three cells of the bomb by Manhattan distance, the
            // blast's reach.
            EXPECT_LE(cells, 3.0 + 1e-9);
        }
    }
    // No shake before the last two turns; then up to 4 pixels, then up to 16.
    const struct {
        int32_t turn;
        double reach;
    } shakes[] = {{0, 0.0}, {1, 4.0}, {2, 16.0}};
    for (const auto& s : shakes) {
        b->moveWork[kBombTurn] = s.turn;
        double widest = 0.0;
        // Sixty draws per turn sample the shake's range.
        for (int i = 0; i < 60; ++i) {
            const CapturedJob j = BodyAt(b, 10);
            const double dx = j.x - CellX(3);
            EXPECT_GE(dx, -s.reach);
            // With no shake, the upper bound is widened by a hair so an offset of exactly zero
            // passes.
            EXPECT_LT(dx, s.reach + (s.reach == 0.0 ? 1e-9 : 0.0));
            widest = std::max(widest, std::abs(dx));
        }
        if (s.reach > 4.0) {
            EXPECT_GT(widest, 4.0) << "the last turn's shake reaches past the small one";
        }
    }
}

TEST_F(Sc2Stage3LooksTest, TheBlastGlowGrowsToNearlyFiveTimesInFortyFiveFramesFadingFromFrameTen) {
    Entity* b = Body(kEnemyBombGroup, kEnemyBombLookKey, 3, 3, 0);
    b->hp = 0;
    // The glow's frame word starts at zero; each draw of the exploded bomb advances it by one.
    b->animWork[kBombGlowFramesWord] = 0;
    // The scale is (1 + 98 (2 − g/45) g/45) × 0.05. It eases from 0.05 up to (1 + 98) × 0.05 =
    // 4.95 at g = 45 and holds there. The value stays 255 until g = 10, then fades to 0 at g = 45.
    const struct {
        int afterFrames;
        double scale;
        int value;
    } marks[] = {{1, (1.0 + 98.0 * (2.0 - 1.0 / 45) / 45) * 0.05, 255},
                 {10, (1.0 + 98.0 * (2.0 - 10.0 / 45) * 10.0 / 45) * 0.05, 255},
                 {45, 4.95, 0},
                 {60, 4.95, 0}};
    int drawn = 0;
    for (const auto& m : marks) {
        std::vector<CapturedJob> glow;
        // Draws accumulate across marks because the glow word advances per draw; only the last
        // draw's jobs are kept.
        while (drawn < m.afterFrames) {
            glow = DrawAt(b, 0, kBombGlowLook);
            ++drawn;
        }
        ASSERT_EQ(glow.size(), 1u) << "one glow and no warning once exploded";
        EXPECT_NEAR(glow[0].scaleX, m.scale, 1e-9) << "after " << m.afterFrames;
        EXPECT_EQ(glow[0].blendParam, m.value) << "after " << m.afterFrames;
        EXPECT_DOUBLE_EQ(glow[0].x, CellX(3));
        EXPECT_EQ(glow[0].priority, 10);
    }
    // Halfway through the fade.
    b->animWork[kBombGlowFramesWord] = 26;  // the next frame is g = 27
    const std::vector<CapturedJob> glow = DrawAt(b, 0, kBombGlowLook);
    // d is the share of the 35-frame fade, from g = 10 to g = 45, that has passed.
    const double d = (27.0 - 10.0) / 35.0;
    EXPECT_EQ(glow[0].blendParam, static_cast<int>(255 * (1.0 - (2.0 - d) * d)));
}

TEST_F(Sc2Stage3LooksTest, ARabbitBulletFacesItsMoveAndPopsInToItsSize) {
    Entity* p = createProjectile();
    p->flags = kEntityLive;
    p->kind = StrCode("rabbitBulletGroup");
    p->spriteId = 2;
    p->animationKey = StrCode("ap_rabbitbullet");
    p->x = 4;
    p->prevX = 5;
    p->y = p->prevY = 0;
    CapturedJob j = BodyAt(p, 0);
    // The first draw fixes the bullet's size at 0.888 and faces it left, since it moved from
    // column 5 to 4. That draw is wobble step n = 1 of 33: the amplitude 0.5 (1 − n/33) shrinks
    // linearly while the phase 3π (n/33 + (n/33)²) quickens.
    EXPECT_NEAR(p->animWorkReal[kRabbitBulletSizeReal], 0.888, 1e-12);
    EXPECT_NEAR(j.angle, 180.0, 1e-6);
    EXPECT_NEAR(j.scaleX,
                0.888 * (1.0 + 0.5 * (1.0 - 1.0 / 33) * std::cos(3.0 * M_PI * (1.0 / 33 + 1.0 / 1089))),
                1e-9);
    // The wobble counter advances per draw, not with framesSinceTurn: forty draws at frame 20 run
    // past all 33 steps.
    for (int i = 0; i < 40; ++i) j = BodyAt(p, 20);
    EXPECT_NEAR(j.scaleX, 0.888, 1e-9) << "the wobble settles after 33 frames";
    EXPECT_NEAR(j.scaleY, 0.888, 1e-9);
    // A move straight up is a quarter turn; standing still keeps the angle.
    p->prevX = 4;
    p->prevY = 1;
    EXPECT_NEAR(BodyAt(p, 0).angle, 90.0, 1e-6);
    p->prevY = 0;
    EXPECT_NEAR(BodyAt(p, 0).angle, 90.0, 1e-6);
    EXPECT_EQ(BodyAt(p, 0).priority, 10);
}

TEST_F(Sc2Stage3LooksTest, OnlyABulletCarryingTheDetonationFlagGlowsFrozenBlueOrPulsingPink) {
    Entity* p = createProjectile();
    p->flags = kEntityLive;
    p->kind = StrCode("rabbitBulletGroup");
    p->animationKey = StrCode("ap_rabbitbullet");
    p->x = p->prevX = 4;
    // Without the detonation flag nothing glows. With it, the two frozen spread keys glow a steady
    // blue at 0.33. Any other key, the frozen stop key included, glows pink and shrinks from 0.375
    // to 0.32 by frame 16 with an ease-out; frame 8 covers 1 − 0.5² = 0.75 of the 0.055 drop.
    const struct {
        bool flag;
        StringCode key;
        int frame;
        size_t glows;
        double scale;
        int colour;
    } cases[] = {
        {false, 0, 0, 0, 0.0, 0},
        {false, kFrozenFourWayKey, 0, 0, 0.0, 0},
        {true, kFrozenFourWayKey, 0, 1, 0.33, 0x99FFFF},
        {true, kFrozenEightWayKey, 12, 1, 0.33, 0x99FFFF},
        {true, kFrozenStopKey, 0, 1, 0.375, 0xFFBBDD},
        {true, StrCode("mp_xy_movement"), 0, 1, 0.375, 0xFFBBDD},
        {true, StrCode("mp_xy_movement"), 8, 1, 0.375 - 0.055 * 0.75, 0xFFBBDD},
        {true, StrCode("mp_xy_movement"), 16, 1, 0.32, 0xFFBBDD},
        {true, StrCode("mp_xy_movement"), 25, 1, 0.32, 0xFFBBDD},
    };
    for (const auto& c : cases) {
        // The flags are rewritten for every case, so only the flag under test is set.
        p->flags = kEntityLive | (c.flag ? kThawAtDetonationFlag : 0);
        p->movementKey = c.key;
        const std::vector<CapturedJob> glow = DrawAt(p, c.frame, kBombGlowLook);
        ASSERT_EQ(glow.size(), c.glows) << "frame " << c.frame;
        if (c.glows == 0) continue;
        EXPECT_NEAR(glow[0].scaleX, c.scale, 1e-9) << "frame " << c.frame;
        EXPECT_EQ(glow[0].color, c.colour);
        EXPECT_EQ(glow[0].blendParam, 125);
        EXPECT_EQ(glow[0].priority, 11);
    }
}

TEST_F(Sc2Stage3LooksTest, HpBarsSitByEachPatternsOffset) {
    Entity* rabbit = Body(kBrownRabbitLook, StrCode("ap_patch_rabbit"), 5, 5, 0);
    // The brown rabbit's bar is the reference; its pattern's offset is 40.
    const double rabbitBar = BarTop(rabbit);
    rabbit->flags = 0;
    const struct {
        StringCode kind, look;
        int offset;
    } cases[] = {
        {kBombFairyLook, StrCode("ap_bombfairy"), 44},
        {kDjRabbitLook, StrCode("ap_dj_rabbit"), 40},
        {kAmbreLook, kAmbreLookKey, 60},
    };
    ASSERT_LT(rabbitBar, std::numeric_limits<double>::max()) << "the bar is drawn";
    // The bar top moves up by half the offset beyond 40, to within a pixel: 2 pixels for 44, none
    // for 40 and 10 for 60.
    for (const auto& c : cases) {
        Entity* e = Body(c.kind, c.look, 5, 5, 0);
        e->moveWork[kBombFairyState] = kBombFairyLeaving;  // no carried bomb in the way
        // The bar keeps half the sprite's room on its side of the centre.
        EXPECT_NEAR(BarTop(e) - rabbitBar, -(c.offset - 40) / 2.0, 1.0) << c.offset;
        e->flags = 0;
    }
}

}  // namespace
