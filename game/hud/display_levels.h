#pragma once
// The four display levels the draw pass reads (the overlay: beat circle and
// beat display; the background; the black fade; the HUD, which builds the
// field and the status panel up) and their linear transitions.
//
// Defines HudState::setDisplayLevels and HudState::stepDisplayLevels (declared
// with HudState).
#include "game/hud/hud_state.h"
