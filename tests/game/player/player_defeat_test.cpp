/*
 * Tests the player's defeat animation, drawn by drawPlayerDefeat into a fixture field whose jobs
 * and sound requests are read back after each call. A frame of -1 advances the counter kept in the
 * player's animWork[19], while a given frame overwrites it. Each call draws a black shadow job and
 * a white body job, and some scenes draw extra layers. The returned status changes from running to
 * lying at frame 100. The sounds and spin angles these tests check are tied to exact frames of
 * that counter.
 */
#include "game/player/player_defeat.h"

#include <gtest/gtest.h>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/looks_fixture.h"

namespace {

constexpr StringCode kLanding = StrCode("player-landing");
constexpr StringCode kBurst = StrCode("player-burst");
constexpr StringCode kRise = StrCode("player-rise");
constexpr StringCode kStep = StrCode("player-step");
constexpr StringCode kHeal = StrCode("heal");

class PlayerDefeatTest : public LooksFixture {
protected:
    Entity& player() { return live().player; }

    // Runs variant 0 from the first frame up to `last`, each frame on a clean
    // field and sound queue; the status of the last frame.
    int32_t KnockOutUntil(int type, int last) {
        int32_t status = -1;
        for (int f = 1; f <= last; ++f) status = Frame(type, 0, -1);
        return status;
    }
    int32_t Frame(int type, int variant, int frame) {
        // Field jobs and sound requests are cleared before each draw, so Jobs() and SoundsOf() see
        // only this frame's output and a sound counts only on the frame that requests it.
        ClearJobs(field_);
        SoundControl::GetInstance().requestQueue.clear();
        SoundControl::GetInstance().requestCounts.clear();
        return drawPlayerDefeat(&field_, type, variant, frame);
    }
};

TEST_F(PlayerDefeatTest, StatusTurnsOneOnlyAtFrameHundred) {
    for (int f = 1; f <= 103; ++f) {
        const int32_t status = Frame(0, 0, -1);
        // Frame 100 is the only one that reports kDefeatLyingStill: frames 1 to 99 report running,
        // and frames 101 onward report kDefeatLying.
        const int32_t expected = f < 100 ? kDefeatRunning : f == 100 ? kDefeatLyingStill : kDefeatLying;
        ASSERT_EQ(status, expected) << "frame " << f;
        // Starting from the fixture's counter, each -1 call adds one, so the f-th call leaves the
        // counter at f.
        ASSERT_EQ(player().animWork[19], f);
    }
}

TEST_F(PlayerDefeatTest, SpinGrowsWhileThrownAndStopsOnLanding) {
    for (int f = 1; f <= 33; ++f) {
        Frame(0, 0, -1);
        const std::vector<CapturedJob> jobs = Jobs();
        ASSERT_EQ(jobs.size(), 2u);
        // The spin grows by 31.1 per frame while the player is thrown, for example 311.0 at frame
        // 10, and drops to 0 on landing at frame 33. The drawn angle and animWorkReal[19] must
        // agree.
        const double expected = f <= 32 ? 31.1 * f : 0.0;
        ASSERT_NEAR(jobs[1].angle, expected, 1e-6) << "frame " << f;
        ASSERT_NEAR(player().animWorkReal[19], expected, 1e-6);
    }
}

TEST_F(PlayerDefeatTest, LandingSoundsAndTheFinalSoundFallOnTheirFrames) {
    struct Case {
        int frame;
        StringCode key;
        double rate;
    };
    const Case cases[] = {{32, kLanding, 2.0},
                          {48, kLanding, 1.5},
                          {56, kLanding, 1.0},
                          {100, StrCode("player-final-velna"), 1.3}};
    for (int f = 1; f <= 101; ++f) {
        Frame(0, 0, -1);
        const Case* hit = nullptr;
        for (const Case& c : cases)
            if (c.frame == f) hit = &c;
        // Landing and final sounds are counted together, so any stray one on an unlisted frame
        // fails the test.
        const size_t landings = SoundsOf(kLanding).size() + SoundsOf(StrCode("player-final-velna")).size();
        if (!hit) {
            ASSERT_EQ(landings, 0u) << "frame " << f;
            continue;
        }
        const std::vector<SoundRequest> sounds = SoundsOf(hit->key);
        ASSERT_EQ(sounds.size(), 1u) << "frame " << f;
        EXPECT_DOUBLE_EQ(sounds[0].playRate, hit->rate);
        EXPECT_DOUBLE_EQ(sounds[0].volume, 1.0);
    }
}

TEST_F(PlayerDefeatTest, PosesByTypeBeforeAndAfterLyingDown) {
    struct Case {
        int type;
        int frame;
        uint64_t family;
        uint64_t shadowId, bodyId;
    };
    // Types 0 and 1 use the same id for shadow and body, and that id changes between frames 60 and
    // 61. Type 2 splits to 14 and 15 after lying down. Unknown type 7 draws family 0 with id 0.
    const Case cases[] = {
        {0, 60, StrCode("velna"), 320 + 29, 320 + 29}, {0, 61, StrCode("velna"), 320 + 70, 320 + 70},
        {1, 60, StrCode("bixie"), 11, 11},             {1, 61, StrCode("bixie"), 10, 10},
        {2, 60, StrCode("dorena"), 7, 7},              {2, 61, StrCode("dorena"), 14, 15},
        {7, 61, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Frame(c.type, 0, c.frame);
        const std::vector<CapturedJob> jobs = Jobs();
        ASSERT_EQ(jobs.size(), 2u) << "type " << c.type;
        EXPECT_EQ(jobs[0].family, c.family);
        EXPECT_EQ(jobs[0].id, c.shadowId) << "type " << c.type << " frame " << c.frame;
        EXPECT_EQ(jobs[0].color, 0x000000);
        EXPECT_EQ(jobs[1].id, c.bodyId) << "type " << c.type << " frame " << c.frame;
        EXPECT_EQ(jobs[1].color, 0xffffff);
        for (const CapturedJob& j : jobs) EXPECT_EQ(j.priority, 31);
    }
}

TEST_F(PlayerDefeatTest, AGivenFrameOverwritesTheCounterAndTheCellEasesIn) {
    player().prevX = 0;
    player().x = 1;
    // Frame 70 is passed in while the counter holds 40, so the counter is replaced rather than
    // added to; the -1 call after it gives 71.
    player().animWork[19] = 40;
    Frame(0, 0, 70);
    EXPECT_EQ(player().animWork[19], 70);
    Frame(0, 0, -1);
    EXPECT_EQ(player().animWork[19], 71);
    const std::vector<CapturedJob> jobs = Jobs();
    // With prevX 0 and x 1, the body is drawn exactly on column 1 by frame 71, and the shadow sits
    // 2 px below the row.
    EXPECT_DOUBLE_EQ(jobs[1].x, CellX(1));
    EXPECT_DOUBLE_EQ(jobs[0].y, CellY(0) + 2.0);
}

TEST_F(PlayerDefeatTest, ThrownUpToTheTopAtFrameSixteen) {
    Frame(0, 0, 16);
    // Frame 16 is the top of the throw, 128 px above the cell.
    EXPECT_DOUBLE_EQ(Jobs()[1].y, CellY(0) - 128.0);
    Frame(0, 0, 40);  // inside the 32 px bounce, p = 7.5
    // With t = 7/7.5 ≈ 0.933, the height is 32·(2−t)·t ≈ 31.86 px above the cell.
    EXPECT_NEAR(Jobs()[1].y, CellY(0) - 32.0 * (2.0 - 7.0 / 7.5) * (7.0 / 7.5), 1e-9);
}

TEST_F(PlayerDefeatTest, TheIceCharacterShowsFrameZeroInEveryScene) {
    for (int variant = 1; variant <= 9; ++variant) {
        // Type 2 at frame 300 in each of variants 1 to 9 shows id 0 for both shadow and body.
        Frame(2, variant, 300);
        const std::vector<CapturedJob> jobs = Jobs();
        ASSERT_EQ(jobs.size(), 2u) << "variant " << variant;
        EXPECT_EQ(jobs[0].id, 0u);
        EXPECT_EQ(jobs[0].color, 0x000000);
        EXPECT_EQ(jobs[1].id, 0u);
        EXPECT_EQ(jobs[1].family, StrCode("dorena"));
    }
}

TEST_F(PlayerDefeatTest, BurstScenesBurstTwiceAndLandOnTheJumpFrame) {
    for (int variant : {2, 3, 5, 6, 8, 9}) {
        // Frame 80+160 must hold both bursts. The first burst plays at 0.8 volume and rate 1.0,
        // the second at rate 1.2.
        Frame(0, variant, 80 + 160);
        const std::vector<SoundRequest> bursts = SoundsOf(kBurst);
        ASSERT_EQ(bursts.size(), 2u) << "variant " << variant;
        EXPECT_DOUBLE_EQ(bursts[0].volume, 0.8);
        EXPECT_DOUBLE_EQ(bursts[0].playRate, 1.0);
        EXPECT_DOUBLE_EQ(bursts[1].playRate, 1.2);
        // Variants 2, 5 and 8 draw their two effect jobs from defeatEffectA, and variants 3, 6 and
        // 9 from defeatEffectB.
        const uint64_t sheet = variant % 3 == 2 ? StrCode("defeatEffectA") : StrCode("defeatEffectB");
        EXPECT_EQ(CaptureJobs(field_, sheet).size(), 2u);
        Frame(0, variant, 80 + 200);
        EXPECT_EQ(Jobs()[1].id, 641u);
        ASSERT_EQ(SoundsOf(kLanding).size(), 1u);
        EXPECT_DOUBLE_EQ(SoundsOf(kLanding)[0].playRate, 2.0);
        // Frame 80+199, just before the landing, must be silent, so the burst and landing sounds
        // are bound to their exact frames.
        Frame(0, variant, 80 + 199);
        EXPECT_TRUE(SoundsOf(kBurst).empty() && SoundsOf(kLanding).empty());
    }
}

TEST_F(PlayerDefeatTest, RisingSceneSoundsAndItsSingleStep) {
    int steps = 0;
    int stepFrame = -1;
    // Sweeps the rising scene's frames 80 to 480 one at a time. The rise sound must play only at
    // offset 1, the heal only at 360, and the step exactly once.
    for (int g = 0; g <= 400; ++g) {
        Frame(0, 1, 80 + g);
        EXPECT_EQ(SoundsOf(kRise).size(), g == 1 ? 1u : 0u) << g;
        EXPECT_EQ(SoundsOf(kHeal).size(), g == 360 ? 1u : 0u) << g;
        if (!SoundsOf(kStep).empty()) {
            ++steps;
            stepFrame = g;
        }
    }
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(stepFrame, 100);  // the layer index reaches 1 at c = 5
    // The loop's last frame is offset 400, so no heal is queued there; offset 360 is then drawn
    // again so that its rate can be read.
    ASSERT_EQ(SoundsOf(kHeal).size(), 0u);
    Frame(0, 1, 80 + 360);
    EXPECT_DOUBLE_EQ(SoundsOf(kHeal)[0].playRate, 1.1);
}

TEST_F(PlayerDefeatTest, IntroPosesAndTheSettlingLayer) {
    Frame(0, 1, 10);
    std::vector<CapturedJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[1].id, 320u + 70u);
    EXPECT_EQ(jobs[2].id, 531u);
    // At frame 10 the intro draws a third layer, id 531, 25 px above the cell.
    EXPECT_DOUBLE_EQ(jobs[2].y, CellY(0) - 25.0);
    Frame(0, 1, 11);  // 11 mod 4 = 3: blinked out
    EXPECT_EQ(Jobs()[2].blendParam, 0);
    Frame(1, 4, 45);  // blink layer of the flower character
    jobs = Jobs();
    // Type 1 in variant 4 draws four jobs, with body id 48 and blink layer id 56.
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[1].id, 48u);
    EXPECT_EQ(jobs[3].id, 56u);
    EXPECT_EQ(jobs[3].blendParam, 0);  // 45 mod 10 >= 5
}

}  // namespace
