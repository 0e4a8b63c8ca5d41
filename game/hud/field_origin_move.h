#pragma once
// The field origin's glide along x: where cell (0, 0) sits on the screen,
// moved at once or eased over frames.
//
// Defines HudState::moveFieldOriginX and HudState::stepFieldOriginMove
// (declared with HudState).
#include "game/hud/hud_state.h"
