#pragma once
// A live world with every pool full, for the turn and frame benchmarks: 64
// enemies, 720 projectiles, 160 items and 1,024 particles spread over the
// field around the player, moved by patterns that keep them on the field
// (bullets step one cell a turn and wrap), so every turn costs alike.
#include "game/world/entities/world.h"

// Resets the game object, registers the patterns and fills the live world.
// The player stands at (0, 0) and cannot die.
void FillAllPools();

// The animation pattern every benchmark entity draws with: one sprite of the
// generated sheets (family "bullets" or "enemies", id 0) at its cell.
inline constexpr const char* kBenchAnimation = "ap_bench_sprite";
