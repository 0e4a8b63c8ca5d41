// Hollin's draw and the looks of her bullets, read back from the captured jobs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/media/graph_control.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss3.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/looks_fixture.h"

namespace {

// Fixture for drawing tests: Hollin builds a boss, Frame draws her for a given frame and returns
// the captured jobs, and Of keeps only the jobs of one family.
class HollinDrawTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Boss3Patterns();
        // Every test runs with the left extent at 2; the loops that call SetUp again get this
        // reset together with the pattern registration.
        game().fieldExtentLeft = 2;
    }
    // Setting prevX and prevY equal to x and y makes her count as standing still; a test that
    // wants a moving body changes prevX afterwards.
    Entity* Hollin(int x, int y) {
        Entity* boss = createEnemy();
        boss->flags = kEntityLive;
        boss->x = boss->prevX = x;
        boss->y = boss->prevY = y;
        boss->hp = boss->maxHp = 97;
        boss->kind = kHollinFamily;
        boss->animationKey = StrCode("ap_holchan");
        return boss;
    }
    // Smoothstep, 3t² − 2t³: 0 maps to 0, 1 to 1 and 0.5 to 0.5, with flat ends; for t = 1/45 it
    // gives about 0.00146, so the first slid frame moves the origin about 0.6 px.
    static double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }
};

// While activity is set the slide counter rises one per frame and stops at 45, and the origin is
// 225 + 415 × Smooth(slide / 45), so a full slide ends at 640.
TEST_F(HollinDrawTest, TheFieldSlidesWhileThePhaseIsActiveAndBack) {
    Entity* boss = Hollin(1, 0);
    boss->animWork[kHollinAnimActivity] = 1;
    Frame(boss, 1);
    EXPECT_EQ(boss->animWork[kHollinAnimSlide], 1);
    EXPECT_NEAR(game().fieldOriginX, 225.0 + 415.0 * Smooth(1.0 / 45.0), 1e-9);
    // Frames 2 to 59 are 58 more steps, enough to pin the counter at its cap of 45.
    for (int f = 2; f < 60; ++f) Frame(boss, f);
    EXPECT_EQ(boss->animWork[kHollinAnimSlide], 45);
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 640.0);
    // The next turn shows no activity: the ramp runs back.
    Frame(boss, 1);
    EXPECT_EQ(boss->animWork[kHollinAnimSlide], 44);
    EXPECT_NEAR(game().fieldOriginX, 225.0 + 415.0 * Smooth(44.0 / 45.0), 1e-9);
    // Counting down one per frame from 44, the 58 frames here bring it to 0.
    for (int f = 2; f < 60; ++f) Frame(boss, f);
    EXPECT_EQ(boss->animWork[kHollinAnimSlide], 0);
    // At rest the usual origin is written on every frame, but not while simulating.
    game().fieldOriginX = 300.0;
    Frame(boss, 5);
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 225.0);
    game().fieldOriginX = 300.0;
    game().simulating = 1;
    Frame(boss, 6);
    game().simulating = 0;
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 300.0);
}

// The hint counter opens the bubble as it climbs to 60; at 60 the bubble is drawn as four
// priority-18 jobs in one colour.
TEST_F(HollinDrawTest, TheHintBubbleOpensHoldsAndCloses) {
    Entity* boss = Hollin(1, 0);
    boss->animWork[kHollinAnimHintIndex] = 0;
    boss->animWork[kHollinAnimHint] = 59;  // 60 once stepped: fully open
    const auto open = Frame(boss, 3);
    EXPECT_EQ(boss->animWork[kHollinAnimHint], 60);
    // The bubble hangs 45 px above her cell, and its tail box sits 20 px lower, turned 45 degrees.
    const double x = CellX(1);
    const double y = CellY(0) - 45.0;
    std::vector<CapturedJob> bubble;
    for (const CapturedJob& j : open) {
        if (j.priority == 18) bubble.push_back(j);
    }
    ASSERT_EQ(bubble.size(), 4u);
    for (const CapturedJob& j : bubble) EXPECT_EQ(j.color, 0xFFEECC);
    const auto boxes = Of(bubble, GraphCtrl::family_PlainBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_DOUBLE_EQ(boxes[0].x, x);
    EXPECT_DOUBLE_EQ(boxes[0].y, y);
    EXPECT_DOUBLE_EQ(boxes[0].scaleY, 20.0);
    EXPECT_DOUBLE_EQ(boxes[1].y, y + 20.0) << "the tail";
    EXPECT_DOUBLE_EQ(boxes[1].angle, 45.0);
    EXPECT_DOUBLE_EQ(boxes[1].scaleX, 5.0);
    const auto caps = Of(bubble, kBubbleCapFamily);
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_DOUBLE_EQ(caps[0].scaleX, 1.0 / 3.0);
    // 100 holds; from 101 it counts to its close; 129 ends it.
    boss->animWork[kHollinAnimHint] = 100;
    Frame(boss, 4);
    EXPECT_EQ(boss->animWork[kHollinAnimHint], 100);
    boss->animWork[kHollinAnimHint] = 127;  // 128: closed, c = 1
    // At 128 the box is closed, so each priority-18 plain box is drawn with zero height.
    for (const CapturedJob& j : Of(Frame(boss, 5), GraphCtrl::family_PlainBox)) {
        if (j.priority == 18) {
            EXPECT_DOUBLE_EQ(j.scaleY, 0.0);
        }
    }
    // Two more frames carry the counter past 129 and back to 0.
    Frame(boss, 6);
    Frame(boss, 7);
    EXPECT_EQ(boss->animWork[kHollinAnimHint], 0);
}

// The body sprite depends on pose, frame and whether she moved; each case gets a fresh fixture,
// and the body is always one priority-11 job.
TEST_F(HollinDrawTest, FramesByPoseAndBeat) {
    const struct {
        int32_t pose;
        int frame;
        bool moved;
        uint64_t sprite;
    } cases[] = {
        {0, 0, false, 18},   {0, 7, false, 20},   {0, 12, false, 18},  {0, 17, false, 17}, {-1, 3, false, 18},
        {0, 3, true, 8},     {0, 16, true, 17},   {2, 0, false, 60},   {2, 6, false, 61},  {2, 11, false, 62},
        {3, 0, false, 62},   {3, 16, false, 61},  {3, 21, false, 60},  {7, 3, true, 7},    {60, 3, false, 60},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = Hollin(9, 0);
        // With x at 9, a prevX of 10 makes her count as moved this turn.
        if (c.moved) boss->prevX = 10;
        boss->pose = c.pose;
        const auto body = Of(Frame(boss, c.frame), kHollinFamily);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].id, c.sprite) << c.pose << " f " << c.frame;
        EXPECT_EQ(body[0].priority, 11);
    }
}

// While she holds, the hug counter advances once per turn; on the catch turn her body still shows
// through frame 6 and is replaced by the hug family picked by the counter from frame 7.
TEST_F(HollinDrawTest, TheHugReplacesHerFromFrameSevenOfTheCatchAndAtOnceLater) {
    Entity* boss = Hollin(0, 0);
    boss->flags |= kHollinHolding;
    boss->moveWork[kHollinWordHugs] = 4;
    EXPECT_EQ(Of(Frame(boss, 1), kHollinFamily).size(), 1u);
    EXPECT_EQ(boss->moveWork[kHollinWordHugs], 5);
    EXPECT_EQ(Of(Frame(boss, 6), kHollinFamily).size(), 1u);
    const auto hug = Frame(boss, 7);
    EXPECT_TRUE(Of(hug, kHollinFamily).empty());
    EXPECT_EQ(Of(hug, kHollinHugFamilies[5]).size(), 1u);
    // Once she held before, the hug replaces her from the turn's first frame, and the counter
    // stepping on from 5 comes back to the first of the six hug families.
    boss->flags |= kHollinHeldBefore;
    const auto later = Frame(boss, 1);
    EXPECT_EQ(Of(later, kHollinHugFamilies[0]).size(), 1u) << "the next of the six";
    EXPECT_TRUE(Of(later, kHollinFamily).empty());
}

// Each case resets the fixture; a marker is red when the player's cell has the marked parity and
// green otherwise: (1,0) sums to 1, odd, so red under odd; (1,1) sums to 2, even, so green under
// odd; (-1,1) sums to 0, so red under even.
TEST_F(HollinDrawTest, TheCheckerboardMarksCellsRedUnderThePlayer) {
    const struct {
        int32_t mode;
        int px, py;
        int colour;
    } cases[] = {{kBoardOdd, 1, 0, 0xFF0000}, {kBoardOdd, 1, 1, 0x00FF00}, {kBoardEven, -1, 1, 0xFF0000}};
    for (const auto& c : cases) {
        SetUp();
        live().player.x = c.px;
        live().player.y = c.py;
        Entity* boss = Hollin(0, 0);
        boss->animWork[kHollinAnimBoard] = c.mode;
        boss->moveWork[kPhaseWordStep] = 4;
        const auto markers = Of(Frame(boss, 0), kGridMarkerFamily);
        // Every marked cell is drawn with four jobs, so odd mode's 12 cells give 48 jobs and even
        // mode's 13 give 52.
        ASSERT_EQ(markers.size(), (c.mode == kBoardOdd ? 12u : 13u) * 4);
        for (const CapturedJob& m : markers) {
            EXPECT_EQ(m.color, c.colour);
            // Markers sit 64 px apart from the field origin, so rounding the offset back gives the
            // cell that each job marks.
            const int cx = static_cast<int>(std::lround((m.x - kOriginX) / 64.0));
            const int cy = static_cast<int>(std::lround((m.y - kOriginY) / 64.0));
            EXPECT_EQ(((cx + cy) & 1) == 1, c.mode == kBoardOdd);
        }
        EXPECT_NEAR(markers[0].scaleX, 1.222 * 0.05, 1e-9);
        EXPECT_TRUE(Of(Frame(boss, 2), kGridMarkerFamily).empty()) << "it blinks every two frames";
        EXPECT_TRUE(Of(Frame(boss, 22), kGridMarkerFamily).empty());
        boss->moveWork[kPhaseWordStep] = 32;
        EXPECT_TRUE(Of(Frame(boss, 0), kGridMarkerFamily).empty()) << "faded out by step 32";
    }
}

TEST_F(HollinDrawTest, TheHpBarHidesAndBlinksByMode) {
    // Each call starts a fresh boss, draws frame 1 first and then counts all jobs of the frame
    // asked for, so the bar's presence shows as a difference in job count.
    auto jobsWith = [this](int32_t mode, int frame) {
        SetUp();
        Entity* boss = Hollin(9, 0);
        boss->animWork[kHollinAnimBarMode] = mode;
        Frame(boss, 1);
        return Frame(boss, frame).size();
    };
    const size_t shown = jobsWith(kBarShown, 2);
    EXPECT_GT(shown, jobsWith(kBarHidden, 2));
    EXPECT_EQ(jobsWith(kBarBlinking, 4), shown);
    EXPECT_LT(jobsWith(kBarBlinking, 6), shown);
}

// Kunai jobs are turned by their move from prev to current cell; the slow one draws at priority
// 12, the wall one at 13.
TEST_F(HollinDrawTest, KunaiPointAlongTheirMoveAndFastOnesBlink) {
    Entity* boss = Hollin(9, 0);
    Entity* slow = makeHollinKunai(boss, 0, 1, 1, kKunaiSlow);
    slow->prevX = 11;
    slow->prevY = 1;
    auto j = Of(Frame(slow, 3), kKunaiFamily);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_DOUBLE_EQ(j[0].angle, 360.0);
    EXPECT_EQ(j[0].priority, 12);
    EXPECT_EQ(j[0].id, static_cast<uint64_t>(kKunaiSlow));
    Entity* wall = makeWallKunai(boss, 0, 4, 0, -1);
    wall->prevX = 0;
    wall->prevY = 5;
    j = Of(Frame(wall, 1), kKunaiFamily);
    ASSERT_EQ(j.size(), 1u);
    // From (0,5) to (0,4) is a move up, whose −90 degrees plus 180 gives 90.
    EXPECT_DOUBLE_EQ(j[0].angle, -90.0 + 180.0) << "moving up";
    EXPECT_EQ(j[0].priority, 13);
    EXPECT_EQ(j[0].id, static_cast<uint64_t>(kKunaiWall + 1));
    // The fast wall kunai swaps sprite id by frame, kKunaiWall + 1 on frame 1 and kKunaiWall on
    // frame 2.
    EXPECT_EQ(Of(Frame(wall, 2), kKunaiFamily)[0].id, static_cast<uint64_t>(kKunaiWall));
    // Standing still it keeps its angle.
    wall->prevY = 4;
    EXPECT_DOUBLE_EQ(Of(Frame(wall, 3), kKunaiFamily)[0].angle, 90.0);
}

// A bursting ring draws as many rays as the children it spawns, matching the child counts of the
// ring movement tests; rays start at full blend and are down to 120 by frame 4.
TEST_F(HollinDrawTest, ABurstingRingDrawsARayPerChild) {
    const struct {
        int difficulty;
        int generation;
        size_t rays;
    } cases[] = {{kDifficultyEasy, 0, 3}, {kDifficultyHard, 0, 5}, {kDifficultyHard, 1, 4}, {kDifficultyLunatic, 2, 5}};
    for (const auto& c : cases) {
        SetUp();
        game().difficulty = c.difficulty;
        Entity* boss = Hollin(5, 0);
        Entity* ring = makeBloomingRing(boss, 180);
        ring->moveWork[kRingWordGeneration] = c.generation;
        // Pose 2 is the bursting pose, as in the ring's own movement test.
        ring->pose = 2;
        const auto jobs = Frame(ring, 1);
        const auto rays = Of(jobs, kHollinRayFamily);
        EXPECT_EQ(rays.size(), c.rays) << c.difficulty << " gen " << c.generation;
        for (const CapturedJob& r : rays) {
            EXPECT_EQ(r.blendParam, 255);
            EXPECT_DOUBLE_EQ(r.originX, -1.0);
        }
        EXPECT_EQ(Of(jobs, kTrioBulletFamilyB)[0].id, 1u) << "its flicker";
        EXPECT_EQ(Of(Frame(ring, 4), kHollinRayFamily)[0].blendParam, 120);
    }
}

// A flower opens when its cell's coordinate sum has the same parity as the player's: (0,0) sums to
// 0, and (-1,-3) sums to −4, both even.
TEST_F(HollinDrawTest, AFlowerOpensWhenItSharesThePlayersParity) {
    live().player.x = 0;
    live().player.y = 0;
    Entity* same = makeFlowerBullet(-1, -3, 0, 1);  // -4: even like the player
    auto jobs = Of(Frame(same, 0), kTrioBulletFamilyB);
    ASSERT_EQ(jobs.size(), 7u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(jobs[k].id, static_cast<uint64_t>(kFlowerPetal));
    EXPECT_EQ(jobs[6].id, static_cast<uint64_t>(kFlowerCentre));
    EXPECT_EQ(jobs[6].blendMode, 1);
    EXPECT_NEAR(jobs[6].x, CellX(-1), 1.0);
    freeEntity(same);
    // At (3,0) the sum is 3, odd against the player's even cell, so all seven jobs stay closed
    // flower bullets drawn with blend mode 2.
    Entity* other = makeFlowerBullet(3, 0, -1, 0);
    jobs = Of(Frame(other, 0), kTrioBulletFamilyB);
    ASSERT_EQ(jobs.size(), 7u);
    for (const CapturedJob& j : jobs) {
        EXPECT_EQ(j.id, static_cast<uint64_t>(kFlowerBullet));
        EXPECT_EQ(j.blendMode, 2);
    }
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 1.777);
}

}  // namespace
