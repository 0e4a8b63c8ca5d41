#pragma once
// The in-game scene, run by the main loop once a frame: the debug keys, the
// pause menu and its results, the pending section start, the beat step, the
// field-origin move and the field's drawing.
//
// Defines GameControl::game (declared with GameControl).
#include "game/world/entities/game_control.h"
