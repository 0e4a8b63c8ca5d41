#include "game/world/entities/game_control.h"

// Stand-in: draws nothing yet; still lacks the flower character's panel with its flower ring and queue.
void GameControl::drawStatusUIFlower(DrawField*, int, double) {}
