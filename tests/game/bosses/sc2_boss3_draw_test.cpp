// Motlequin's looks: her bob and sprite by pose, her aura, the laser beam
// and the costume debris.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/random_generators.h"
#include "game/bosses/sc2_boss3.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// Each test's SetUp registers the boss's patterns and empties the captured jobs, so every Draw is
// checked only against what it submitted itself; the looping tests call SetUp again for each case
// so that no earlier case leaks in.
class QuinDrawTest : public BossFightFixture {
protected:
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc2Boss3Patterns();
        ClearJobs(field_);
    }

    // The first test glides the body from prevX toward column 9. So moved gives prevX 8, a
    // one-column glide, and not moved gives 9, which means no glide at all.
    Entity* Quin(int32_t pose, bool moved) {
        Entity* boss = StartTovia();
        boss->kind = kQuinCostumeA;
        boss->animationKey = kQuinLook;
        boss->pose = pose;
        boss->prevX = moved ? 8 : 9;
        boss->prevY = 0;
        return boss;
    }

    // Keeps only the priority-11 jobs of costume A's family, which are the body sprite. This
    // leaves out the aura and any other jobs drawn in the same pass.
    std::vector<CapturedJob> Body() {
        std::vector<CapturedJob> out;
        for (const CapturedJob& j : Jobs()) {
            if (j.family == kQuinCostumeA && j.priority == 11) out.push_back(j);
        }
        return out;
    }
};

// The sprite id equals the pose in every case except kQuinNoPose and -1, which draw sprite 0. A
// pose-5 bob happens only after a move, and a pose-6 bob never happens.
TEST_F(QuinDrawTest, BobAndSpriteByPoseAndMove) {
    const struct {
        int32_t pose;
        bool moved;
        double offsetAtPeak;  // at frame 3, on the way up
        StringCode sprite;
    } cases[] = {
        {0, false, -15.0, 0},  {3, false, -15.0, 3}, {5, false, 0.0, 5},
        {kQuinNoPose, false, 0.0, 0}, {-1, false, -15.0, 0}, {6, false, 0.0, 6},
        {5, true, -20.0, 5},   {kQuinNoPose, true, -20.0, 0}, {6, true, 0.0, 6},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = Quin(c.pose, c.moved);
        game().framesSinceTurn = 3;
        Draw(boss);
        const std::vector<CapturedJob> body = Body();
        ASSERT_EQ(body.size(), 1u) << c.pose;
        EXPECT_EQ(body[0].id, c.sprite) << c.pose;
        // At frame 3, u = 3/3.5 ≈ 0.857 and u(2-u) ≈ 0.980, so a -15 peak lifts her about 14.7
        // above CellY(0).
        const double u = 3.0 / 3.5;
        const double expected = c.offsetAtPeak * u * (2.0 - u);
        const double glide = (3.0 / 7.0) * (2.0 - 3.0 / 7.0);
        // A one-column glide at frame 3 covers (3/7)(2-3/7) = 33/49 ≈ 0.673 of the way from prevX
        // to column 9.
        const double x = CellX(boss->prevX) + (CellX(9) - CellX(boss->prevX)) * glide;
        EXPECT_NEAR(body[0].x, x, 1e-6) << c.pose;
        EXPECT_NEAR(body[0].y, CellY(0) + expected, 1e-6) << c.pose << " moved " << c.moved;
    }
}

// At frame 7 the ease variable reaches 7/3.5 = 2, where u(2-u) is 0, so the bob has come back down
// to CellY(0).
TEST_F(QuinDrawTest, BobComesBackDownBySevenFrames) {
    Entity* boss = Quin(0, false);
    game().framesSinceTurn = 7;
    Draw(boss);
    ASSERT_EQ(Body().size(), 1u);
    EXPECT_NEAR(Body()[0].y, CellY(0), 1e-6);
}

TEST_F(QuinDrawTest, AuraOnlyWhileUnguarded) {
    Entity* boss = Quin(0, false);
    boss->flags |= kEntityGuarded;
    Draw(boss);
    EXPECT_TRUE(CaptureJobs(field_, kQuinAuraFamily).empty());
    boss->flags &= ~uint64_t{kEntityGuarded};
    // Each pass clears the jobs first, so only the thirtieth draw is captured: three rings whose
    // blend parameters fall by half, 120, 60 and 30.
    for (int i = 0; i < 30; ++i) {
        ClearJobs(field_);
        Draw(boss);
    }
    const std::vector<CapturedJob> rings = CaptureJobs(field_, kQuinAuraFamily);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[0].blendParam, 120);
    EXPECT_EQ(rings[1].blendParam, 60);
    EXPECT_EQ(rings[2].blendParam, 30);
    EXPECT_EQ(rings[0].blendMode, 2);
}

// With both length words at 99 there is nothing to interpolate, so scaleX is 99 × 64 / 8 = 792. An
// originX of 1 anchors the beam's right end, so it stretches left.
TEST_F(QuinDrawTest, LaserBeamRunsLeftInItsColourOnceFiring) {
    Entity* boss = Quin(0, false);
    Entity* laser = fireQuinLaser(boss, 1, 0, false);
    laser->moveWork[kLaserWordTurn] = 5;  // well into firing
    laser->moveWork[kLaserWordLength] = 99;
    laser->moveWork[kLaserWordLengthBefore] = 99;
    // With prevX equal to x, the laser takes no glide this frame.
    laser->prevX = laser->x;
    game().framesSinceTurn = 2;
    Draw(laser);
    const std::vector<CapturedJob> beam = CaptureJobs(field_, kQuinBeamFamily);
    ASSERT_EQ(beam.size(), 3u);
    EXPECT_EQ(beam[0].color, kBlueLaserColour);
    EXPECT_DOUBLE_EQ(beam[0].originX, 1.0) << "stretched toward the left";
    EXPECT_NEAR(beam[0].scaleX, 99 * 64 / 8.0, 1e-9);
    EXPECT_GE(beam[0].scaleY, 1.75 - 0.3);
    EXPECT_LE(beam[0].scaleY, 1.75 + 0.3);
    EXPECT_EQ(beam[1].color, 0xFFFFFF);
    EXPECT_EQ(CaptureJobs(field_, kQuinLaserSheet).size(), 4u) << "two emitters, each twice";
}

TEST_F(QuinDrawTest, DebrisFliesInFromTheRightEdgeAndIsFreedBelowTheScreen) {
    // The debris is random, so twenty rounds are run. Each piece starts with animWork[0] between
    // -10 and 0 and is drawn until it first submits a job, which must happen within 12 frames.
    for (int round = 0; round < 20; ++round) {
        SetUp();
        makeQuinCostumeDebris(1);
        Entity* debris = nullptr;
        for (Entity& p : live().particles) {
            if (p.isLive() && p.animationKey == kQuinDebrisLook) debris = &p;
        }
        ASSERT_NE(debris, nullptr);
        EXPECT_LE(debris->animWork[0], 0);
        EXPECT_GE(debris->animWork[0], -10);
        int frames = 0;
        std::vector<CapturedJob> jobs;
        while (jobs.empty() && frames < 12) {
            ClearJobs(field_);
            Draw(debris);
            jobs = Jobs();
            ++frames;
        }
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].priority, 12);
        EXPECT_GE(jobs[0].x, 1300.0);
        EXPECT_LE(jobs[0].x, 1370.0);
        // animWorkReal[4] less animWorkReal[0] must land in 1320..1370, which agrees with the
        // range of the first drawn x.
        EXPECT_GE(debris->animWorkReal[4] - debris->animWorkReal[0], 1320.0 - 1e-9);
        EXPECT_LE(debris->animWorkReal[4] - debris->animWorkReal[0], 1370.0 + 1e-9);
        // Drawing goes on until the piece frees itself, within 400 frames. It must then be gone,
        // with animWorkReal[5] past 750.
        for (int f = 0; f < 400 && debris->isLive(); ++f) {
            ClearJobs(field_);
            Draw(debris);
        }
        EXPECT_FALSE(debris->isLive()) << "freed below y 750";
        EXPECT_GT(debris->animWorkReal[5], 750.0);
    }
}

TEST_F(QuinDrawTest, DebrisKeysAreFortyEightDistinctSprites) {
    std::vector<std::pair<StringCode, StringCode>> keys;
    for (int i = 0; i < kCostumeDebrisKeys; ++i) {
        const QuinDebrisKey k = quinDebrisKey(i);
        const std::pair<StringCode, StringCode> key{k.family, k.id};
        // std::count over the keys seen so far must be zero, so any repeated family-and-id pair
        // fails at its own index.
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << i;
        keys.push_back(key);
    }
}

}  // namespace
