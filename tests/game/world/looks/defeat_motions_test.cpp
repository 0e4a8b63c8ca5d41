/*
 * Tests the defeat motions knockoutFlight, fallAwayMotion and playDefeatAnimation on enemies that
 * Dying sets up with kEntityDying and kEntityBossTurn, hp 0 and maxHp 10000. Frame empties the
 * draw field, runs one defeat frame from the base (100, 400) and hands back the moved position, so
 * CaptureJobs and SoundsOf show only that frame's output. Random ranges are checked over many
 * seeds of RNG_dxlib. The motions keep their state in animWork and animWorkReal slots that the
 * tests read. The long, short, silent and simulating runs check the shared hitStopMs, screenShake
 * and simulating fields in game().
 */
#include "game/world/looks/defeat_motions.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/world_fixture.h"

namespace {

// Sound codes compared with SoundsOf as given: one plays once as the shake starts, the other plays
// three times by frame 130.
constexpr StringCode kRumble = 0xbf2d169b66132332ULL;
constexpr StringCode kBurst = 0x2dc7e7a50beee368ULL;

class DefeatMotionTest : public WorldFixture {
protected:
    // prevHp stands for the hit that felled the body; the strong-range test sets it to the damage.
    // The sign of x picks the side the body flies to.
    Entity* Dying(int x = 1) {
        Entity* e = createEnemy();
        e->x = x;
        e->flags |= kEntityDying | kEntityBossTurn;
        e->hp = e->prevHp = 0;
        e->maxHp = 10000;
        return e;
    }
    // One frame of the defeat from the base (100, 400).
    bool Frame(Entity* e, bool longForm, bool silent, double* x = nullptr, double* y = nullptr) {
        // Clearing first makes the captured jobs belong to this frame alone.
        ClearJobs(field_);
        double px = 100.0;
        double py = 400.0;
        double angle = 0.0;
        // px, py and angle are updated in place; the last two arguments are the same in every call
        // in these tests.
        const bool done = playDefeatAnimation(e, &field_, px, py, angle, longForm, silent, 0, 1.0);
        if (x) *x = px;
        if (y) *y = py;
        return done;
    }

    // Draw field that the defeat queues its jobs on, built with the value 32.
    DrawField field_{32};
};

TEST_F(DefeatMotionTest, KnockoutFlightIgnoresTheLiving) {
    Entity* e = createEnemy();
    double x = 5.0, y = 6.0, angle = 7.0;
    // Without kEntityDying both motions return false and leave x, y, angle and animWork[17] as
    // they were.
    EXPECT_FALSE(knockoutFlight(e, x, y, angle, 17, 18, 19, 15, 16, 17, 18, 19));
    EXPECT_FALSE(fallAwayMotion(e, x, y, angle));
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 6.0);
    EXPECT_EQ(angle, 7.0);
    EXPECT_EQ(e->animWork[17], 0);
}

TEST_F(DefeatMotionTest, KnockoutFlightUsesTheStrongRangesAfterAHitOfAtLeastMaxHP) {
    struct Case {
        int damage;
        bool strong;
    };
    // A hit of at least maxHp (10000) picks the strong ranges: 10000 and 25000 do, 9999 and 0 do
    // not. Forty seeds cover both the plain draw and the rare far flight.
    for (const Case c : {Case{10000, true}, Case{25000, true}, Case{9999, false}, Case{0, false}}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << c.damage << " seed " << seed);
            RNG_dxlib::GetInstance().Seed(seed);
            Entity* e = Dying();
            e->prevHp = c.damage;
            double x = 0.0, y = 0.0, angle = 0.0;
            ASSERT_TRUE(knockoutFlight(e, x, y, angle, 17, 18, 19, 15, 16, 17, 18, 19));
            EXPECT_EQ(e->animWork[19], c.strong ? 1 : 0);
            EXPECT_EQ(e->animWork[18], c.damage);
            const double height = e->animWorkReal[16];
            const double speed = e->animWorkReal[17];
            const double spin = e->animWorkReal[19];
            // Either the plain draw or the rare far flight (x 1.4 .. 1.9).
            const double lo = c.strong ? 110.0 : 95.0, hi = c.strong ? 130.0 : 115.0;
            EXPECT_TRUE((height >= lo && height <= hi) || (height >= lo * 1.4 && height <= hi * 1.9)) << height;
            if (c.strong) {
                EXPECT_GE(spin, 27.1);
                EXPECT_GE(speed, 11.0);
            } else {
                EXPECT_LE(std::fabs(spin), 3.5 * 1.9);
                EXPECT_LE(speed, 10.5 * 1.9);
            }
            // animWorkReal[18] holds the square root of the height; the first frame sets x to the
            // speed and angle to the spin.
            EXPECT_DOUBLE_EQ(e->animWorkReal[18], std::sqrt(height));
            EXPECT_DOUBLE_EQ(x, speed);
            EXPECT_DOUBLE_EQ(angle, spin);
            e->flags = 0;
        }
    }
}

TEST_F(DefeatMotionTest, KnockoutFlightRisesOneHeightAtFrame18AndIsFreedPastY850) {
    Entity* e = Dying();
    double angle = 0.0;
    std::vector<double> ys;
    // The cap of 500 frames stops the loop if the body is never freed; y stays at or below 850
    // while it lives.
    for (int c = 1; e->isLive() && c < 500; ++c) {
        double x = 0.0, y = 0.0;
        knockoutFlight(e, x, y, angle, 17, 18, 19, 15, 16, 17, 18, 19);
        ys.push_back(y);
        if (e->isLive()) { EXPECT_LE(y, 850.0); }
    }
    ASSERT_GT(ys.size(), 36u);
    // Index 17 is frame 18, the top of the arc at one full height; frame 36 is back at the base, y
    // 0.
    EXPECT_NEAR(ys[17], -e->animWorkReal[16], 1e-9);
    EXPECT_NEAR(ys[35], 0.0, 1e-9);
    EXPECT_GT(ys.back(), 850.0);
    EXPECT_FALSE(e->isLive());
}

// Same arc for the fall-away motion: it peaks at frame 54 and is back at y 0 on frame 108, with a
// height of 95 to 115 and animWorkReal[17] between 4.75 and 5.5.
TEST_F(DefeatMotionTest, FallAwayPeaksAtFrame54AndIsFreedPastY850) {
    Entity* e = Dying();
    std::vector<double> ys;
    double angle = 0.0;
    while (e->isLive() && ys.size() < 1000) {
        double x = 0.0, y = 0.0;
        fallAwayMotion(e, x, y, angle);
        ys.push_back(y);
    }
    ASSERT_GT(ys.size(), 108u);
    const double height = e->animWorkReal[16];
    EXPECT_GE(height, 95.0);
    EXPECT_LE(height, 115.0);
    EXPECT_GE(e->animWorkReal[17], 4.75);
    EXPECT_LE(e->animWorkReal[17], 5.5);
    EXPECT_NEAR(ys[53], -height, 1e-9);
    EXPECT_NEAR(ys[107], 0.0, 1e-9);
    EXPECT_GT(ys.back(), 850.0);
}

TEST_F(DefeatMotionTest, FallAwaySpinIsMostlyGentle) {
    int gentle = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        RNG_dxlib::GetInstance().Seed(seed);
        Entity* e = Dying();
        double x = 0.0, y = 0.0, angle = 0.0;
        fallAwayMotion(e, x, y, angle);
        const double spin = e->animWorkReal[19];
        // The spin is exactly 0.75, or falls in 15 to 22.5 or 75 to 82.5. More than 40 of 60 seeds
        // must give the gentle value.
        EXPECT_TRUE(spin == 0.75 || (spin >= 15.0 && spin <= 22.5) || (spin >= 75.0 && spin <= 82.5)) << spin;
        if (spin == 0.75) ++gentle;
        e->flags = 0;
    }
    EXPECT_GT(gentle, 40);
}

TEST_F(DefeatMotionTest, DefeatOfALivingEntityChangesNothing) {
    Entity* e = createEnemy();
    game().hitStopMs = 7;
    double x = 100.0;
    double y = 400.0;
    double angle = 3.0;
    // For a living entity the defeat returns false, moves nothing, queues no job and leaves
    // hitStopMs at 7.
    EXPECT_FALSE(playDefeatAnimation(e, &field_, x, y, angle, true, false, 0, 1.0));
    EXPECT_EQ(x, 100.0);
    EXPECT_EQ(y, 400.0);
    EXPECT_EQ(angle, 3.0);
    EXPECT_EQ(e->animWork[15], 0);
    EXPECT_EQ(game().hitStopMs, 7);
    EXPECT_TRUE(CaptureJobs(field_).empty());
}

TEST_F(DefeatMotionTest, LongDefeatRunsItsHitStopShakeSoundsAndBand) {
    Entity* e = Dying(1);
    int frame = 0;
    bool done = false;
    while (e->isLive() && frame < 400) {
        ++frame;
        double x = 0.0, y = 0.0;
        // Timeline for a body at x 1. Frame 1: hit stop 60 and a push to x 104. Frame 60: 12 jobs.
        // Frame 64: 130 above the base. Frame 90: shake and rumble start. Frame 100:
        // kEntityBossTurn is cleared. Frame 130: done, with the hit stop released, three bursts
        // and the band.
        done = Frame(e, true, false, &x, &y);
        const auto jobs = CaptureJobs(field_);
        if (frame == 1) {
            EXPECT_EQ(game().hitStopMs, 60);
            EXPECT_DOUBLE_EQ(x, 104.0);
            EXPECT_TRUE(jobs.empty());
        }
        if (frame == 64) { EXPECT_NEAR(y, 400.0 - 130.0, 1e-9); }
        if (frame == 60) { EXPECT_EQ(jobs.size(), 12u); }
        if (frame == 89) { EXPECT_EQ(game().screenShake, 0.0); }
        if (frame == 90) {
            EXPECT_GE(game().screenShake, 120.0);
            EXPECT_EQ(SoundsOf(kRumble).size(), 1u);
        }
        if (frame == 99) { EXPECT_NE(e->flags & kEntityBossTurn, 0u); }
        if (frame == 100) { EXPECT_EQ(e->flags & kEntityBossTurn, 0u); }
        if (frame < 130) { EXPECT_FALSE(done) << frame; }
        if (frame == 130) {
            EXPECT_EQ(game().hitStopMs, 0);
            const auto bursts = SoundsOf(kBurst);
            ASSERT_EQ(bursts.size(), 3u);
            EXPECT_DOUBLE_EQ(bursts[0].playRate, 0.75);
            EXPECT_DOUBLE_EQ(bursts[1].playRate, 0.85);
            EXPECT_DOUBLE_EQ(bursts[2].volume, 1.0);
            // The band closes from 2048 towards a line.
            const auto band = jobs.back();
            EXPECT_EQ(band.blendMode, 1);
            EXPECT_DOUBLE_EQ(band.scaleX, 2048.0);
            // The band's height has already closed one step of 20 % from 2048 towards 0.5 on frame
            // 130.
            EXPECT_DOUBLE_EQ(band.scaleY, 2048.0 + (0.5 - 2048.0) * 0.2);
        }
        if (frame >= 130) { EXPECT_TRUE(done); }
        // Resetting the shake each frame makes the frame-89 check see that frame's value alone.
        game().screenShake = 0.0;
    }
    EXPECT_FALSE(e->isLive());
    // 2048 closing 20 % a frame towards 0.5 until it is 0.75 or less.
    const int closing = static_cast<int>(std::ceil(std::log(0.25 / 2047.5) / std::log(0.8)));
    EXPECT_EQ(frame, 130 + closing - 1);
}

TEST_F(DefeatMotionTest, ShortDefeatReleasesTheHitStopAtFrame45) {
    Entity* e = Dying(-1);
    double x = 0.0;
    // The short form starts the hit stop at 44 and releases it by frame 45.
    Frame(e, false, false, &x);
    EXPECT_EQ(game().hitStopMs, 44);
    EXPECT_DOUBLE_EQ(x, 96.0);  // a body left of centre flies left
    for (int c = 2; c <= 45; ++c) Frame(e, false, false);
    EXPECT_EQ(game().hitStopMs, 0);
}

TEST_F(DefeatMotionTest, SilentDefeatPlaysNoSoundAndFliesStraightUp) {
    Entity* e = Dying(1);
    for (int c = 1; c <= 130; ++c) {
        double x = 0.0;
        // Silent mode keeps x at 100 on every frame and plays no rumble or burst, but still shakes
        // the screen.
        Frame(e, true, true, &x);
        EXPECT_DOUBLE_EQ(x, 100.0);
    }
    EXPECT_TRUE(SoundsOf(kRumble).empty());
    EXPECT_TRUE(SoundsOf(kBurst).empty());
    EXPECT_GE(game().screenShake, 120.0);
}

TEST_F(DefeatMotionTest, SimulationLeavesHitStopAndShakeAlone) {
    Entity* e = Dying(1);
    game().simulating = 1;
    game().hitStopMs = 5;
    // While simulating, 135 frames leave hitStopMs at 5 and screenShake at 0.
    for (int c = 1; c <= 135; ++c) Frame(e, true, false);
    EXPECT_EQ(game().hitStopMs, 5);
    EXPECT_EQ(game().screenShake, 0.0);
    game().simulating = 0;
}

}  // namespace
