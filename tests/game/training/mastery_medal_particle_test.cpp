// The mastery medal particle frame by frame: the staggered start, the hover's
// rings, glow, bob and flash, the flight's widening turn and growing speed,
// the arrival on the player and the burst.
#include "game/training/mastery_medal_particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/media/primitive.h"
#include "game/training/training_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/looks_fixture.h"

namespace {

constexpr StringCode kMedalTestSparkle = StrCode("ap_itemget_particle");
// The medal's colour; the rings and the flash silhouette are drawn in it.
constexpr int kMedalTestGold = 0xffff33;

// Medal builds a particle with a preset counter and colour at the given point in screen
// coordinates. Step runs one frame of the medal's animation pattern and returns what it drew, and
// Sparkles counts the live sparkle particles it has spawned.
class MasteryMedalParticleTest : public LooksFixture {
protected:
    Entity* Medal(int counter, double x = 1100.0, double y = 470.0) {
        // The pattern advances the counter before it acts, so Medal(29) draws its first frame at
        // counter 30.
        Entity* e = createParticle(StrCode("ap_mastery_medal_particle"));
        e->movementKey = StrCode("mp_mastery_medal_particle");
        e->kind = kMasteryMedalSprites;
        e->spriteId = 0;
        e->animWork[kMedalWorkCounter] = counter;
        e->animWork[kMedalWorkColour] = kMedalTestGold;
        e->animWorkReal[kMedalRealX] = x;
        e->animWorkReal[kMedalRealY] = y;
        return e;
    }
    // One frame of the medal; the jobs it queued.
    std::vector<CapturedJob> Step(Entity* e) {
        // The capture is cleared first, so the returned list holds only this frame's draw jobs.
        ClearJobs(field_);
        ap_mastery_medal_particle(e, &field_);
        return Jobs();
    }
    int Sparkles() {
        int n = 0;
        for (const Entity& p : live().particles)
            if (p.isLive() && p.animationKey == kMedalTestSparkle) ++n;
        return n;
    }
    // In flight at (x, y), heading 0, with the counter just below `counter`.
    Entity* Flying(int counter, double x, double y, double speed = 3.0) {
        // The counter is one below the target because the step increments it before acting.
        Entity* e = Medal(counter - 1, x, y);
        e->animWork[kMedalWorkPhase] = kMedalFlight;
        e->animWorkReal[kMedalRealHeading] = 0.0;
        e->animWorkReal[kMedalRealSpeed] = speed;
        return e;
    }
};

TEST_F(MasteryMedalParticleTest, AStaggeredMedalDrawsNothingUntilItsCounterReachesZero) {
    // A counter of -30 lets 29 frames pass without drawing anything; the 30th frame reaches 0 and
    // draws.
    Entity* e = Medal(-30);
    for (int f = 1; f < 30; ++f) ASSERT_TRUE(Step(e).empty()) << f;
    EXPECT_FALSE(Step(e).empty());
    EXPECT_EQ(e->animWork[kMedalWorkCounter], 0);
}

TEST_F(MasteryMedalParticleTest, TheHoverDrawsRingsGlowMedalAndFlash) {
    Entity* e = Medal(29);
    const auto jobs = Step(e);  // c = 30
    const auto rings = Of(jobs, kGlowRingSprite);
    const auto medals = Of(jobs, kMasteryMedalSprites);
    ASSERT_EQ(rings.size(), 4u) << "three rings and the glow";
    ASSERT_EQ(medals.size(), 2u) << "the medal and its flash";
    // The bob's amplitude starts at 10 and shrinks by 10/160 per frame, so it is 8.125 at counter
    // 30.
    const double bob = std::sin(30 * 0.0523598775) * (10.0 - 10.0 * 30.0 / 160.0);
    // Ring i: t = clamp((30 - i) / duration); rings 0 and 1 are done.
    const double t2 = 28.0 / 34.0;
    EXPECT_DOUBLE_EQ(rings[0].scaleX, 1.0);
    EXPECT_EQ(rings[0].blendParam, 0);
    EXPECT_DOUBLE_EQ(rings[2].scaleX, (2 - t2) * t2 * 0.95 + 0.05);
    EXPECT_EQ(rings[2].blendParam, static_cast<int>(255 - (2 - t2) * t2 * 255));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rings[i].priority, 10);
        EXPECT_EQ(rings[i].color, kMedalTestGold);
        EXPECT_DOUBLE_EQ(rings[i].y, 470.0) << "the rings do not bob";
    }
    const CapturedJob& glow = rings[3];
    EXPECT_DOUBLE_EQ(glow.scaleX, 0.25);
    EXPECT_DOUBLE_EQ(glow.y, 470.0 - bob);
    // g lies in [0, 1], so the glow's alpha pulses between 160 and 190.
    const double g = (std::sin(30 * 0.41887902) + 1) / 2;
    EXPECT_EQ(glow.blendParam, static_cast<int>((2 - g) * g * 30 + 160));
    EXPECT_EQ(medals[0].priority, 20);
    EXPECT_DOUBLE_EQ(medals[0].y, 470.0 - bob);
    EXPECT_DOUBLE_EQ(medals[0].scaleX, 1.0);
    EXPECT_EQ(medals[0].blendParam, 255);
    EXPECT_EQ(medals[0].color, 0xffffff);
    EXPECT_EQ(medals[0].id, 0u);
    // The flash has grown to 3 and faded out by frame 20.
    EXPECT_DOUBLE_EQ(medals[1].y, 470.0);
    EXPECT_DOUBLE_EQ(medals[1].scaleX, 3.0);
    EXPECT_EQ(medals[1].blendParam, 0);
    EXPECT_EQ(medals[1].color, kMedalTestGold + 0x1000000) << "a silhouette in the medal's colour";
}

TEST_F(MasteryMedalParticleTest, FlightStartsAfter180FramesHeadingForThePlayer) {
    // Screen position is 225 + 64 per column and 360 + 64 per row, so column 2 is at x = 353.
    live().player.x = 2;  // on the screen at (353, 360)
    Entity* e = Medal(179, 353.0, 470.0);
    Step(e);
    // At counter 180 the medal is still hovering; on the next frame it switches to flight, resets
    // the counter and aims at the player.
    EXPECT_EQ(e->animWork[kMedalWorkPhase], kMedalHover) << "counter 180";
    Step(e);
    EXPECT_EQ(e->animWork[kMedalWorkPhase], kMedalFlight);
    EXPECT_EQ(e->animWork[kMedalWorkCounter], 0);
    // The player at y 360 is straight above the medal at y 470, which gives a heading of -90.
    EXPECT_DOUBLE_EQ(e->animWorkReal[kMedalRealHeading], -90.0) << "straight up";
    EXPECT_DOUBLE_EQ(e->animWorkReal[kMedalRealSpeed], 3.0);
}

// The player straight below (heading 90) and the medal heading 0: one frame's
// turn is the step of its counter, at most the whole way.
TEST_F(MasteryMedalParticleTest, TheTurnWidensFromFrame90AndSpeedGrowsUpTo60) {
    // Each case holds the counter of the frame, the speed before it, and the heading and speed
    // expected after it. The heading step is 7.7 degrees up to counter 90; at counter 111 it is
    // 7.7 plus a tenth of 172.3, which is 24.93. The speed grows by 5% a frame and is capped at
    // 60, so 59 becomes 60 rather than 61.95.
    const struct {
        int counter;
        double speedBefore;
        double heading;
        double speed;
    } cases[] = {
        {1, 3.0, 7.7, 3.15},
        {90, 10.0, 7.7, 10.5},
        {111, 10.0, 7.7 + 172.3 * 0.1, 10.5},
        {195, 59.0, 90.0, 60.0},  // a step of 93.85 reaches the target
        {400, 60.0, 90.0, 60.0},
    };
    for (const auto& c : cases) {
        // The medal starts 2000 above the player's screen point (225, 360), at y = -1640, so the
        // player lies straight below it.
        Entity* e = Flying(c.counter, 225.0, 360.0 - 2000.0, c.speedBefore);
        const auto jobs = Step(e);
        EXPECT_NEAR(e->animWorkReal[kMedalRealHeading], c.heading, 1e-9) << c.counter;
        EXPECT_DOUBLE_EQ(e->animWorkReal[kMedalRealSpeed], c.speed) << c.counter;
        const double rad = c.heading * 3.14159265358979323846 / 180.0;
        EXPECT_NEAR(e->animWorkReal[kMedalRealX], 225.0 + c.speed * std::cos(rad), 1e-9) << c.counter;
        EXPECT_NEAR(e->animWorkReal[kMedalRealY], -1640.0 + c.speed * std::sin(rad), 1e-9) << c.counter;
        // In flight the medal draws only the glow and the medal itself, without the rings or the
        // flash.
        EXPECT_EQ(Of(jobs, kGlowRingSprite).size(), 1u) << "the glow only";
        ASSERT_EQ(Of(jobs, kMasteryMedalSprites).size(), 1u);
        EXPECT_DOUBLE_EQ(Of(jobs, kMasteryMedalSprites)[0].x, e->animWorkReal[kMedalRealX]);
        // The case's medal is freed so that it does not carry over into the next case.
        e->flags = 0;
    }
}

TEST_F(MasteryMedalParticleTest, APlayerOnTheMedalIsReachedOnTheFirstFlightFrame) {
    live().player.x = -1;
    live().player.y = 2;
    // The player's cell (-1, 2) is at screen point (161, 488), so the medal starts exactly on the
    // player.
    const double px = 225.0 - 64.0, py = 360.0 + 128.0;
    Entity* e = Medal(180, px, py);
    Step(e);
    ASSERT_EQ(e->animWork[kMedalWorkPhase], kMedalFlight);
    EXPECT_DOUBLE_EQ(e->animWorkReal[kMedalRealHeading], 0.0) << "no direction to a coinciding player";
    SoundControl::GetInstance().requestQueue.clear();
    // The second flight frame finds the player reached, so the medal bursts at the player's cell:
    // its real position is kept, its speed is set to 1, and six sparkles and three sounds are
    // started.
    Step(e);
    EXPECT_EQ(e->animWork[kMedalWorkPhase], kMedalBurst);
    EXPECT_EQ(e->animWork[kMedalWorkCounter], 0);
    EXPECT_EQ(e->x, -1);
    EXPECT_EQ(e->y, 2);
    EXPECT_DOUBLE_EQ(e->animWorkReal[kMedalRealX], px);
    EXPECT_DOUBLE_EQ(e->animWorkReal[kMedalRealY], py);
    EXPECT_DOUBLE_EQ(e->animWorkReal[kMedalRealSpeed], 1.0);
    EXPECT_EQ(Sparkles(), 6);
    std::vector<int> colours;
    for (const Entity& p : live().particles)
        if (p.isLive() && p.animationKey == kMedalTestSparkle) {
            colours.push_back(p.animWork[0]);
            EXPECT_EQ(p.x, -1);
            EXPECT_EQ(p.y, 2);
        }
    std::vector<int> hues;
    // The sparkle colours go round the hue circle in 60-degree steps, in the order the sparkles
    // were created.
    for (int h = 0; h < 360; h += 60) hues.push_back(HSVToRGB(h, 255, 255));
    EXPECT_EQ(colours, hues);
    const struct {
        StringCode key;
        double rate;
    } sounds[] = {{kMedalCatchSE, 1.0}, {StrCode("menu-start"), 1.5}, {kMedalChimeSE, 1.0}};
    ASSERT_EQ(SoundControl::GetInstance().requestQueue.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const SoundRequest& r = SoundControl::GetInstance().requestQueue[i];
        EXPECT_EQ(r.key, sounds[i].key) << i;
        EXPECT_EQ(r.volume, 1.0) << i;
        EXPECT_EQ(r.playRate, sounds[i].rate) << i;
        EXPECT_EQ(r.perFrameLimit, -1) << i;
        EXPECT_EQ(r.delay, 0) << i;
    }
}

TEST_F(MasteryMedalParticleTest, TheBurstGrowsFadesSparklesAndEndsAfter50Frames) {
    // The burst is started directly at counter 0 and speed 1, as arrival leaves it.
    Entity* e = Medal(0, 300.0, 200.0);
    e->animWork[kMedalWorkPhase] = kMedalBurst;
    e->animWorkReal[kMedalRealSpeed] = 1.0;
    auto jobs = Step(e);  // counter 1
    ASSERT_EQ(Of(jobs, kMasteryMedalSprites).size(), 1u);
    const CapturedJob medal = Of(jobs, kMasteryMedalSprites)[0];
    // On the first burst frame the medal is drawn at scale 1.75, white, with its alpha easing down
    // from 160 over 45 frames.
    EXPECT_DOUBLE_EQ(medal.scaleX, 1.75);
    const double d = 1.0 / 45.0;
    EXPECT_EQ(medal.blendParam, static_cast<int>(160 - (2 - d) * d * 160));
    EXPECT_EQ(medal.color, 0xffffff);
    EXPECT_EQ(Of(jobs, kGlowRingSprite).size(), 3u) << "the rings, without the glow";
    EXPECT_EQ(Sparkles(), 1) << "a sparkle on odd frames";
    Step(e);
    EXPECT_EQ(Sparkles(), 1);
    for (int c = 3; c <= 50; ++c) Step(e);
    EXPECT_TRUE(e->isLive()) << "counter 50";
    // 25 sparkles come from the odd counters 1, 3, …, 49, so none of them has expired yet.
    EXPECT_EQ(Sparkles(), 25);
    Step(e);
    EXPECT_FALSE(e->isLive()) << "freed once the counter passes 50";
    // The speed keeps growing during the burst, from 1 to more than 5.9 by the time the medal is
    // freed.
    EXPECT_GT(e->animWorkReal[kMedalRealSpeed], 5.9);
}

TEST_F(MasteryMedalParticleTest, TheMovementPatternOnlyReturnsItsMarker) {
    Entity* e = Medal(12);
    const Entity before = *e;
    // The movement pattern returns a fixed marker and leaves the counter untouched, so all of the
    // medal's frame work happens in the animation pattern.
    EXPECT_EQ(mp_mastery_medal_particle(e), 52149);
    EXPECT_EQ(e->animWork[kMedalWorkCounter], before.animWork[kMedalWorkCounter]);
}

}  // namespace
