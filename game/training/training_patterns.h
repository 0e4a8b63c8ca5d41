#pragma once
// Patterns of the tutorials and the mastery-medal particle.
#include <cstdint>

struct Entity;
class DrawField;

void registerTutorial1Patterns();
void registerTutorial2Patterns();

// The medal particle never moves: returns the marker value 52149 and
// changes nothing.
int32_t mp_mastery_medal_particle(Entity* entity);
// Draws a mastery medal.
int32_t ap_mastery_medal_particle(Entity* entity, DrawField* drawField);
