/*
 * Moves the four display levels either at once (frames <= 0) or by a linear transition from their
 * current values. setDisplayLevels starts that transition and stepDisplayLevels advances it one
 * frame per call. Only the setter is skipped while simulating.
 */
#include "game/hud/display_levels.h"

#include <algorithm>

#include "game/world/entities/game_control.h"

void HudState::setDisplayLevels(double level0, double level1, double level2, double level3, int frames) {
    if (GameControl::GetInstance().simulating) return;
    const double to[4] = {level0, level1, level2, level3};
    for (int i = 0; i < 4; ++i) {
        if (frames <= 0) {
            displayLevel[i] = to[i];
        } else {
            // A transition starts from whatever value the level has now, including a value reached
            // partway through an earlier transition.
            displayLevelFrom[i] = displayLevel[i];
            displayLevelTo[i] = to[i];
        }
    }
    // Levels set at once also end a transition under way, which would
    // otherwise overwrite them on its next step.
    displayLevelFrame = 0;
    displayLevelFrames = frames > 0 ? frames : 0;
}

void HudState::stepDisplayLevels() {
    if (displayLevelFrame >= displayLevelFrames) return;
    ++displayLevelFrame;
    // With 4 frames going from 0 to 1, the steps give 0.25, 0.5, 0.75 and 1, and the early return
    // then holds the level at 1.
    const double t =
        displayLevelFrames == 0 ? 0.5 : std::clamp(double(displayLevelFrame) / displayLevelFrames, 0.0, 1.0);
    for (int i = 0; i < 4; ++i) displayLevel[i] = displayLevelFrom[i] + (displayLevelTo[i] - displayLevelFrom[i]) * t;
}
