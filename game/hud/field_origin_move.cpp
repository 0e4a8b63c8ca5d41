#include "game/hud/field_origin_move.h"

#include <algorithm>
#include <cmath>

void GameControl::moveFieldOriginX(double x, double tolerance, int frames) {
    if (simulating) return;
    if (std::fabs(fieldOriginX - x) < tolerance) return;
    if (frames <= 0) {
        fieldOriginX = x;
        originMoveActive = 0;
        originMoveFromX = kDefaultFieldOriginX;
        originMoveToX = kDefaultFieldOriginX;
        return;
    }
    if (originMoveActive && std::fabs(originMoveToX - x) < tolerance) return;
    originMoveActive = 1;
    originMoveFromX = fieldOriginX;
    originMoveToX = x;
    originMoveFrames = frames;
    originMoveFrame = 0;
}

void GameControl::stepFieldOriginMove() {
    if (!originMoveActive) return;
    ++originMoveFrame;
    const double t = originMoveFrames == 0 ? 0.5 : std::clamp(double(originMoveFrame) / originMoveFrames, 0.0, 1.0);
    if (!simulating) fieldOriginX = originMoveFromX + (3.0 - 2.0 * t) * t * t * (originMoveToX - originMoveFromX);
    if (originMoveFrame >= originMoveFrames) originMoveActive = 0;
}
