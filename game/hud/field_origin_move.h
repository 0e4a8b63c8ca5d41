#pragma once
// The field origin's glide along x: where cell (0, 0) sits on the screen,
// moved at once or eased over frames.
//
// Defines GameControl::moveFieldOriginX and GameControl::stepFieldOriginMove
// (declared with GameControl).
#include "game/world/entities/game_control.h"
