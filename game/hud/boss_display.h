#pragma once
// The boss display of the game object: the boss's name and its row of
// markers (one per phase still to go), shown, added and spent as the fight
// runs. None of it changes while simulating.
//
// Defines GameControl::setBossDisplay, GameControl::addBossMarker and
// GameControl::spendBossMarker (declared with GameControl).
#include "game/world/entities/game_control.h"
