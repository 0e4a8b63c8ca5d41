/*
 * Moves the field origin's x either at once or as an eased glide. moveFieldOriginX records the
 * glide's endpoints and length in HudState, and stepFieldOriginMove must be called each frame to
 * advance it; neither writes the origin while simulating.
 */
#include "game/hud/field_origin_move.h"

#include <algorithm>
#include <cmath>

#include "game/world/entities/game_control.h"

void HudState::moveFieldOriginX(double x, double tolerance, int frames) {
    GameControl& g = GameControl::GetInstance();
    if (g.simulating) return;
    if (std::fabs(g.fieldOriginX - x) < tolerance) return;
    if (frames <= 0) {
        g.fieldOriginX = x;
        originMoveActive = 0;
        originMoveFromX = kDefaultFieldOriginX;
        originMoveToX = kDefaultFieldOriginX;
        return;
    }
    // A glide already heading for this target is not restarted, so calling this every frame keeps
    // its progress.
    if (originMoveActive && std::fabs(originMoveToX - x) < tolerance) return;
    originMoveActive = 1;
    originMoveFromX = g.fieldOriginX;
    originMoveToX = x;
    originMoveFrames = frames;
    originMoveFrame = 0;
}

void HudState::stepFieldOriginMove() {
    if (!originMoveActive) return;
    GameControl& g = GameControl::GetInstance();
    ++originMoveFrame;
    const double t = originMoveFrames == 0 ? 0.5 : std::clamp(double(originMoveFrame) / originMoveFrames, 0.0, 1.0);
    // Smoothstep easing, 3t²−2t³: t = 0.5 lands half way. While simulating, the frame count still
    // advances but the origin stays put.
    if (!g.simulating) g.fieldOriginX = originMoveFromX + (3.0 - 2.0 * t) * t * t * (originMoveToX - originMoveFromX);
    if (originMoveFrame >= originMoveFrames) originMoveActive = 0;
}
