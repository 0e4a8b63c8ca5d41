#pragma once
// One turn of the world: moves in a fixed order, hits and grazes between
// bullets and the player, the player's damage, pickups, and the graze
// preview of the next turn on the simulation world
// (GameControl::resolveTurn, GameControl::beatMissPenalty).
#include "game/world/entities/entity.h"

// A pickup handler's result when it refused the item (a held item that has
// no free item slot to be dropped into): the item stays where it lies
// instead of being removed. Every other result removes it.
inline constexpr int32_t kPickupLeftWhereItLies = 1;

// The live turn's hit and graze test of one projectile against the player.
void testProjectileAgainstPlayer(Entity* projectile);
// The preview's test; true on a predicted hit.
bool predictProjectileAgainstPlayer(Entity* projectile);
// True when both entities crossed one grid edge this turn in opposite
// directions (they swapped cells or passed through each other).
bool crossedSameEdge(const Entity* a, const Entity* b);
// Every live projectile of the active world that has not hit yet becomes
// consumed; they vanish at the next turn start.
void cancelAllProjectiles();
