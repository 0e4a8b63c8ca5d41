#pragma once
// The frozen-floor particle: a frost splinter on a cell, left by the ice
// attacks and the charge milestones of the ice character.
#include <cstdint>

struct Entity;
class DrawField;

// Draws the splinter flying off its cell, spinning, shrinking and fading;
// animation word 2 picks the small (0) or large (1) form, a preset speed
// (animation real 0) is kept. Frees itself when its life or scale is spent.
int32_t ap_frozen_floor_particle(Entity* entity, DrawField* field);
