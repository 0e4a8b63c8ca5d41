// The first tutorial's display and drawings, read back as draw jobs: the
// hint panel's slide and fade, the counter's sources, the touch rings by
// pose and their fade after the done signal, and the companion's entrance.
#include "game/training/tutorial_hint_panel.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/media/graph_control.h"
#include "game/training/mastery_medal_particle.h"
#include "game/training/training_patterns.h"
#include "game/training/tutorial1.h"
#include "game/training/tutorial_talk.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/looks_fixture.h"

namespace {

// Runs the first tutorial's spawner display routine one frame at a time and keeps only the hint
// panel's box jobs, so each test reads the panel's position and alpha frame by frame.
class Tutorial1DisplayTest : public LooksFixture {
protected:
    // The player is marked live because the power and item hint counters read the player's fields;
    // every test then drives the same freshly created tutorial spawner.
    void SetUp() override {
        LooksFixture::SetUp();
        registerTutorial1Patterns();
        live().player.flags = kEntityLive;
        spawner = createSpawner(StrCode("mp_spawner_TUTORIAL1"), StrCode("ap_spawner_TUTORIAL1"));
    }
    // One frame of the display; the panel's box jobs.
    std::vector<CapturedJob> DisplayFrame() {
        // Jobs are cleared before each call so that the result holds only this frame's draws,
        // never the previous frame's.
        ClearJobs(field_);
        ap_spawner_TUTORIAL1(spawner, &field_);
        std::vector<CapturedJob> boxes;
        for (const CapturedJob& j : Jobs()) {
            // Only plain boxes at the panel's priority count as the panel; every other job the
            // display emits is ignored here.
            if (j.family == GraphCtrl::family_PlainBox && j.priority == kTutorialPanelPriority)
                boxes.push_back(j);
        }
        return boxes;
    }
    // Returns a reference so tests can read the counter word in place after each frame.
    int32_t& Counter() { return spawner->moveWork[kTutorialWordCounter]; }

    Entity* spawner = nullptr;
};

TEST_F(Tutorial1DisplayTest, ThePanelSlidesInOverSixteenFramesAndFadesInOverSeven) {
    // On the very first frame the display only sets its started flag and draws nothing, which the
    // next two checks prove.
    EXPECT_EQ(spawner->animWork[kTutorialAnimDisplayStarted], 0);
    EXPECT_TRUE(DisplayFrame().empty());
    EXPECT_EQ(spawner->animWork[kTutorialAnimDisplayStarted], 1);
    // A non-zero exercise number brings the panel in; from here each frame must draw exactly one
    // box.
    spawner->moveWork[kTutorialWordExerciseNumber] = 1;
    for (int frame = 1; frame <= 20; ++frame) {
        SCOPED_TRACE(frame);
        auto boxes = DisplayFrame();
        ASSERT_EQ(boxes.size(), 1u);
        // The slide is 400 * (1 - u)^2 to the right of the panel's home x: at frame 8, u = 0.5, so
        // 400 - 1.5 * 0.5 * 400 = 100; from frame 16 on, u = 1 and the offset is 0.
        const double u = std::min(frame, 16) / 16.0;
        EXPECT_NEAR(boxes[0].x, kTutorialPanelX + 400.0 - (2.0 - u) * u * 400.0, 1e-9);
        // Alpha rises linearly to 255 by frame 7 and truncates toward zero: frame 3 gives 255 * 3
        // / 7 = 109.28, read as 109.
        EXPECT_EQ(boxes[0].blendParam, static_cast<int>(255.0 * std::min(1.0, std::min(frame, 16) / 7.0)));
    }
}

// After a full 16-frame slide, a change of number restarts the slide at its first-frame offset; a
// zero number runs the slide backward and then removes the panel.
TEST_F(Tutorial1DisplayTest, ANewNumberRestartsThePanelAndZeroSlidesItOut) {
    spawner->moveWork[kTutorialWordExerciseNumber] = 4;
    for (int i = 0; i < 16; ++i)
        DisplayFrame();
    spawner->moveWork[kTutorialWordExerciseNumber] = 5;
    auto boxes = DisplayFrame();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].x, kTutorialPanelX + tutorialPanelOffset(1), 1e-9);
    EXPECT_EQ(spawner->animWork[kTutorialAnimPanelNumber], 5);
    for (int i = 0; i < 15; ++i)
        DisplayFrame();
    spawner->moveWork[kTutorialWordExerciseNumber] = 0;
    // Sliding out revisits the slide-in offsets in reverse, from the 15th frame's offset down to
    // the 1st, one per frame.
    for (int frames = 15; frames >= 1; --frames) {
        boxes = DisplayFrame();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].x, kTutorialPanelX + tutorialPanelOffset(frames), 1e-9);
    }
    // One frame after the last offset the panel is gone, and the stored panel number is cleared to
    // 0.
    EXPECT_TRUE(DisplayFrame().empty());
    EXPECT_EQ(spawner->animWork[kTutorialAnimPanelNumber], 0);
}

// At attack level 8 the counter copies the player's power. A rise sets the rise flag and restarts
// the frame count at 0, later frames count up, and a fall clears the flag. Above level 8 the
// counter reads 8 even with power 2.
TEST_F(Tutorial1DisplayTest, ThePowerHintCountsThePlayersPowerUpToEightAboveLevelEight) {
    Entity& p = live().player;
    spawner->animWork[kTutorialAnimPowerHint] = 1;
    p.power = 5;
    p.attackLevel = 8;
    DisplayFrame();
    EXPECT_EQ(Counter(), 5);
    EXPECT_EQ(spawner->animWork[kTutorialAnimCounterRise], 1);
    EXPECT_EQ(spawner->animWork[kTutorialAnimCounterFrames], 0);
    DisplayFrame();
    EXPECT_EQ(spawner->animWork[kTutorialAnimCounterFrames], 1);
    p.power = 2;
    DisplayFrame();
    EXPECT_EQ(spawner->animWork[kTutorialAnimCounterRise], 0);
    p.attackLevel = 9;
    DisplayFrame();
    EXPECT_EQ(Counter(), 8);
}

// The item hint waits for a held item to appear, and the item-used hint waits for the held item to
// disappear. Each sets the counter to 1 and then clears its own hint flag.
TEST_F(Tutorial1DisplayTest, TheItemHintsCountTheItemTakenAndTheItemUsed) {
    Entity& p = live().player;
    spawner->animWork[kTutorialAnimItemHint] = 1;
    DisplayFrame();
    EXPECT_EQ(Counter(), 0);
    EXPECT_EQ(spawner->animWork[kTutorialAnimItemHint], 1);
    p.heldItem.code = StrCode("meat");
    DisplayFrame();
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(spawner->animWork[kTutorialAnimItemHint], 0);
    spawner->animWork[kTutorialAnimItemUsedHint] = 1;
    DisplayFrame();
    EXPECT_EQ(Counter(), 0);
    p.heldItem.code = 0;
    DisplayFrame();
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(spawner->animWork[kTutorialAnimItemUsedHint], 0);
}

// Each row pairs a pose with its ring colour: idle, near and touched poses of the touch and
// diagonal kinds share colours, and the charge kind's touched pose matches them.
TEST_F(Tutorial1DisplayTest, TheRingsColourByPoseAndSlideInOverTenFrames) {
    const struct {
        int32_t pose;
        int colour;
    } rows[] = {{kTouchPoseIdle, 0xff6600}, {kDiagonalPoseNear, 0xffcc00}, {kChargePoseTouched, 0x0099ff},
                {kTouchPoseNear, 0xffcc00}, {kDiagonalPoseIdle, 0xff6600}, {kTouchPoseTouched, 0x0099ff}};
    // Frame counts 0, 5 and 10 below show this ring sliding from CellX(0) to CellX(-2).
    Entity* ring = getParticlePtr(createTutorialTarget(spawner, kTarget1Movement, -2, 0, 0, 0));
    ASSERT_NE(ring, nullptr);
    for (const auto& r : rows) {
        ring->pose = r.pose;
        // By frame count 10 the slide is over, so the ring sits on its cell whatever the pose.
        auto rings = Of(Frame(ring, 10), kGlowRingSprite);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_EQ(rings[0].color, r.colour);
        EXPECT_DOUBLE_EQ(rings[0].x, CellX(-2));
    }
    ring->pose = kTouchPoseIdle;
    auto start = Of(Frame(ring, 0), kGlowRingSprite);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_DOUBLE_EQ(start[0].x, CellX(0));
    auto middle = Of(Frame(ring, 5), kGlowRingSprite);
    // Halfway through the slide the ring lies strictly between its start and end cells.
    EXPECT_GT(middle[0].x, CellX(-2));
    EXPECT_LT(middle[0].x, CellX(0));
}

TEST_F(Tutorial1DisplayTest, ASignalledRingFadesForThirtyFramesAndGoes) {
    Entity* ring = getParticlePtr(createTutorialTarget(spawner, kTarget1Movement, 1, 1, 1, 1));
    ring->moveWork[kTouchWordDone] = 1;
    // Starting above 255 lets the first faded frame pass with any alpha, after which each of the
    // 29 frames must be strictly fainter.
    int lastAlpha = 256;
    for (int frame = 1; frame < 30; ++frame) {
        auto rings = Of(Frame(ring, 20), kGlowRingSprite);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_LT(rings[0].blendParam, lastAlpha);
        lastAlpha = rings[0].blendParam;
    }
    // The 30th frame after the done signal still leaves the ring alive; the 31st removes it.
    Frame(ring, 20);
    EXPECT_TRUE(ring->isLive());
    Frame(ring, 20);
    EXPECT_FALSE(ring->isLive());
}

// Early in its entrance the companion is drawn in the air, above row 0, together with an entrance
// glow ring. After 30 frames the glow is gone and the body rests on cell (11, 0) with a different
// sprite.
TEST_F(Tutorial1DisplayTest, TheCompanionHopsInWithAnEntranceGlowForThirtyFrames) {
    Entity* c = getEnemyPtr(createTutorialCompanion(spawner));
    auto first = Frame(c, 3);
    auto body = Of(first, kTutorialCompanionGroup);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].id, 8u);  // in the air
    EXPECT_LT(body[0].y, CellY(0));
    EXPECT_EQ(Of(first, kGlowRingSprite).size(), 1u);
    // These frames carry the entrance through its thirty-frame glow, so the next frame must show
    // the settled companion.
    for (int frame = 2; frame <= 30; ++frame)
        Frame(c, 10);
    auto settled = Frame(c, 10);
    EXPECT_TRUE(Of(settled, kGlowRingSprite).empty());
    body = Of(settled, kTutorialCompanionGroup);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_DOUBLE_EQ(body[0].x, CellX(11));
    EXPECT_DOUBLE_EQ(body[0].y, CellY(0));
    EXPECT_NE(body[0].id, 8u);
}

}  // namespace
