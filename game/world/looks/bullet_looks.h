#pragma once
// The looks of the common bullets, floor items and plain enemy bodies, drawn
// every frame through the animation map, and the two helpers the bullet
// looks share with stage handlers. Randomness comes only from the global
// generator, so looks never change the course of a game.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

inline constexpr uint64_t kBulletGlowFamily = 0xdd9bfa3748c15c0bULL;
inline constexpr uint64_t kStarSparkFamily = 0xabe95d1d52d3538aULL;

// Plain body: sprite id 0 gliding; while dying, sprite id 2 thrown up and
// away, freed once below y 800.
int32_t ap_generic_character(Entity* entity, DrawField* field);
// Gliding bullet turned along its last move. Animation int 10 initialised,
// 11 priority; reals 10 angle, 11 scale, 12 and 13 x and y factors.
int32_t ap_generic_bullet_straight(Entity* entity, DrawField* field);
// Set the bullet scale (1.0 .. 2.0), become ap_generic_bullet_straight and
// draw as it at once.
int32_t ap_generic_bullet_straight_initializer_bsize100(Entity* entity, DrawField* field);
int32_t ap_generic_bullet_straight_initializer_bsize125(Entity* entity, DrawField* field);
int32_t ap_generic_bullet_straight_initializer_bsize133(Entity* entity, DrawField* field);
int32_t ap_generic_bullet_straight_initializer_bsize150(Entity* entity, DrawField* field);
int32_t ap_generic_bullet_straight_initializer_bsize166(Entity* entity, DrawField* field);
int32_t ap_generic_bullet_straight_initializer_bsize175(Entity* entity, DrawField* field);
int32_t ap_generic_bullet_straight_initializer_bsize200(Entity* entity, DrawField* field);
// Piercing bullet on its cell with afterimages back to the previous cell.
int32_t ap_generic_bullet_piercing(Entity* entity, DrawField* field);
// A deflected weak bullet flying off and shrinking away.
int32_t ap_weakbullet_refracted(Entity* entity, DrawField* field);
// A star spark of a deflection (animation real 6: its direction in degrees);
// returns movement int 0 (-1 once it is over and freed).
int32_t ap_smol_star_particle(Entity* entity, DrawField* field);
// Small pickup, offset by its index on the cell (animation int 0).
int32_t ap_smallitem(Entity* entity, DrawField* field);
// Floor item with its name label above it for item codes above 100.
int32_t ap_generic_item(Entity* entity, DrawField* field);

// Fades (alpha factor a) and shakes (x, y) a bullet about to thaw; nothing
// unless its movement key is mp_thawing_bullet.
void thawingBulletLook(Entity* entity, double& a, double& x, double& y);
// Turns a deflected bullet (from two frames into its turn) into the flying
// look drawn from (x, y) and sends two star sparks back where it came from.
// False when it is not (yet) due.
bool refractedBulletTrail(Entity* entity, double x, double y);

// The system text of an item's name label: the first row of the label table
// holding the item code, else row 0's.
StringCode itemLabelText(StringCode itemCode);
