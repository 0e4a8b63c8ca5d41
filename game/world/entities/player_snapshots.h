#pragma once
// The stage-start and boss-start snapshots of the player: whole copies of its
// record that restarts put back. A snapshot is present while its live flag is
// set; the boss-start one is dropped whenever a stage-start one is taken or
// restored.
//
// Defines GameControl::saveStageStartPlayer, GameControl::saveBossStartPlayer,
// GameControl::restoreStageStartPlayer, GameControl::restoreBossStartPlayer,
// GameControl::hasStageStartPlayer, GameControl::hasBossStartPlayer (declared with GameControl).
#include "game/world/entities/game_control.h"
