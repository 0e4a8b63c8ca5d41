#pragma once
// Patterns of the talk scenes and the staff roll.
#include <cstdint>

struct Entity;
class DrawField;

// The talk-scene player of the talk spawner, and two talk effects.
int32_t ap_talk_spawner(Entity* entity, DrawField* drawField);
int32_t ap_talksfx_UOOOOOOO(Entity* entity, DrawField* drawField);
int32_t ap_talksfx_shake_single(Entity* entity, DrawField* drawField);

// The staff-roll letter objects.
int32_t mp_staffroll_chars(Entity* entity);
int32_t ap_staffroll_chars(Entity* entity, DrawField* drawField);

// The staff-roll stage's spawner (staff_roll.h): the per-turn script and
// the per-frame credits with the now-playing banner.
int32_t mp_spawner_STAFFROLL_STAGE(Entity* spawner);
int32_t ap_spawner_STAFFROLL_STAGE(Entity* spawner, DrawField* drawField);
