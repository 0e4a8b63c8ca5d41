/*
 * Game initialisation and stage-start steps; each returns at once with no effect.
 */
#include "game/world/game_flow.h"

void gameinit_game() {}
void gameinit_player(bool) {}
void gameinit_finalize_and_start() {}
