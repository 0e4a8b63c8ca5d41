/*
 * Tests HudState, the per-game HUD record reached through hudState(). They cover which fields
 * resetForGame clears and which it keeps, the boss name and marker slots, and the glide of the
 * field origin. Setting game().simulating checks that setBossDisplay, addBossMarker,
 * spendBossMarker and moveFieldOriginX then change nothing.
 */
#include "game/hud/hud_state.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "game/world/entities/game_control.h"
#include "tests/support/world_fixture.h"

namespace {

class HudStateTest : public WorldFixture {
protected:
    // Fills every boss marker slot with codes 100, 101 and so on, so all are shown and any later
    // overwrite is visible.
    void ShowAll() {
        StringCode codes[kBossMarkerCount];
        for (int i = 0; i < kBossMarkerCount; ++i) codes[i] = 100 + i;
        hudState().setBossDisplay("Boss", codes);
    }
};

// A new game starts the HUD over but keeps what lasts for the process (the
// flower ring, the HP bars' mode) and what the run flow sets itself (the
// origin glide, the background flag).
TEST_F(HudStateTest, ResetForGame) {
    // Every field is first moved off its reset value, so each check below tells a cleared field
    // from a kept one.
    HudState& hud = hudState();
    hud.displayLevel[2] = 0.5;
    hud.displayLevelFrom[1] = 0.25;
    hud.displayLevelTo[3] = 0.75;
    hud.displayLevelFrame = 7;
    hud.displayLevelFrames = 60;
    hud.pauseFlashCounter = 10;
    hud.expansionSpiralCounter = 121;
    hud.expansionFadeCounter = 33;
    hud.bossBarShown = 1;
    hud.bossBarSlide = 15;
    hud.chainShown = 1;
    hud.chainSlide = 15;
    hud.chainShownValue = 12;
    hud.bossHpShown = hud.bossPrevHpShown = hud.bossMaxHpShown = 5000;
    hud.heldItemShown = 3;
    hud.heldItemShownFrames = 9;
    ShowAll();
    hud.originMoveActive = 1;
    hud.backgroundResetFlag = 1;
    hud.hpBarShapeMode = 1;
    hud.flowerRing.levelShown = 4;

    hud.resetForGame();

    // Display levels come back as 1, 1, 0, 0, with no transition pending.
    const double levels[4] = {1.0, 1.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hud.displayLevel[i], levels[i]) << i;
        EXPECT_EQ(hud.displayLevelFrom[i], 0.0) << i;
        EXPECT_EQ(hud.displayLevelTo[i], 0.0) << i;
    }
    EXPECT_EQ(hud.displayLevelFrame, 0);
    EXPECT_EQ(hud.displayLevelFrames, 0);
    for (int32_t counter : {hud.pauseFlashCounter, hud.expansionSpiralCounter, hud.expansionFadeCounter,
                            hud.bossBarShown, hud.bossBarSlide, hud.chainShown, hud.chainSlide,
                            hud.chainShownValue, hud.bossHpShown, hud.bossPrevHpShown, hud.bossMaxHpShown,
                            hud.heldItemShown, hud.heldItemShownFrames})
        EXPECT_EQ(counter, 0);
    EXPECT_STREQ(hud.bossName, "Unknown");
    for (const BossMarker& m : hud.bossMarkers) {
        EXPECT_EQ(m.code, 0u);
        EXPECT_EQ(m.state, kMarkerFree);
    }
    // Kept across the reset: the origin glide, the background flag, the HP bar mode and the flower
    // ring.
    EXPECT_EQ(hud.originMoveActive, 1);
    EXPECT_EQ(hud.backgroundResetFlag, 1);
    EXPECT_EQ(hud.hpBarShapeMode, 1);
    EXPECT_EQ(hud.flowerRing.levelShown, 4);
}

// A fresh owner's HUD is what a reset for a new game leaves.
TEST_F(HudStateTest, AFreshHudIsAResetOne) {
    // A default-constructed HudState compared with one reset explicitly.
    const HudState fresh;
    HudState reset;
    reset.resetForGame();
    EXPECT_STREQ(fresh.bossName, reset.bossName);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fresh.displayLevel[i], reset.displayLevel[i]) << i;
    EXPECT_EQ(fresh.displayLevelFrames, reset.displayLevelFrames);
}

TEST_F(HudStateTest, SetBossDisplay) {
    StringCode codes[kBossMarkerCount] = {};
    codes[0] = 11;
    codes[3] = 12;
    // A nonzero code marks its slot shown (state 1), and a zero code leaves it free (state 0).
    // Slot 3's animOffset starts at -21, while slot 0's starts at 0.
    hudState().setBossDisplay("Marionette", codes);
    EXPECT_STREQ(hudState().bossName, "Marionette");
    EXPECT_EQ(hudState().bossMarkers[0].state, 1);
    EXPECT_EQ(hudState().bossMarkers[0].animOffset, 0);
    EXPECT_EQ(hudState().bossMarkers[3].code, 12u);
    EXPECT_EQ(hudState().bossMarkers[3].state, 1);
    EXPECT_EQ(hudState().bossMarkers[3].animOffset, -21);
    EXPECT_EQ(hudState().bossMarkers[1].state, 0);
    EXPECT_EQ(hudState().bossMarkers[1].animOffset, 0);

    // A name longer than the buffer is cut and terminated.
    const std::string longName(200, 'x');
    hudState().setBossDisplay(longName.c_str(), codes);
    // A 200-character name is cut to 63 characters plus the terminator.
    EXPECT_EQ(std::strlen(hudState().bossName), 63u);

    game().simulating = 1;
    // While simulating the call is ignored, even with null codes: the name and slot 0's code keep
    // their values.
    hudState().setBossDisplay("Other", nullptr);
    EXPECT_EQ(std::strlen(hudState().bossName), 63u);
    EXPECT_EQ(hudState().bossMarkers[0].code, 11u);
}

TEST_F(HudStateTest, BossMarkers) {
    // The first free slot takes the code.
    hudState().addBossMarker(5);
    EXPECT_EQ(hudState().bossMarkers[0].code, 5u);
    EXPECT_EQ(hudState().bossMarkers[0].state, 1);

    ShowAll();
    hudState().addBossMarker(999);  // all shown: nothing
    for (int i = 0; i < kBossMarkerCount; ++i) EXPECT_EQ(hudState().bossMarkers[i].code, StringCode(100 + i));

    // Spending works from the last slot down, 31 and then 30, marking each with state 2 and
    // resetting its offset.
    hudState().spendBossMarker();
    EXPECT_EQ(hudState().bossMarkers[31].state, 2);
    EXPECT_EQ(hudState().bossMarkers[31].animOffset, 0);
    hudState().spendBossMarker();
    EXPECT_EQ(hudState().bossMarkers[30].state, 2);

    // With 30 and 31 spent, the lowest spent slot, 30, is reused and shown again.
    hudState().addBossMarker(999);  // the first spent entry is reused
    EXPECT_EQ(hudState().bossMarkers[30].code, 999u);
    EXPECT_EQ(hudState().bossMarkers[30].state, 1);
    EXPECT_EQ(hudState().bossMarkers[30].animOffset, 0);

    // While simulating both calls are ignored: slot 31 keeps code 131 and slot 30 stays shown.
    game().simulating = 1;
    hudState().addBossMarker(1000);
    hudState().spendBossMarker();
    EXPECT_EQ(hudState().bossMarkers[31].code, 131u);
    EXPECT_EQ(hudState().bossMarkers[30].state, 1);
}

TEST_F(HudStateTest, MoveFieldOriginX) {
    GameControl& g = game();
    // The origin starts at 225. A target 1 px away is within the tolerance of 2, so no glide
    // starts.
    hudState().moveFieldOriginX(226.0, 2.0, 30);  // within the tolerance: nothing
    EXPECT_EQ(hudState().originMoveActive, 0);

    hudState().moveFieldOriginX(300.0, 1.0, 30);
    EXPECT_EQ(hudState().originMoveActive, 1);
    EXPECT_EQ(hudState().originMoveFromX, 225.0);
    EXPECT_EQ(hudState().originMoveToX, 300.0);
    EXPECT_EQ(hudState().originMoveFrames, 30);
    EXPECT_EQ(hudState().originMoveFrame, 0);

    hudState().originMoveFrame = 10;
    // A new target within tolerance of the running one leaves the glide's frame and length alone.
    // A farther target, as in the next call, restarts the glide at frame 0.
    hudState().moveFieldOriginX(300.5, 1.0, 60);  // a move to nearly that target runs already
    EXPECT_EQ(hudState().originMoveFrame, 10);
    EXPECT_EQ(hudState().originMoveFrames, 30);

    hudState().moveFieldOriginX(150.0, 1.0, 20);
    EXPECT_EQ(hudState().originMoveToX, 150.0);
    EXPECT_EQ(hudState().originMoveFrame, 0);

    // Zero frames sets fieldOriginX at once and ends any glide.
    hudState().moveFieldOriginX(400.0, 1.0, 0);
    EXPECT_EQ(g.fieldOriginX, 400.0);
    EXPECT_EQ(hudState().originMoveActive, 0);
    EXPECT_EQ(hudState().originMoveFromX, 225.0);
    EXPECT_EQ(hudState().originMoveToX, 225.0);

    g.simulating = 1;
    // While simulating the origin is not moved.
    hudState().moveFieldOriginX(100.0, 1.0, 0);
    EXPECT_EQ(g.fieldOriginX, 400.0);
}

}  // namespace
