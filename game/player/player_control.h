#pragma once
// The player's per-turn control, shared by every character.
#include <cstdint>

struct Entity;

// Moves the player one cell by its input bits of the turn, staying inside
// the play area; returns its pose.
int32_t mp_player(Entity* player);
