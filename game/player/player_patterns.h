#pragma once
// Pattern registrations of the playable characters and their items.
#include <cstdint>

struct Entity;
class DrawField;

// Draws the first playable character.
int32_t ap_velna_playerchar(Entity* entity, DrawField* drawField);
// Draws the flower character.
int32_t ap_bixie_playerchar(Entity* entity, DrawField* drawField);
// Draws the ice character.
int32_t ap_dorena_playerchar(Entity* entity, DrawField* drawField);

// The flower character's drawing, its five flowers and their effects.
void registerFlowerCharacterPatterns();
// The ice character's drawing, its item projectiles and the freeze looks.
void registerIceCharacterPatterns();
// The held items' effects and pickups; registered last so its rows win.
void registerItemPatterns();
