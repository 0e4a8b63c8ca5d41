#include "game/world/entities/game_control.h"

// Stand-in: draws nothing yet; still lacks the ice character's panel with its charge gauge.
void GameControl::drawStatusUIIce(DrawField*, int, double) {}
