/*
 * Forwards to the engine's ApproachByRate, so every menu eases values through one call.
 */
#include "game/menus/lerp_towards.h"

#include "engine/base/easing.h"

double lerpTowards(double current, double target, double rate, double epsilon) {
    return ApproachByRate(current, target, rate, epsilon);
}
