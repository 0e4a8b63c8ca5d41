#pragma once
// The game object's draw pass: the field, then every live entity of the live
// world through its look.
//
// Defines GameControl::draw (declared with GameControl).
#include "game/world/entities/game_control.h"
