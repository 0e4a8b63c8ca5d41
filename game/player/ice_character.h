#pragma once
// The ice character's charge and the freezing of bullets.

#include <cstdint>

struct Entity;

// Adds `amount` charge points (x 1000) to the ice character; silent skips
// the threshold sounds.
void addIceCharge(Entity* player, bool silent, double amount);
// The ice character's charge on its display scale; 0 for a null player.
double iceChargeValue(const Entity* player);
// Spreads the frozen bullets' freeze to the bullets around them, on the
// active world.
void propagateFreeze();
// Adds ice points (never below 0) to the ice character, with its level rises.
void addIcePoints(Entity* player, int points);
// Sets the ice points so that the ice character stands at `level`.
void setIceLevel(Entity* player, double level);
// The fractional ice level (1.0 to 21.0) of an ice-point count.
double iceLevelOfPoints(int points);

// Keeps a frozen bullet inert every turn (registered under the four frozen
// keys): guarded, no collision and 0x80000000 set.
int32_t frozenProjectileTurn(Entity* entity);
// The ice character's freeze bomb.
int32_t mp_freeze_detonator(Entity* entity);
// The ice character's pre-turn hook.
int32_t mp_player_dorena_pre(Entity* player);
