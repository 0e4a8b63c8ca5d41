#include "game/menus/game_over_screen.h"

#include <gtest/gtest.h>

#include "engine/core/string_code.h"
#include "engine/media/game_input.h"
#include "engine/media/input_control.h"
#include "game/world/entities/entity.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/looks_fixture.h"

namespace {

class GameOverScreenTest : public LooksFixture {};

// The player who dies is never stuck: once lying still, "ok" goes back to
// the title, and not a frame sooner.
TEST_F(GameOverScreenTest, OkGoesBackToTheTitleOnceThePlayerLiesStill) {
    GameInput* ok = InputControl::GetInstance().GetGameInput("ok");
    ASSERT_NE(ok, nullptr);
    ok->downFrames = 1;
    for (int f = 1; f <= 99; ++f) {
        ClearJobs(field_);
        gameOverScreen(&field_, 0);
        ASSERT_EQ(game().backToTitle, 0) << "frame " << f;
    }
    EXPECT_EQ(CaptureJobs(field_, StrCode("velna")).size(), 2u);
    ok->downFrames = 5;  // held since before: not a new press
    gameOverScreen(&field_, 0);
    EXPECT_EQ(game().backToTitle, 0);
    ok->downFrames = 1;
    gameOverScreen(&field_, 0);
    EXPECT_EQ(game().backToTitle, 1);
    EXPECT_EQ(live().player.animWork[19], 101);
}

}  // namespace
