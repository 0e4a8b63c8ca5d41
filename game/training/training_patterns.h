#pragma once
// Patterns of the tutorials and the mastery-medal particle.
#include <cstdint>

struct Entity;
class DrawField;

// The spawners of the tutorials, the practice mode and the boss rushes.
void registerTrainingSpawnerPatterns();
void registerTutorial1Patterns();
void registerTutorial2Patterns();

// The medal particle never moves: returns the marker value 52149 and
// changes nothing.
int32_t mp_mastery_medal_particle(Entity* entity);
// Draws a mastery medal: hover, flight into the player, burst
// (game/training/mastery_medal_particle.h).
int32_t ap_mastery_medal_particle(Entity* entity, DrawField* drawField);

// The first tutorial's script and display (game/training/tutorial1.h).
int32_t mp_spawner_TUTORIAL1(Entity* spawner);
int32_t ap_spawner_TUTORIAL1(Entity* spawner, DrawField* drawField);

// The second tutorial's script and display (game/training/tutorial2.h).
int32_t mp_spawner_TUTORIAL2(Entity* spawner);
int32_t ap_spawner_TUTORIAL2(Entity* spawner, DrawField* drawField);

// The practice-mode script (game/training/practice_mode.h): per turn the
// prelude, the talk and the restartable fight; per frame the practice
// display with the training modes, the result and the medals.
int32_t mp_spawner_practiceMode(Entity* spawner);
int32_t ap_spawner_practiceMode(Entity* spawner, DrawField* drawField);
// The boss-rush scripts of scenarios 1 and 2, shown by the practice display.
int32_t mp_spawner_bossrush_sc1(Entity* spawner);
int32_t mp_spawner_bossrush_sc2(Entity* spawner);
