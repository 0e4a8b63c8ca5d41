#pragma once
// The frozen-floor particle: a frost splinter on a cell, left by the ice
// attacks and the charge milestones of the ice character.
#include <cstdint>

struct Entity;
class DrawField;

// Draws the splinter on its cell, fading out; frees itself when done.
int32_t ap_frozen_floor_particle(Entity* entity, DrawField* field);
