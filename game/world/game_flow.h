#pragma once
// Game initialisation and stage starts.
// Stand-in: the three steps do nothing yet; still lacks resetting the game object and the player, and the first section start.

void gameinit_game();
void gameinit_player(bool keep);
void gameinit_finalize_and_start();
