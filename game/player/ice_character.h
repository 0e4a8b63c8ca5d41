#pragma once
// The ice character's charge and the freezing of bullets.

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
