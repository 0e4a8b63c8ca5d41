#pragma once
// The game-over screen, run every frame while the player is knocked out.
// Stand-in: shows the knocked-out player and goes back to the title on "ok" once it lies still, releasing the reacting doll on that frame; still lacks the screen's pages, its restart and help choices, its scenes and keeping the doll across its clearing of the pools.
#include <cstdint>

class DrawField;

void gameOverScreen(DrawField* field, int32_t characterType);
