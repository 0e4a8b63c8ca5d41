/*
 * Puts a new game's HUD values back: the four display levels and their easing endpoints, the
 * counters, the shown boss numbers, then the boss name and markers through setBossDisplay.
 */
#include "game/hud/hud_state.h"

void HudState::resetForGame() {
    const double levels[4] = {1.0, 1.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        displayLevel[i] = levels[i];
        displayLevelFrom[i] = 0.0;
        displayLevelTo[i] = 0.0;
    }
    displayLevelFrame = 0;
    displayLevelFrames = 0;
    heldItemShown = 0;
    heldItemShownFrames = 0;
    pauseFlashCounter = 0;
    expansionSpiralCounter = 0;
    expansionFadeCounter = 0;
    bossBarShown = 0;
    bossBarSlide = 0;
    chainShown = 0;
    chainSlide = 0;
    chainShownValue = 0;
    bossHpShown = 0;
    bossPrevHpShown = 0;
    bossMaxHpShown = 0;
    // Value-initialised codes are all 0 (free), so together with a null name the boss display ends
    // up with no markers and the name "Unknown".
    const StringCode noMarkers[kBossMarkerCount] = {};
    setBossDisplay(nullptr, noMarkers);
}
