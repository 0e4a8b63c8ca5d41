// The draw pass's call of the stage background: the reset byte while the
// background is invisible, the lift by the background level and the hold.
#include <gtest/gtest.h>

#include "engine/media/app_class.h"
#include "engine/media/draw_job_execution.h"
#include "engine/shell/engine.h"
#include "game/hud/field_drawing.h"
#include "game/hud/hud_state.h"
#include "game/stages/background_layers.h"
#include "game/stages/stage_backgrounds.h"
#include "tests/support/looks_fixture.h"

namespace {

// Fixture for a 1280x720 screen on scenario 1, stage 2, with display levels 1 and 3 at full and
// draw recording switched on; TearDown switches the recording off again.
class StageBackgroundCallTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        AppClass::GetInstance().SetScreenSize(1280, 720);
        game().scenario = 1;
        game().stage = 2;
        hudState().displayLevel[1] = 1.0;
        hudState().displayLevel[3] = 1.0;
        Engine::Current().recordDraws = true;
    }
    void TearDown() override { Engine::Current().recordDraws = false; }

    // Each frame starts from an empty job list and an empty record, so the checks see only the
    // draws of this one pass.
    void DrawFrame() {
        ClearJobs(field_);
        RecordedDraws().clear();
        drawFieldPass(game(), &field_);
    }
    const BackgroundCounters& Counters() {
        return backgroundWork().counters[static_cast<int>(StageBackground::kSc1Stage2)];
    }
    // The y of the backdrop layer as the shoot drew it.
    double BackdropY() {
        for (const ExecutedDraw& d : RecordedDraws())
            if (d.family == stage_bg::kSc1Stage2Sprites && d.id == 0) return d.y;
        // No case expects 12345, so a frame without the backdrop layer fails the comparison
        // instead of matching a real y.
        return 12345.0;
    }
};

TEST_F(StageBackgroundCallTest, InvisibleBackgroundStartsOverAndTheHoldStopsItsLayers) {
    // Three plain frames advance three times. A paused frame counts its frame but holds the
    // layers. Display level 1 near zero restarts both counters at 1 and leaves the reset byte
    // cleared. A visible level then counts on from there.
    for (int f = 0; f < 3; ++f) DrawFrame();
    EXPECT_EQ(Counters().advance, 3);
    game().paused = 1;
    DrawFrame();
    EXPECT_EQ(Counters().advance, 3);
    EXPECT_EQ(Counters().frame, 4);
    game().paused = 0;
    hudState().displayLevel[1] = 0.00001;
    DrawFrame();
    EXPECT_EQ(Counters().advance, 1);
    EXPECT_EQ(Counters().frame, 1);
    EXPECT_EQ(hudState().backgroundResetFlag, 0);
    hudState().displayLevel[1] = 0.5;
    DrawFrame();
    EXPECT_EQ(Counters().frame, 2);
}

TEST_F(StageBackgroundCallTest, BackgroundLevelLiftsTheLayers) {
    // Below level 0.5 the backdrop is lifted, up to y -100 at level 0; from 0.5 on it rests at 0.
    // The 0.1 case truncates its expression to a whole y.
    const struct {
        double level;
        double y;
    } cases[] = {{0.0, -100}, {0.1, static_cast<int>(100 * 0.2 * 1.8 - 100)}, {0.25, -25}, {0.5, 0}, {1.0, 0}};
    for (const auto& c : cases) {
        hudState().displayLevel[3] = c.level;
        DrawFrame();
        EXPECT_EQ(BackdropY(), c.y) << c.level;
    }
}

}  // namespace
