#pragma once
// The four display levels the draw pass reads (field opacity, a second level,
// the screen fade, the background level) and their linear transitions.
//
// Defines GameControl::setDisplayLevels, GameControl::stepDisplayLevels (declared with GameControl).
#include "game/world/entities/game_control.h"
