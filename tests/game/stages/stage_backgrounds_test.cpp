// The stage backgrounds on captured jobs: the dispatch, the layer kinds and
// their lift and standstill, the reset byte and the counters, the finishing
// pass, scenario 1 stage 4's shooting star, scenario 2's motes and door
// scene, the side scenario's phases and the training background.
#include "engine/base/look_basics.h"
#include "game/stages/stage_backgrounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/app_class.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "engine/shell/engine.h"
#include "engine/shell/main_loop.h"
#include "game/hud/hud_state.h"
#include "game/stages/background_layers.h"
#include "game/stages/scenario2/sc2_backgrounds.h"
#include "game/stages/side_training_backgrounds.h"
#include "kit/graphics.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/looks_fixture.h"

using namespace stage_bg;

namespace {

// The plain-box family, used for the cover, flash and line-sprite checks.
constexpr uint64_t kBox = GraphCtrl::family_PlainBox;

class StageBackgroundsTest : public LooksFixture {
protected:
    void SetUp() override {
        // A 1280 by 720 screen, so the field centre is x 640. Advanced drawing is on, so the
        // finishing blends are queued. Draws are recorded so the executed sprites can be checked.
        LooksFixture::SetUp();
        AppClass::GetInstance().SetScreenSize(1280, 720);
        GraphControl::GetInstance().advancedDrawing = 1;
        kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
        Primitive::GetInstance().ResetCounts();
        Engine::Current().recordDraws = true;
        RecordedDraws().clear();
    }
    // Recording stops here, so later tests don't fill RecordedDraws.
    void TearDown() override { Engine::Current().recordDraws = false; }

    // The advance and frame counters of one background.
    const BackgroundCounters& Counters(StageBackground b) {
        return backgroundWork().counters[static_cast<int>(b)];
    }
    // The sprites the shoots handed to the executors, of one family.
    static std::vector<ExecutedDraw> Drawn(uint64_t family, int64_t id = -1) {
        std::vector<ExecutedDraw> out;
        for (const ExecutedDraw& d : RecordedDraws())
            if (d.family == family && (id < 0 || d.id == static_cast<uint64_t>(id))) out.push_back(d);
        return out;
    }
    // Captured jobs of one family at a single priority.
    std::vector<CapturedJob> JobsAt(int priority, uint64_t family) const {
        std::vector<CapturedJob> out;
        for (const CapturedJob& j : CaptureJobs(field_, family))
            if (j.priority == priority) out.push_back(j);
        return out;
    }
    // Clears this frame's jobs, draws and primitive counts. Background work is kept, so the
    // counters and state carry over to the next draw.
    void Frame() {
        ClearJobs(field_);
        RecordedDraws().clear();
        Primitive::GetInstance().ResetCounts();
    }
};

// ---- dispatch ----

struct DispatchCase {
    // The scenario and stage passed to the dispatcher, whether training is on, the background
    // expected to run, and that background's haze period.
    int32_t scenario, stage;
    bool training;
    int which;  // a StageBackground, or -1 for none
    int hazePeriod;
};

// Scenario 0 acts as scenario 1, and stage 0 acts as stage 1. Stage 999 of scenarios 0 to 2 uses
// scenario 1 stage 4 with a haze period of 1080. Training overrides the stage. The side scenario
// (101) uses scenario 1 stage 1 for its stage 1. Every other pair draws nothing.
TEST_F(StageBackgroundsTest, DispatchPicksOneBackgroundByScenarioAndStage) {
    constexpr int kNone = -1;
    auto b = [](StageBackground s) { return static_cast<int>(s); };
    const DispatchCase cases[] = {
        {0, 0, false, b(StageBackground::kSc1Stage1), 720},
        {1, 1, false, b(StageBackground::kSc1Stage1), 720},
        {1, 2, false, b(StageBackground::kSc1Stage2), 540},
        {1, 3, false, b(StageBackground::kSc1Stage3), 400},
        {1, 4, false, b(StageBackground::kSc1Stage4), 270},
        {0, 4, false, b(StageBackground::kSc1Stage4), 270},
        {1, 999, false, b(StageBackground::kSc1Stage4), 1080},
        {0, 999, false, b(StageBackground::kSc1Stage4), 1080},
        {2, 999, false, b(StageBackground::kSc1Stage4), 1080},
        {2, 0, false, b(StageBackground::kSc2Stage1), 720},
        {2, 1, false, b(StageBackground::kSc2Stage1), 720},
        {2, 2, false, b(StageBackground::kSc2Stage2), 540},
        {2, 3, false, b(StageBackground::kSc2Stage3), 400},
        {2, 4, false, b(StageBackground::kSc2Stage4), 270},
        {101, 1, false, b(StageBackground::kSc1Stage1), 720},
        {101, 2, false, b(StageBackground::kSideStage2), 540},
        {1, 99, true, b(StageBackground::kPractice), 960},
        {2, 99, true, b(StageBackground::kPractice), 960},
        {1, 99, false, kNone, 0},
        {1, 5, false, kNone, 0},
        {2, 5, false, kNone, 0},
        {101, 3, false, kNone, 0},
        {101, 999, false, kNone, 0},
        {3, 1, false, kNone, 0},
        {1, -1, false, kNone, 0},
    };
    for (const DispatchCase& c : cases) {
        // The work is reset for each case, so only this call can set a frame counter to 1.
        backgroundWork() = StageBackgroundWork{};
        Frame();
        const bool drawn = drawStageBackground(&field_, c.scenario, c.stage, c.training, 0, 1.0, true);
        SCOPED_TRACE(testing::Message() << c.scenario << " / " << c.stage << (c.training ? " training" : ""));
        ASSERT_EQ(drawn, c.which != kNone);
        for (int k = 0; k < static_cast<int>(StageBackground::kCount); ++k)
            EXPECT_EQ(backgroundWork().counters[k].frame, k == c.which ? 1 : 0) << "background " << k;
        if (c.which == kNone) {
            EXPECT_TRUE(CaptureJobs(field_).empty());
            EXPECT_TRUE(RecordedDraws().empty());
            continue;
        }
        // The haze stands at -(1273 x (1 mod e) / e) on the first frame.
        const std::vector<ExecutedDraw> haze = Drawn(kHazeSprite);
        ASSERT_EQ(haze.size(), 2u);
        // A haze period of 720 gives int(−1273 / 720) = int(−1.77) = −1. A period of 270 gives −4.
        EXPECT_EQ(haze[0].x, static_cast<int>(-1273.0 * 1 / c.hazePeriod));
    }
}

// ---- layers ----

TEST_F(StageBackgroundsTest, ScrollingLayerWrapsAfterItsPeriod) {
    // Two copies 1280 apart, shifted left by the count within the period. Count 1 puts them at 639
    // and 1919, count 640 at 0 and 1280, and count 1280 wraps back to 640.
    struct Case {
        int32_t count;
        double x0, x1;
    } cases[] = {{0, 640, 1920}, {1, 639, 1919}, {640, 0, 1280}, {1279, 640 - 1279, 640 + 1}, {1280, 640, 1920}};
    for (const Case& c : cases) {
        ClearJobs(field_);
        queueScrollingLayer(&field_, {.family = kSc1Stage1Sprites, .id = 3, .period = 1280, .advanceCount = c.count,
                                      .y = -40, .alpha = 200});
        const std::vector<CapturedJob> jobs = CaptureJobs(field_);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(jobs[0].x, c.x0) << c.count;
        EXPECT_EQ(jobs[1].x, c.x1) << c.count;
        for (const CapturedJob& j : jobs) {
            EXPECT_EQ(j.priority, kLayerPriority);
            EXPECT_EQ(j.y, -40);
            EXPECT_EQ(j.originX, 0.5);
            EXPECT_EQ(j.originY, 0.0);
            EXPECT_EQ(j.blendMode, kBlendPremultAlpha);
            EXPECT_EQ(j.blendParam, 200);
        }
    }
}

TEST_F(StageBackgroundsTest, LayersTakeTheOpacityAndTheFieldOffset) {
    // A field offset of (10, 20) shifts the x of every job. A layer opacity of 0.5 gives alpha
    // 127.
    field_.setOffset(10, 20);
    queueScrollingLayers(&field_, kSc1Stage2Sprites, 1, std::vector<int32_t>{100, 200}, 50, 0, 0.5);
    queueStaticLayer(&field_, {.family = kSc1Stage2Sprites, .y = -100, .scaleY = 0.5, .alpha = layerAlpha(0.5)});
    const std::vector<CapturedJob> jobs = CaptureJobs(field_);
    ASSERT_EQ(jobs.size(), 5u);
    // Count 50 is halfway through period 100, so the layer moves 640 left. In period 200 the same
    // count is a quarter, so it moves 320 left.
    EXPECT_EQ(jobs[0].x, 10 + 640 - 640);  // half way through period 100
    EXPECT_EQ(jobs[2].x, 10 + 640 - 320);  // a quarter through period 200
    EXPECT_EQ(jobs[0].blendParam, 127);
    EXPECT_EQ(jobs[4].x, 650);
    // The static layer at y −100 is drawn at −80, which is 20 lower.
    EXPECT_EQ(jobs[4].y, -80);
    EXPECT_EQ(jobs[4].scaleY, 0.5);
}

TEST_F(StageBackgroundsTest, LiftMovesTheLayersOnlyAndStandstillHoldsThemWhileTheHazeRuns) {
    // A lift of −100 moves only the layer sprites. The haze sprites and the composed jobs stay at
    // y 0. There are 15 layer sprites: one plus seven drawn twice each.
    drawSc1Stage2Background(&field_, -100, 1.0, true);
    for (const ExecutedDraw& d : Drawn(kSc1Stage2Sprites)) EXPECT_EQ(d.y, -100);
    EXPECT_EQ(Drawn(kSc1Stage2Sprites).size(), 1u + 2 * 7);
    for (const ExecutedDraw& d : Drawn(kHazeSprite)) EXPECT_EQ(d.y, 0);
    for (const CapturedJob& j : CaptureJobs(field_)) EXPECT_EQ(j.y, 0) << "the composed background";

    std::vector<double> layersBefore, hazeBefore;
    for (const ExecutedDraw& d : Drawn(kSc1Stage2Sprites)) layersBefore.push_back(d.x);
    for (const ExecutedDraw& d : Drawn(kPatternSprite)) hazeBefore.push_back(d.x);
    // Thirty frames that don't advance keep the layers still, but the pattern tiles move on. The
    // advance count stays at 1 while the frame count reaches 31.
    for (int f = 0; f < 30; ++f) {
        Frame();
        drawSc1Stage2Background(&field_, 0, 1.0, false);
    }
    std::vector<double> layersAfter, hazeAfter;
    for (const ExecutedDraw& d : Drawn(kSc1Stage2Sprites)) layersAfter.push_back(d.x);
    for (const ExecutedDraw& d : Drawn(kPatternSprite)) hazeAfter.push_back(d.x);
    EXPECT_EQ(layersAfter, layersBefore);
    EXPECT_NE(hazeAfter, hazeBefore);
    EXPECT_EQ(Counters(StageBackground::kSc1Stage2).advance, 1);
    EXPECT_EQ(Counters(StageBackground::kSc1Stage2).frame, 31);
}

// ---- reset ----

TEST_F(StageBackgroundsTest, ResetRestartsOnlyTheNextBackgroundsCounters) {
    // Five frames of scenario 1 stage 1 and three of stage 4, so both have counters to tell apart.
    for (int f = 0; f < 5; ++f) drawSc1Stage1Background(&field_, 0, 1.0, true);
    for (int f = 0; f < 3; ++f) drawSc1Stage4Background(&field_, 0, 1.0, true, 90, 270);
    const int32_t starWord = backgroundWork().i32[1];
    backgroundWork().i32[200] = 77;
    hudState().backgroundResetFlag = 1;
    // The reset byte is cleared by the first background that draws after it is set. Only that
    // background's counters restart, to 0 advances and 1 frame. The other background's counters
    // and the work words are left alone.
    drawSc1Stage4Background(&field_, 0, 1.0, false, 90, 270);
    EXPECT_EQ(hudState().backgroundResetFlag, 0);
    EXPECT_EQ(Counters(StageBackground::kSc1Stage4).advance, 0);
    EXPECT_EQ(Counters(StageBackground::kSc1Stage4).frame, 1);
    EXPECT_EQ(Counters(StageBackground::kSc1Stage1).advance, 5);
    EXPECT_EQ(Counters(StageBackground::kSc1Stage1).frame, 5);
    EXPECT_EQ(backgroundWork().i32[1], starWord);
    EXPECT_EQ(backgroundWork().i32[200], 77);
}

// ---- finishing pass ----

TEST_F(StageBackgroundsTest, FinishingPassHazeAndPatternTiles) {
    // Count 360 is halfway through period 720, so the first haze tile is at int(−636.5) = −636 and
    // the second is 1273 further right.
    queueFinishingHaze(&field_, 720, 360);
    queueFinishingPattern(&field_, 0, -1, -1, 0, 240, 60);
    const std::vector<CapturedJob> haze = JobsAt(kHazePriority, kHazeSprite);
    ASSERT_EQ(haze.size(), 2u);
    EXPECT_EQ(haze[0].x, static_cast<int>(-1273 * 0.5));
    EXPECT_EQ(haze[1].x, 1273 + static_cast<int>(-1273 * 0.5));
    const std::vector<CapturedJob> pattern = JobsAt(kPatternPriority, kPatternSprite);
    // Ten pattern tiles: five columns of 406 by two rows.
    ASSERT_EQ(pattern.size(), 10u);
    // A quarter through: x from 0 to -406 and y from -406 to 0.
    const int x = static_cast<int>(-406 * 0.25), y = static_cast<int>(-406 + 406 * 0.25);
    EXPECT_EQ(pattern[0].x, x);
    EXPECT_EQ(pattern[0].y, y);
    EXPECT_EQ(pattern[9].x, x + 4 * 406);
    EXPECT_EQ(pattern[9].y, y + 406);
    for (const CapturedJob& j : haze) EXPECT_EQ(j.blendParam, 120);
    for (const CapturedJob& j : pattern) EXPECT_EQ(j.blendParam, 120);

    ClearJobs(field_);
    // A period of 0 falls back to the halfway position.
    queueFinishingHaze(&field_, 0, 5);
    EXPECT_EQ(JobsAt(kHazePriority, kHazeSprite)[0].x, static_cast<int>(-1273 * 0.5)) << "an empty period";
}

TEST_F(StageBackgroundsTest, FinishingBlendsOnlyWithAdvancedDrawing) {
    // At opacity 0.5 the haze blend uses type 23 with ratio 80, and the pattern blend uses type 28
    // with ratio 127.
    queueFinishingBlends(&field_, 0.5);
    const std::vector<CapturedJob> blends = JobsAt(kFinishingBlendPriority, DrawFamily::Screen);
    ASSERT_EQ(blends.size(), 2u);
    EXPECT_EQ(blends[0].id, kHazeScreen);
    EXPECT_EQ(blends[1].id, kPatternScreen);
    const DrawJob& haze = field_.priorities[kFinishingBlendPriority].spriteJobs[0];
    const DrawJob& pattern = field_.priorities[kFinishingBlendPriority].spriteJobs[1];
    EXPECT_TRUE(haze.graphBlend);
    EXPECT_EQ(haze.graphBlendType, 23);
    EXPECT_EQ(haze.graphBlendRatio, 80);
    EXPECT_EQ(pattern.graphBlendType, 28);
    EXPECT_EQ(pattern.graphBlendRatio, 127);

    ClearJobs(field_);
    // With advanced drawing off, no blend jobs are queued at all.
    GraphControl::GetInstance().advancedDrawing = 0;
    queueFinishingBlends(&field_, 1.0);
    EXPECT_TRUE(CaptureJobs(field_).empty());
}

TEST_F(StageBackgroundsTest, FinishingPassComposesTheLayersIntoTheThirdScreen) {
    queueStaticLayer(&field_, {.family = kSc1Stage3Sprites, .y = 0, .alpha = 255});
    // drawScrollingLayer runs the finishing pass. It empties the haze, pattern and blend
    // priorities and leaves a single composed screen job at full alpha.
    drawScrollingLayer(&field_, 0, -1, 0, 0, 160, 540, 3, 1.0);
    for (int p = kHazePriority; p <= kFinishingBlendPriority; ++p)
        EXPECT_TRUE(field_.priorities[p].spriteJobs.empty()) << p;
    const std::vector<CapturedJob> jobs = CaptureJobs(field_);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].priority, kComposedPriority);
    EXPECT_EQ(jobs[0].family, DrawFamily::Screen);
    EXPECT_EQ(jobs[0].id, kComposedScreen);
    EXPECT_EQ(jobs[0].blendParam, 255);
    // Haze, pattern, then the layer and the two blends, in that order.
    std::vector<uint64_t> order;
    for (const ExecutedDraw& d : RecordedDraws()) order.push_back(d.family);
    // Fifteen draws: 2 haze, 10 pattern, 1 layer and 2 blends.
    ASSERT_EQ(order.size(), 2u + 10u + 1u + 2u);
    EXPECT_EQ(order[0], kHazeSprite);
    EXPECT_EQ(order[2], kPatternSprite);
    EXPECT_EQ(order[12], kSc1Stage3Sprites);
    EXPECT_EQ(order[13], DrawFamily::Screen);
    EXPECT_EQ(RecordedDraws()[13].id, kHazeScreen);
    EXPECT_EQ(RecordedDraws()[14].id, kPatternScreen);
}

// The finishing pass draws into and composes from the shell's work screens,
// which start-up's own step makes: code that runs the draw pass without the
// shell (the benchmarks) creates them through it. Without them the composed
// picture, a sprite of a missing screen, is drawn from the current target
// onto itself.
TEST_F(StageBackgroundsTest, FinishingPassScreensAreTheOnesStartUpMakes) {
    // A fresh GraphControl, not the shared instance, so the screens found here come only from
    // these two calls.
    GraphControl shell;
    CreateMainScreens(shell);
    CreateWorkScreens(shell);
    for (StringCode screen : {kHazeScreen, kPatternScreen, kComposedScreen})
        EXPECT_NE(shell.FindScreen(screen), nullptr) << std::hex << screen;
}

// ---- scenario 1 stage 4 ----

TEST_F(StageBackgroundsTest, ShootingStarIsEightLinesOfFallingAlpha) {
    int32_t* w = backgroundWork().i32;
    // The star runs from (1000, 100) to (800, 180).
    w[0] = 50;  // countdown
    w[1] = 1000, w[2] = 100, w[3] = 800, w[4] = 180;
    w[5] = 2;  // clock, 3 after this frame's step
    drawSc1Stage4Background(&field_, 0, 1.0, true, 90, 270);
    EXPECT_EQ(w[5], 3);
    EXPECT_EQ(w[0], 49);
    const std::vector<CapturedJob> lines = JobsAt(kShapePriority, DrawFamily::Primitive);
    ASSERT_EQ(lines.size(), 8u);
    const double a = 100 + 60 * 3 / 4.0;
    for (int i = 1; i <= 8; ++i) {
        const CapturedJob& j = lines[i - 1];
        EXPECT_EQ(j.blendMode, 18);
        const double alpha = i == 1 ? a : a * 0.3 * std::pow(0.8, i);
        EXPECT_EQ(j.blendParam, static_cast<int>(alpha)) << i;
        const PrimitiveEntryAA& e = Primitive::GetInstance().aaTable[j.id - Primitive::kAAIdBase];
        EXPECT_EQ(e.lineThickness, i);
        // The ends follow t(2 − t) at clock 3 and 4 of 16. x1 = 1000 − 200 × (3/16)(29/16) ≈
        // 957.6.
        const double t0 = 3 / 16.0, t1 = 4 / 16.0;
        EXPECT_DOUBLE_EQ(e.x1, 1000 - 200 * t0 * (2 - t0));
        EXPECT_DOUBLE_EQ(e.y2, 100 + 80 * t1 * (2 - t1));
    }
    int mode = 0, param = 0;
    kit::GetDrawBlendMode(&mode, &param);
    // After the star is drawn, the blend mode reads back as 17 with 255.
    EXPECT_EQ(mode, 17);
    EXPECT_EQ(param, 255);

    // A countdown at 0 draws the next star from the global generator.
    w[0] = 0;
    Frame();
    drawSc1Stage4Background(&field_, 0, 1.0, true, 90, 270);
    // A countdown at 0 resets the clock to 0 and draws a new countdown in [30, 255). The new star
    // has a horizontal span in [100, 300).
    EXPECT_EQ(w[5], 0);
    EXPECT_GE(w[0], 30);
    EXPECT_LT(w[0], 255);
    EXPECT_GE(w[1] - w[3], 100);
    EXPECT_LT(w[1] - w[3], 300);
}

TEST_F(StageBackgroundsTest, PulsingLayersAddInBlend22) {
    // Seventy-two frames at opacity 0.5.
    for (int f = 0; f < 145 / 2; ++f) {
        Frame();
        drawSc1Stage4Background(&field_, 0, 0.5, true, 90, 270);
    }
    // 15 layers: the backdrop, three pulsing, seven and four, each but the
    // backdrop twice.
    EXPECT_EQ(Drawn(kSc1Stage4Sprites).size(), 1u + 2 * 14);
    // Sprite ids 1 and 14 are each drawn twice.
    EXPECT_EQ(Drawn(kSc1Stage4Sprites, 1).size(), 2u);
    EXPECT_EQ(Drawn(kSc1Stage4Sprites, 14).size(), 2u);
}

// ---- scenario 2 ----

TEST_F(StageBackgroundsTest, RenewedMoteStaysHiddenUntilBelowTwoAndAQuarterLives) {
    hudState().backgroundResetFlag = 1;
    // The reset renews every mote with a countdown of at least 2.5 × life + 9, so each one starts
    // hidden.
    drawSc2Stage2Background(&field_, 0, 1.0, false);
    for (int i = 0; i < kMoteCount; ++i) {
        MoteRecord m = moteRecord(i);
        EXPECT_GE(m.countdown, 2.5 * m.life + 10 - 1) << "renewed on the reset";
        m.life = 100;
        // Mote 0 is set one below the 225 threshold for a life of 100, and the others one above.
        // After this frame's step, only mote 0 is drawn, with sprite 8.
        m.countdown = i == 0 ? 224 : 226;  // 2.25 L = 225
        m.look = 0;
    }
    Frame();
    drawSc2Stage2Background(&field_, 0, 1.0, true);
    const std::vector<ExecutedDraw> motes = Drawn(kSc2Stage2Sprites, 8);
    ASSERT_EQ(motes.size(), 1u) << "mote 0 at 223 shows faintly; mote 1 at 225 and the others wait";
    EXPECT_EQ(motes[0].x, moteRecord(0).x);
}

// The door-scene phase and timer to set, with the expected 640 by 180 cover boxes.
struct DoorPhaseCase {
    int32_t phase, timer;
    std::vector<std::tuple<int, int, int>> boxes;  // priority, colour, alpha
};

// Phase 0 covers priorities 5 to 7, the top one at half alpha. Phase 1 leaves two boxes, and its
// priority 6 box fades to 127. Phase 2 leaves priority 5 at 150. Phase 3 has a white half-alpha
// box. Phases 4 and 5 have no cover.
TEST_F(StageBackgroundsTest, DoorSceneCoverBoxesByPhase) {
    const DoorPhaseCase cases[] = {
        {0, 449, {{7, 0, 127}, {6, 0, 255}, {5, 0, 255}}},
        {1, 249, {{6, 0, 255 - 128}, {5, 0, 255}}},
        {2, 499, {{5, 0, 150}}},
        {3, 15, {{7, 0xFFFFFF, 127}}},
        {4, 0, {}},
        {5, 0, {}},
    };
    for (const DoorPhaseCase& c : cases) {
        Frame();
        backgroundWork().i32[kDoorScenePhase] = c.phase;
        backgroundWork().i32[kDoorSceneTimer] = c.timer;
        drawSc2Stage4Background(&field_, 0, 1.0, true);
        std::vector<std::tuple<int, int, int>> boxes;
        for (const CapturedJob& j : CaptureJobs(field_, kBox))
            if (j.scaleX == 640.0 && j.scaleY == 180.0) boxes.emplace_back(j.priority, j.color & 0xFFFFFF, j.blendParam);
        // Both lists are sorted, so the order in which boxes are queued doesn't matter.
        std::sort(boxes.rbegin(), boxes.rend());
        std::vector<std::tuple<int, int, int>> expected = c.boxes;
        std::sort(expected.rbegin(), expected.rend());
        EXPECT_EQ(boxes, expected) << "phase " << c.phase;
    }
}

TEST_F(StageBackgroundsTest, DoorSceneCues) {
    // A reset with the boss-start cue waiting opens the scene at once.
    backgroundCue() = kDoorSceneOpenCue;
    hudState().backgroundResetFlag = 1;
    // Phase 4 with timer 1000 is the opened scene, and the cue is consumed.
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[kDoorScenePhase], 4);
    EXPECT_EQ(backgroundWork().i32[kDoorSceneTimer], 1000);
    EXPECT_EQ(backgroundCue(), 0);

    // A reset discards any other cue; two cues before one frame count once.
    backgroundCue() = 1;
    hudState().backgroundResetFlag = 1;
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[kDoorScenePhase], 0);
    // Two writes before one frame step the phase once, to 1, with timer 1. The open cue jumps
    // straight to phase 4.
    backgroundCue() = 1;
    backgroundCue() = 1;
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[kDoorScenePhase], 1);
    EXPECT_EQ(backgroundWork().i32[kDoorSceneTimer], 1);
    backgroundCue() = kDoorSceneOpenCue;
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[kDoorScenePhase], 4);
    EXPECT_EQ(backgroundWork().i32[kDoorSceneTimer], 1000);

    // Under training a reset opens it too.
    game().training = 1;
    hudState().backgroundResetFlag = 1;
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[kDoorScenePhase], 4);
}

TEST_F(StageBackgroundsTest, DoorStrokesByDrawModeAndTheBlendRestored) {
    // A blend mode of 2 with 99, which each door draw must restore.
    kit::SetDrawBlendMode(2, 99);
    hudState().backgroundResetFlag = 1;
    drawSc2Stage4Background(&field_, 0, 1.0, false);
    // Door 0's counter is 130 and the others are −10. The lines are 152 AA primitives, 152 box
    // sprites with blend 1, or nothing when hidden. At opacity 0.5 each line has alpha 64.
    for (int i = 0; i < kDoorCount; ++i) doorRecord(i).counter = i == 0 ? 130 : -10;
    struct Case {
        int32_t mode;
        size_t lines, sprites;
    } cases[] = {{kDoorLinesAA, 152, 0}, {kDoorLineSprites, 0, 152}, {kDoorHidden, 0, 0}};
    for (const Case& c : cases) {
        Frame();
        backgroundWork().doorDrawMode = c.mode;
        drawSc2Stage4Background(&field_, 0, 0.5, false);
        const std::vector<CapturedJob> lines = JobsAt(7, DrawFamily::Primitive);
        size_t lineSprites = 0;
        for (const CapturedJob& j : JobsAt(7, kBox)) lineSprites += j.blendMode == 1 ? 1 : 0;
        EXPECT_EQ(lines.size(), c.lines) << c.mode;
        EXPECT_EQ(lineSprites, c.sprites) << c.mode;
        for (const CapturedJob& j : lines) EXPECT_EQ(j.blendParam, 64);
        int mode = 0, param = 0;
        kit::GetDrawBlendMode(&mode, &param);
        EXPECT_EQ(mode, 2);
        EXPECT_EQ(param, 99);
    }

    // The cheat steps the mode once for every door drawn.
    backgroundWork().doorDrawMode = 0;
    // The cheat steps the mode once per door, so one frame leaves kDoorCount modulo the number of
    // modes.
    TurnOnCheatToggle("toggle-door-lite");
    Frame();
    drawSc2Stage4Background(&field_, 0, 1.0, false);
    EXPECT_EQ(backgroundWork().doorDrawMode, kDoorCount % kDoorDrawModes);
}

TEST_F(StageBackgroundsTest, OpenedDoorFlaresIntoAGlow) {
    // The open cue on a reset makes the scene open before the counters are set.
    hudState().backgroundResetFlag = 1;
    backgroundCue() = kDoorSceneOpenCue;
    drawSc2Stage4Background(&field_, 0, 1.0, false);
    struct Case {
        int32_t counter;
        std::vector<std::pair<int, int>> glows;  // alpha, colour
        bool door;
    } cases[] = {
        {129, {}, true},
        {132, {{102, 0x1FFFFFF}}, true},
        {160, {{255, 0xFFFFFF}, {127, 0x1FFFFFF}}, false},
        {200, {{255, 0xFFFFFF}, {0, 0x1FFFFFF}}, false},
    };
    for (const Case& c : cases) {
        // Door 0 is set one below the case's counter, and the frame's step lands on it. The other
        // doors are kept far from their glow.
        for (int i = 0; i < kDoorCount; ++i) doorRecord(i).counter = i == 0 ? c.counter - 1 : -100;
        Frame();
        drawSc2Stage4Background(&field_, 0, 1.0, true);
        std::vector<std::pair<int, int>> glows;
        for (const CapturedJob& j : JobsAt(7, kSc2Stage4Sprites)) glows.emplace_back(j.blendParam, j.color);
        EXPECT_EQ(glows, c.glows) << c.counter;
        EXPECT_EQ(!JobsAt(7, DrawFamily::Primitive).empty(), c.door) << c.counter;
    }
}

// Three cues step the phase 1, 2, 3. Setting every door to 139 puts them at 140 this frame.
TEST_F(StageBackgroundsTest, ThreeScriptCuesOpenTheDoorsUnderAWhiteFlash) {
    hudState().backgroundResetFlag = 1;
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    for (int cue = 1; cue <= 3; ++cue) {
        backgroundCue() = 1;
        drawSc2Stage4Background(&field_, 0, 1.0, true);
        EXPECT_EQ(backgroundWork().i32[kDoorScenePhase], cue);
    }
    for (int i = 0; i < kDoorCount; ++i) doorRecord(i).counter = 139;
    Frame();
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    // The door lines are gone. A white flash covers the field at int(255 − 255 × 2/32) =
    // int(239.06) = 239.
    EXPECT_EQ(JobsAt(7, kSc2Stage4Sprites).size(), 2u * kDoorCount) << "each door's glow and its fading flare";
    EXPECT_TRUE(JobsAt(7, DrawFamily::Primitive).empty());
    const std::vector<CapturedJob> flash = JobsAt(7, kBox);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].color & 0xFFFFFF, 0xFFFFFF);
    EXPECT_EQ(flash[0].blendParam, static_cast<int>(255 - 255 * 2 / 32.0));
}

// Ten frames that don't advance leave the doors and dust where they are, but the scene timer gains
// 10.
TEST_F(StageBackgroundsTest, DoorSceneStandsStillButItsTimerRuns) {
    hudState().backgroundResetFlag = 1;
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    const double doorX = doorRecord(0).x;
    const int32_t dustX = doorDustRecord(0).x;
    const int32_t dustAge = doorDustRecord(0).age;
    const int32_t timer = backgroundWork().i32[kDoorSceneTimer];
    std::vector<double> grid;
    for (const CapturedJob& j : JobsAt(6, kSc2Stage4Sprites)) grid.push_back(j.x);
    for (int f = 0; f < 10; ++f) {
        Frame();
        drawSc2Stage4Background(&field_, 0, 1.0, false);
    }
    EXPECT_EQ(doorRecord(0).x, doorX);
    EXPECT_EQ(doorDustRecord(0).x, dustX);
    EXPECT_EQ(doorDustRecord(0).age, dustAge);
    EXPECT_EQ(backgroundWork().i32[kDoorSceneTimer], timer + 10);
    std::vector<double> gridAfter;
    for (const CapturedJob& j : JobsAt(6, kSc2Stage4Sprites))
        if (j.id == 5) gridAfter.push_back(j.x);
    // Twenty-eight grid sprites with id 5 are still drawn at priority 6.
    EXPECT_EQ(gridAfter.size(), 28u);
    Frame();
    drawSc2Stage4Background(&field_, 0, 1.0, true);
    // The next advancing frame moves door 0 by its speed once.
    EXPECT_EQ(doorRecord(0).x, doorX + doorRecord(0).speed);
}

// ---- side scenario stage 2 ----

TEST_F(StageBackgroundsTest, SideCueEqualToThePhaseKeepsTheTimer) {
    // A reset starts the phase at 1.
    hudState().backgroundResetFlag = 1;
    drawSideStage2Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[1], 1);
    // Cue 3 sets the phase to 3 with the timer at 1.
    backgroundCue() = 3;
    drawSideStage2Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[1], 3);
    EXPECT_EQ(backgroundWork().i32[2], 1);
    for (int f = 0; f < 4; ++f) drawSideStage2Background(&field_, 0, 1.0, true);
    // Four frames bring the timer to 5. Repeating cue 3 keeps counting, to 6, rather than
    // restarting the timer, and the cue is consumed.
    backgroundCue() = 3;
    drawSideStage2Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[2], 6);
    EXPECT_EQ(backgroundCue(), 0);
}

TEST_F(StageBackgroundsTest, SideBlendPhaseStepsTheDustTwiceAFrame) {
    hudState().backgroundResetFlag = 1;
    drawSideStage2Background(&field_, 0, 1.0, true);
    DustRecord d = sideDustRecord(0);
    d.age = 150;
    d.life = 400;
    drawSideStage2Background(&field_, 0, 1.0, true);
    EXPECT_EQ(d.age, 151);
    // Cue 4 steps the dust twice each frame: age 151 goes to 153.
    backgroundCue() = 4;
    drawSideStage2Background(&field_, 0, 1.0, true);
    EXPECT_EQ(d.age, 153);
    // After the blend the phase goes back to 1.
    for (int f = 0; f < 80; ++f) drawSideStage2Background(&field_, 0, 1.0, true);
    EXPECT_EQ(backgroundWork().i32[1], 1) << "back to set A after the blend";
}

TEST_F(StageBackgroundsTest, SideFlashBoxRisesAndFadesWhileStill) {
    hudState().backgroundResetFlag = 1;
    drawSideStage2Background(&field_, 0, 1.0, false);
    // Cue 2 while the scene stands still: a white box rises 63, then 191 on frame 3, and reaches
    // 255 on frame 4. It holds until frame 20, is at 127 on frame 60 and 0 on frame 100.
    backgroundCue() = 2;
    std::vector<int> alphas;
    for (int f = 1; f <= 100; ++f) {
        Frame();
        drawSideStage2Background(&field_, 0, 1.0, false);
        const std::vector<CapturedJob> box = JobsAt(7, kBox);
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].color & 0xFFFFFF, 0xFFFFFF);
        alphas.push_back(box[0].blendParam);
    }
    EXPECT_EQ(alphas[0], 63);
    EXPECT_EQ(alphas[2], 191);
    EXPECT_EQ(alphas[3], 255);
    EXPECT_EQ(alphas[19], 255);
    EXPECT_EQ(alphas[59], 127);
    EXPECT_EQ(alphas[99], 0);
}

// ---- training ----

TEST_F(StageBackgroundsTest, PracticeFloorIsEighteenByFourTilesOfTheTurnsHues) {
    int32_t* w = backgroundWork().i32;
    // The frame's step takes the style word from 4 to 5. The lift is −20.
    w[0] = 3;  // T
    stageBackgroundState().practiceStyle = 4;  // b, 5 after this advancing frame
    game().framesSinceTurn = 7;
    drawPracticeBackground(&field_, -20, 1.0, true);
    const std::vector<CapturedJob> tiles = JobsAt(6, DrawFamily::Primitive);
    // Seventy-two tiles: 18 columns by 4 rows.
    ASSERT_EQ(tiles.size(), 72u);
    // Column n = -9, row r = 2 is the second tile.
    const PrimitiveEntryAA& e = Primitive::GetInstance().aaTable[tiles[1].id - Primitive::kAAIdBase];
    // For tile 1 (column −9, row 2), c2 = 0.16 and c3 = 0.36, so x1 = 640 − 900 × 1.16 = −404 and
    // y1 = 80 + 15 × 1.32 = 99.8.
    const double c2 = 0.4 * 0.4, c3 = 0.6 * 0.6;
    EXPECT_DOUBLE_EQ(e.x1, 640 - 900 * (1 + c2));
    EXPECT_DOUBLE_EQ(e.y1, -20 + 100 + 15 * (1 + 2 * c2));
    EXPECT_DOUBLE_EQ(e.x3, 640 - 800 * (1 + c3));
    EXPECT_DOUBLE_EQ(e.y4, -20 + 100 + 30 * (1 + 2 * c3));
    // Hue 15 × ((−9 + 81 + 51 + 100) mod 24) = 15 × 7 = 105, at saturation 40 + 44 = 84.
    const int hue = 15 * ((-9 + 81 + 17 * 3 + 100) % 24);
    EXPECT_EQ(e.color, HSVToRGB(hue, static_cast<int>(40 + 88 * 0.5), 255));
    const PrimitiveEntryAA& dim = Primitive::GetInstance().aaTable[tiles[0].id - Primitive::kAAIdBase];
    // The dim tile has hue 15 × (142 mod 24) = 15 × 22 = 330 and value int(25.5) = 25.
    EXPECT_EQ(dim.color, HSVToRGB(15 * ((-9 + 17 * 3 + 100) % 24), 84, static_cast<int>(255 * 0.1)));
    for (const CapturedJob& t : tiles) EXPECT_EQ(t.blendMode, 17);
}

TEST_F(StageBackgroundsTest, PracticeCoverAndSparksByTheAdvanceCount) {
    struct Case {
        int32_t advance;  // after the frame
        int colour, alpha;
    } cases[] = {{5, 0, 255}, {25, 0, 255 - 15}, {40, 0, 225}, {99, 0, 225},
                 {100, 0xFFFFFF, 255}, {170, 0xFFFFFF, 127}, {220, 0xFFFFFF, 0}};
    for (const Case& c : cases) {
        Frame();
        backgroundWork().counters[static_cast<int>(StageBackground::kPractice)].advance = c.advance - 1;
        drawPracticeBackground(&field_, 0, 1.0, true);
        const std::vector<CapturedJob> cover = JobsAt(7, kBox);
        ASSERT_EQ(cover.size(), 1u) << c.advance;
        EXPECT_EQ(cover[0].color & 0xFFFFFF, c.colour) << c.advance;
        EXPECT_EQ(cover[0].blendParam, c.alpha) << c.advance;
        EXPECT_EQ(cover[0].scaleX, 640);
        EXPECT_EQ(cover[0].scaleY, 360);
        EXPECT_EQ(JobsAt(7, kPracticeSprites).size(), c.advance >= 100 ? 16u : 0u) << c.advance;
    }
}

TEST_F(StageBackgroundsTest, PracticeTurnsCountOnlyWhileAdvancingAndSurviveAReset) {
    int32_t* w = backgroundWork().i32;
    game().framesSinceTurn = 1;
    // A frame that doesn't advance sets style 1 but counts no turn.
    drawPracticeBackground(&field_, 0, 1.0, false);
    EXPECT_EQ(stageBackgroundState().practiceStyle, 1) << "b";
    EXPECT_EQ(w[0], 0) << "no turn counted";
    // An advancing frame counts turn 1. On that odd turn, word 3 restarts at 0 and word 2 is 2.
    drawPracticeBackground(&field_, 0, 1.0, true);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[3], 0) << "odd turn: d restarts";
    EXPECT_EQ(w[2], 2);
    const int32_t spark = w[5];
    game().framesSinceTurn = 2;
    // A reset with the turn frames at 2 keeps the turn count and the spark word. The style becomes
    // 2, and the restarted advance count reaches 1 on this same frame.
    hudState().backgroundResetFlag = 1;
    drawPracticeBackground(&field_, 0, 1.0, true);
    EXPECT_EQ(w[0], 1) << "T kept";
    EXPECT_EQ(stageBackgroundState().practiceStyle, 2);
    EXPECT_EQ(w[5], spark);
    EXPECT_EQ(Counters(StageBackground::kPractice).advance, 1);
}

}  // namespace
