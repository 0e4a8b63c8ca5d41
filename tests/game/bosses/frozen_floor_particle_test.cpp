/*
 * Checks the frozen-floor splinter that createParticle makes once SetUp has run
 * registerSc2Boss1Patterns: each frame it queues one job within 20 pixels of its cell, at an alpha
 * that never rises. After 31 frames it frees itself, and it draws nothing on that last frame.
 */
#include "game/bosses/frozen_floor_particle.h"

#include <cmath>

#include <gtest/gtest.h>

#include "game/bosses/boss_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/looks_fixture.h"

namespace {

class FrozenFloorTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc2Boss1Patterns();
    }
};

TEST_F(FrozenFloorTest, SplinterFadesOnItsCellAndFreesItself) {
    Entity* e = createParticle(StrCode("ap_frozen_floor_particle"));
    e->x = e->prevX = 2;
    e->y = e->prevY = -1;
    // Starting at 256 lets any first blendParam pass the never-rising check.
    int lastAlpha = 256;
    int frames = 0;
    // The 200-frame cap ends the loop if the particle never frees itself.
    while (e->isLive() && frames < 200) {
        ClearJobs(field_);
        Draw(e);
        ++frames;
        const auto jobs = CaptureJobs(field_, StrCode("frozen-floor"));
        if (!e->isLive()) {
            EXPECT_TRUE(jobs.empty()) << "nothing is drawn on the frame it frees itself";
            break;
        }
        ASSERT_EQ(jobs.size(), 1u) << frames;
        EXPECT_LE(std::fabs(jobs[0].x - CellX(2)), 20.0);
        EXPECT_LE(std::fabs(jobs[0].y - CellY(-1)), 20.0);
        EXPECT_LE(jobs[0].blendParam, lastAlpha) << "it only fades";
        lastAlpha = jobs[0].blendParam;
    }
    EXPECT_FALSE(e->isLive());
    EXPECT_EQ(frames, 31);
    EXPECT_LT(lastAlpha, 40) << "nearly gone before it is freed";
}

}  // namespace
