#pragma once
// The movement patterns of the common bullets, run once a turn: straight,
// x/y, vanishing past the area, weak and deflected, the star sparks of a
// deflection, thawing, wall-bouncing and the attack box. Parameters live in
// the entity's movement work ints; each handler returns the entity's pose.
#include <cstdint>

struct Entity;

// Leftward bullet. Ints: 0 speed, 1 period, 2 delay, 3 lifetime (0 = 999),
// 5 step counter, 6 initialised.
int32_t mp_straight_movement(Entity* entity);
// Ints: 0 dx, 1 dy, 2 period, 3 delay, 4 lifetime (0 = 999), 5 step counter,
// 6 initialised, 7 turns before the no-collision flag clears.
int32_t mp_xy_movement(Entity* entity);
// The x/y bullet, consumed once it stands more than one cell outside the
// player's area on an axis it moves along.
int32_t mp_xy_movement_auto_disappear(Entity* entity);
// The x/y bullet, deflected in the turn it enters the player's area.
int32_t mp_xy_movement_weak(Entity* entity);
// A deflected weak bullet: never collides; freed (returning -1) once its
// look has shrunk away (movement int 0 = -1).
int32_t mp_weakbullet_refracted(Entity* entity);
// Frees the star spark once its look is over; returns movement int 0.
int32_t mp_smol_star_particle(Entity* entity);
// The x/y bullet that turns into a plain one when int 7 drops below 0.
int32_t mp_thawing_bullet(Entity* entity);
// Diagonal bullet bouncing off the area's top and bottom. Ints: 0 vertical
// step, 1 horizontal step, 2 period of the horizontal step, 3 counter,
// 9 initialised.
int32_t mp_bullet_bounceoff(Entity* entity);
// An attack area living movement int 0 turns (at least one), never grazed.
int32_t mp_attackBox(Entity* entity);
