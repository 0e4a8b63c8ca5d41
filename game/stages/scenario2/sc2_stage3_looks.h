#pragma once
// How scenario 2 stage 3's enemies are drawn: the brown rabbit, the bomb
// fairy and the DJ rabbit slide into their cells and hop on every beat; the
// bomb flies in an arc, shakes before it goes off and shows its blast area
// until then; the rabbits' bullets pop in with a wobble and face the way they
// moved. The mid-boss's draw shares the slide and the hop.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

// Sprite groups first drawn here.
inline constexpr StringCode kBrownRabbitLook = StrCode("brownRabbitLook");
inline constexpr StringCode kBombFairyLook = StrCode("bombFairyLook");
inline constexpr StringCode kDjRabbitLook = StrCode("djRabbitLook");
inline constexpr StringCode kBombGlowLook = StrCode("bombGlowLook");

// Work words of the bomb's draw and the rabbit bullet's draw.
inline constexpr int kBombGlowFramesWord = 1;    // animWork: frames since the explosion
inline constexpr int kRabbitBulletDrawnWord = 10;  // animWork: drawn once
inline constexpr int kRabbitBulletFramesWord = 11;  // animWork: frames since creation
inline constexpr int kRabbitBulletAngleReal = 10;   // animWorkReal: angle in degrees
inline constexpr int kRabbitBulletSizeReal = 11;    // animWorkReal: the bullet's size

// The flag on a projectile that thaws at the detonation: such a rabbit bullet glows.
inline constexpr uint64_t kThawAtDetonationFlag = kEntitySkipProjectiles;

// Where the draws put an enemy between beats.
struct Sc2St3Point {
    double x, y;
};
// The 5-frame slide from the turn-start cell to the cell, easing out.
Sc2St3Point sc2St3Slide(const Entity* e, int frame);
// The beat's hop: 16 pixels when the cell changed this turn, else 4.
double sc2St3Hop(const Entity* e, int frame);

int32_t ap_patch_rabbit(Entity* self, DrawField* field);
int32_t ap_bombfairy(Entity* self, DrawField* field);
int32_t ap_dj_rabbit(Entity* self, DrawField* field);
int32_t ap_enemybomb(Entity* self, DrawField* field);
int32_t ap_rabbitbullet(Entity* self, DrawField* field);
