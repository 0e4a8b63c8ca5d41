// The trio's member draw, read back from the captured jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/media/graph_control.h"
#include "game/bosses/boss_patterns.h"
#include "game/bosses/sc2_boss2.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/looks_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Builds bare member entities outside any fight and reads back the draw jobs captured for a chosen
// frame.
class TrioDrawTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        // The boss's patterns are registered before any member is made, so that its keys resolve
        // when Frame() draws.
        registerSc2Boss2Patterns();
    }
    // Makes a live member at (x, y) with its previous cell equal, so it counts as not moved unless
    // a test changes prevX. The index selects its family, look and phase-01 movement key.
    Entity* Member(int index, int x, int y) {
        const StringCode kinds[] = {kPomiFamily, kRoneFamily, kZoliFamily};
        const StringCode looks[] = {StrCode("ap_3fpomi"), StrCode("ap_3frone"), StrCode("ap_3fzoli")};
        Entity* m = createEnemy();
        m->flags = kEntityLive;
        m->x = m->prevX = x;
        m->y = m->prevY = y;
        m->hp = m->maxHp = 700;
        m->kind = kinds[index];
        m->animationKey = looks[index];
        m->movementKey = trioPhaseKey(index, 1);
        return m;
    }
    // The member's own sprite of a frame.
    CapturedJob Body(Entity* m, int frame) {
        // Keeps only the jobs of the member's own family and expects exactly one. An empty job is
        // returned when there is none, so the caller's checks fail instead of reading past the
        // end.
        const auto body = Of(Frame(m, frame), m->kind);
        EXPECT_EQ(body.size(), 1u);
        return body.empty() ? CapturedJob{} : body[0];
    }
};

// The glide is EaseOut, p(2 - p) with p = frame/3, over the 192 px between columns 12 and 9. Frame
// 1 covers 5/9 of that distance, frame 2 covers 8/9, and from frame 3 on the body stays on column
// 9.
TEST_F(TrioDrawTest, AMemberGlidesToItsCellOverThreeFrames) {
    Entity* m = Member(kTrioPomi, 9, 0);
    m->prevX = 12;
    m->pose = kTrioWin;  // no bounce
    const struct {
        int frame;
        double x;
    } cases[] = {{0, CellX(12)},
                 {1, CellX(12) - 192.0 * 5.0 / 9.0},
                 {2, CellX(12) - 192.0 * 8.0 / 9.0},
                 {3, CellX(9)},
                 {6, CellX(9)}};
    for (const auto& c : cases) {
        const CapturedJob b = Body(m, c.frame);
        EXPECT_NEAR(b.x, c.x, 1e-9) << c.frame;
        EXPECT_NEAR(b.y, CellY(0), 1e-9);
        EXPECT_EQ(b.id, uint64_t{kTrioWin});
        EXPECT_EQ(b.priority, 12);
        EXPECT_EQ(b.blendMode, 17);
        EXPECT_EQ(b.blendParam, 255);
    }
}

TEST_F(TrioDrawTest, ItBouncesSixPixelsStandingTenAfterAMoveAndNotInItsWinPose) {
    // The bounce is 6 px standing in poses 0 and 2, 10 px after a move in pose 18, or in pose 3
    // when moved, and none in pose 4 or in pose 3 standing.
    const struct {
        int32_t pose;
        bool moved;
        double height;
    } cases[] = {{0, false, 6}, {2, false, 6}, {18, true, 10}, {3, false, 0},
                 {3, true, 10}, {4, false, 0}, {4, true, 0}};
    for (const auto& c : cases) {
        SetUp();
        Entity* m = Member(kTrioRone, 8, 1);
        if (c.moved) m->prevX = 9;
        m->pose = c.pose;
        // Up over 3.5 frames (EaseOut), down again by frame 7.
        EXPECT_NEAR(Body(m, 2).y - CellY(1), -c.height * (2 / 3.5) * (2 - 2 / 3.5), 1e-9)
            << c.pose << c.moved;
        // At frame 5 the fall has 1.5 of 3.5 frames done, so the offset is height·f² - height. For
        // a height of 6, f = 3/7 and the offset is about -4.90, the same as at frame 2 on the way
        // up.
        const double fall = (5 - 3.5) / 3.5;
        EXPECT_NEAR(Body(m, 5).y - CellY(1), c.height * fall * fall - c.height, 1e-9) << c.pose << c.moved;
        EXPECT_NEAR(Body(m, 7).y, CellY(1), 1e-9);
        EXPECT_EQ(Body(m, 7).id, static_cast<uint64_t>(c.pose));
    }
}

TEST_F(TrioDrawTest, TheHpBarSitsFiftyPixelsClearOfTheCellAndDoesNotBounce) {
    Entity* m = Member(kTrioPomi, 9, 0);
    m->pose = kTrioIdle;
    // Frame 2, mid-bounce, and frame 7, at rest, must give the same bar height, which shows that
    // the bar does not follow the bounce.
    for (int frame : {2, 7}) {
        const auto bar = Of(Frame(m, frame), GraphCtrl::family_PlainBox);
        ASSERT_GE(bar.size(), 2u);
        // The background box's centre: 4 + (19 + 50) / 2 px above the cell (the default style).
        EXPECT_DOUBLE_EQ(bar[1].y, static_cast<int>(CellY(0) - 38.5) - 7) << frame;
    }
}

// No ring is drawn while guarded. Each draw after the guard advances the fade, so the fifteenth
// has alpha 105 × 15/30 = 52.5. The three rings get 52, 26 and 13 after truncation.
TEST_F(TrioDrawTest, TheAuraFadesInOverThirtyFramesAfterTheGuardEnds) {
    Entity* m = Member(kTrioZoli, 9, 1);
    m->flags |= kEntityGuarded;
    EXPECT_TRUE(Of(Frame(m, 4), kZoliAuraFamily).empty());
    m->flags &= ~uint64_t{kEntityGuarded};
    for (int i = 0; i < 14; ++i)
        Frame(m, 30);
    const auto rings = Of(Frame(m, 10), kZoliAuraFamily);  // the fifteenth frame unguarded
    ASSERT_EQ(rings.size(), 3u);
    const double a = 105.0 * 15.0 / 30.0;
    // At frame 10, t = (3 - 2·0.5)·0.25 = 0.5, so the rings turn to 90, -60 and 30 degrees.
    const double t = (3.0 - 2.0 * 0.5) * 0.25;
    const struct {
        double scale, angle;
        int param;
    } want[] = {{1.0, 180.0 * t, static_cast<int>(a)},
                {1.25, -120.0 * t, static_cast<int>(a * 0.5)},
                {1.5, 60.0 * t, static_cast<int>(a * 0.25)}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rings[i].scaleX, want[i].scale);
        EXPECT_NEAR(rings[i].angle, want[i].angle, 1e-9);
        EXPECT_EQ(rings[i].blendParam, want[i].param);
        EXPECT_EQ(rings[i].blendMode, 2);
        EXPECT_EQ(rings[i].priority, 10);
    }
    // Forty more draws exceed the thirty-frame fade, so the alpha has reached its cap of 105.
    for (int i = 0; i < 40; ++i)
        Frame(m, 30);
    EXPECT_EQ(Of(Frame(m, 30), kZoliAuraFamily)[0].blendParam, 105) << "full after thirty frames";
}

// animWork[1] = 1 puts each member in formation, and each frame-1 draw adds one beat. At frame 6 a
// member sits 30 px from the block centre at 45·(beat + 1) + 120·i degrees. For example, Rone is
// at 165 degrees on beat 0.
TEST_F(TrioDrawTest, InFormationTheThreeCircleTheBlocksCentre120DegreesApart) {
    // The block with Pomi on (2, -1): Rone (3, -1), Zoli (2, 0); centre
    // between the four cells.
    Entity* members[3] = {Member(kTrioPomi, 2, -1), Member(kTrioRone, 3, -1), Member(kTrioZoli, 2, 0)};
    const double cx = CellX(2) + 32.0;
    const double cy = CellY(-1) + 32.0;
    for (int beat = 0; beat < 3; ++beat) {
        for (int i = 0; i < 3; ++i) {
            Entity* m = members[i];
            m->animWork[1] = 1;
            m->pose = kTrioWin;
            Frame(m, 1);  // the beat counts on frame 1
            const CapturedJob b = Body(m, 6);
            const double a = (45.0 * (beat + 1) + 120.0 * i) * kPi / 180.0;
            EXPECT_NEAR(b.x, cx + 30.0 * std::cos(a), 1e-6) << "beat " << beat << " member " << i;
            EXPECT_NEAR(b.y, cy + 30.0 * std::sin(a), 1e-6) << "beat " << beat << " member " << i;
        }
    }
    // Half-way through the turn of a beat: 45 x (w4 + (w2 - w4) EaseOut(3/6)).
    Entity* pomi = members[0];
    // This gives Pomi a fourth beat. At frame 3 she is EaseOut(0.5) = 0.75 of the way from 135 to
    // 180 degrees, which is 168.75 degrees.
    Frame(pomi, 1);
    const CapturedJob mid = Body(pomi, 3);
    const double a = 45.0 * (3 + 0.75) * kPi / 180.0;
    EXPECT_NEAR(mid.x, cx + 30.0 * std::cos(a), 1e-6);
}

// A finished member in formation spins 360 degrees over 120 frames with EaseOut, on top of 120
// degrees and its beat count of 7. Rone holds the top-right cell, so the centre is half a cell to
// her left.
TEST_F(TrioDrawTest, WhenTheFightEndsInFormationTheMembersSpinOnceOver120Frames) {
    Entity* m = Member(kTrioRone, 3, -1);
    m->animWork[1] = 1;
    m->animWork[2] = 7;
    m->flags |= kEntityFinished;
    const double cx = CellX(3) - 32.0;
    const double cy = CellY(-1) + 32.0;
    // Not dying, so the defeat animation leaves the orbit position as it is.
    const CapturedJob first = Body(m, 1);
    // On the first draw p = 1/120, so the spin adds 360·p(2 - p), about 5.98 degrees.
    const double a = (360.0 * (1.0 / 120.0) * (2.0 - 1.0 / 120.0) + 120.0 + 7.0) * kPi / 180.0;
    EXPECT_NEAR(first.x, cx + 30.0 * std::cos(a), 1e-6);
    EXPECT_NEAR(first.y, cy + 30.0 * std::sin(a), 1e-6);
    EXPECT_EQ(first.id, uint64_t{kTrioDefeated});
    EXPECT_EQ(first.priority, 11);
    EXPECT_EQ(m->animWork[3], 1);
    // Nine more draws take the spin counter from 1 to 10, one per draw, whatever frame number is
    // passed.
    for (int i = 0; i < 9; ++i)
        Frame(m, 5);
    EXPECT_EQ(m->animWork[3], 10);
    EXPECT_EQ(m->animWork[2], 7) << "no beats while finished";
}

// Two frame-1 draws give two beats. Under the defeat key a frame-1 draw adds no beat, while
// animWork[4] still rises from 1 to 2.
TEST_F(TrioDrawTest, TheBeatCountsOnFrameOneExceptInTheDefeatKey) {
    Entity* m = Member(kTrioPomi, 9, 0);
    Frame(m, 1);
    Frame(m, 2);
    Frame(m, 1);
    EXPECT_EQ(m->animWork[2], 2);
    EXPECT_EQ(m->animWork[4], 1);
    m->movementKey = trioDedKey(kTrioPomi);
    Frame(m, 1);
    EXPECT_EQ(m->animWork[2], 2);
    EXPECT_EQ(m->animWork[4], 2);
}

TEST_F(TrioDrawTest, OnlyPomisDefeatAnimationPlaysSounds) {
    // Each member is drawn dying for 140 frames with a fresh fixture. The two sound keys are
    // counted together, so Pomi needs at least one play and the others none.
    for (int index = 0; index < kTrioMemberCount; ++index) {
        SetUp();
        Entity* m = Member(index, 0, 0);
        m->flags |= kEntityFinished | kEntityDying;
        for (int f = 0; f < 140; ++f)
            Frame(m, f);
        // The rumble and the burst of the defeat.
        size_t played = 0;
        for (StringCode key : {StringCode{0xbf2d169b66132332ull}, StringCode{0x2dc7e7a50beee368ull}})
            played += SoundsOf(key).size();
        if (index == kTrioPomi) {
            EXPECT_GT(played, 0u);
        } else {
            EXPECT_EQ(played, 0u) << index;
        }
    }
}

}  // namespace

namespace {

// This fixture's Frame() clears the captured field jobs, sets framesSinceTurn, and draws one
// entity. Each bullet's jobs are therefore read alone.
class TrioBulletLookTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc2Boss2Patterns();
    }
    // Every test bullet is a gleam-family sprite 4. Only the look, the cells and the previous
    // cells vary.
    Entity* Bullet(const char* look, int x, int y, int prevX, int prevY) {
        Entity* b = createProjectile();
        b->x = x;
        b->y = y;
        b->prevX = prevX;
        b->prevY = prevY;
        b->kind = kGleamBulletFamily;
        b->spriteId = 4;
        b->animationKey = StrCode(look);
        return b;
    }
    std::vector<CapturedJob> Frame(Entity* e, int frame) {
        ClearJobs(field_);
        game().framesSinceTurn = frame;
        Draw(e);
        return Jobs();
    }
};

// Both looks take the angle from the last move. No move keeps 0, one column left is drawn at 360,
// and one row down at 270.
TEST_F(TrioBulletLookTest, AStillBulletKeepsAngle0AndOneMovingLeftIsDrawnAt360) {
    for (const char* look : {"ap_speedy_trail_bullet", "ap_soft_illuminated_bullet"}) {
        SetUp();
        Entity* still = Bullet(look, 2, 1, 2, 1);
        for (const CapturedJob& j : Frame(still, 3))
            EXPECT_DOUBLE_EQ(j.angle, 0.0) << look;
        Entity* left = Bullet(look, 1, 0, 2, 0);
        for (const CapturedJob& j : Frame(left, 3))
            EXPECT_DOUBLE_EQ(j.angle, 360.0) << look;
        // Standing still the next turn, it keeps the angle of its last move.
        left->prevX = left->x;
        for (const CapturedJob& j : Frame(left, 3))
            EXPECT_DOUBLE_EQ(j.angle, 360.0) << look;
        Entity* down = Bullet(look, 0, 1, 0, 0);
        for (const CapturedJob& j : Frame(down, 3))
            EXPECT_DOUBLE_EQ(j.angle, 270.0) << look;
    }
}

// The bullet travels three columns over five frames, so at frame 2 the body has covered
// EaseOut(0.4) = 0.64 of 192 px. Each of the twelve copies lags a further 0.25 frame, clamped at
// 0, so copies 8 to 11 sit on the start cell. They shrink by 0.34/12 and fade by 95/12 per copy.
TEST_F(TrioBulletLookTest, TheFastBulletLeavesAFadingTrailOfTwelveLaggingCopies) {
    Entity* b = Bullet("ap_speedy_trail_bullet", 0, 0, 3, 0);
    const auto jobs = Frame(b, 2);
    ASSERT_EQ(jobs.size(), 13u);
    // The body is either the first or the last job, and priority 12 against the trail's 11 tells
    // them apart.
    const CapturedJob& body = jobs[0].priority == 12 ? jobs[0] : jobs.back();
    EXPECT_EQ(body.priority, 12);
    EXPECT_DOUBLE_EQ(body.scaleX, 1.33);
    const double e = (2.0 / 5.0) * (2.0 - 2.0 / 5.0);
    EXPECT_NEAR(body.x, CellX(3) - 192.0 * e, 1e-9);
    std::vector<CapturedJob> trail;
    for (const CapturedJob& j : jobs) {
        if (j.priority == 11) trail.push_back(j);
    }
    ASSERT_EQ(trail.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const double u = std::max(0.0, (2.0 - 0.25 * i) / 5.0);
        EXPECT_NEAR(trail[i].x, CellX(3) - 192.0 * u * (2.0 - u), 1e-9) << i;
        EXPECT_DOUBLE_EQ(trail[i].scaleX, 2.0 - 0.34 * i / 12);
        EXPECT_EQ(trail[i].blendMode, 22);
        EXPECT_EQ(trail[i].blendParam, static_cast<int>(255.0 - 95.0 * i / 12)) << i;
    }
}

// A preset size of at least one hundredth is kept, and a smaller one, 0.005 or 0.0 here, becomes
// 2.0. The stored value is rewritten as well as the drawn scale.
TEST_F(TrioBulletLookTest, PresetSizesAreKeptAndASizeBelowOneHundredthBecomesTwo) {
    const struct {
        const char* look;
        int real;
        double preset, size;
    } cases[] = {
        {"ap_soft_illuminated_bullet", 11, 1.6, 1.6},  // the rain
        {"ap_soft_illuminated_bullet", 11, 0.005, 2.0},
        {"ap_bullet_rotates", 10, 1.2, 1.2},  // the comets' bullets
        {"ap_bullet_rotates", 10, 0.0, 2.0},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* b = Bullet(c.look, 0, 0, 0, 0);
        b->animWorkReal[c.real] = c.preset;
        const auto jobs = Frame(b, 24);
        EXPECT_DOUBLE_EQ(b->animWorkReal[c.real], c.size) << c.look << " " << c.preset;
        // The last job is the core (or the only sprite): scaled by the size.
        EXPECT_DOUBLE_EQ(jobs.back().scaleX, c.size) << c.look;
        EXPECT_DOUBLE_EQ(jobs.back().scaleY, c.size) << c.look;
    }
}

// The glow starts 1.75 times the size tall, is widened by animWorkReal[12], and settles to the
// size by frame 24. The spin follows EaseOut(frame/25): 0.4 × 1.6 of a turn at frame 10 and a full
// 360 at frame 25.
TEST_F(TrioBulletLookTest, TheGlowShrinksToTheSizeOverTwentyFourFramesAndTheSpinTurnsOnceABeat) {
    Entity* glow = Bullet("ap_soft_illuminated_bullet", 0, 0, 0, 0);
    glow->animWorkReal[11] = 1.6;
    glow->animWorkReal[12] = 2.0;
    const auto first = Frame(glow, 0);
    // Two jobs, the glow first and the core last. The core is the job the size test reads as
    // jobs.back().
    ASSERT_EQ(first.size(), 2u);
    EXPECT_DOUBLE_EQ(first[0].scaleX, 1.75 * 1.6 * 2.0);
    EXPECT_DOUBLE_EQ(first[0].scaleY, 1.75 * 1.6);
    EXPECT_EQ(first[0].blendMode, 18);
    EXPECT_EQ(first[0].blendParam, 120);
    EXPECT_DOUBLE_EQ(Frame(glow, 24)[0].scaleY, 1.6);

    Entity* spin = Bullet("ap_bullet_rotates", 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(Frame(spin, 0)[0].angle, 0.0);
    EXPECT_NEAR(Frame(spin, 10)[0].angle, 360.0 * 0.4 * 1.6, 1e-9);
    EXPECT_DOUBLE_EQ(Frame(spin, 25)[0].angle, 360.0);
    EXPECT_EQ(Frame(spin, 25)[0].priority, 10);
}

}  // namespace
