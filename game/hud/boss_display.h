#pragma once
// The boss display of the HUD: the boss's name and its row of markers (one
// per phase still to go), shown, added and spent as the fight runs. None of
// it changes while simulating.
//
// Defines HudState::setBossDisplay, HudState::addBossMarker and
// HudState::spendBossMarker (declared with HudState).
#include "game/hud/hud_state.h"
