#pragma once
// The boss of scenario 1, stage 1: Tovia Orlaine, two phases of 400 HP.
// Phase 01 fires columns of bullets, homing amulets and needles while she
// chases the player's row; phase 02 steps toward the player dropping
// wall-bouncing orbs and jumps back. Registered by registerSc1Boss1Patterns
// (boss_patterns.h).
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;
struct BossProfile;

// Her sheet: a sprite family of her own (the boss table's kind).
inline constexpr StringCode kToviaFamily = 0x72666AF71DB3EE00ull;
inline constexpr StringCode kToviaAuraFamily = StrCode("tovia-aura");
inline constexpr StringCode kToviaOrbFamily = StrCode("tovia-orb");
// The stage's shared bullet sheet: 0 plain bullet, 2 needle, 4 amulet.
inline constexpr StringCode kToviaBulletFamily = StrCode("straightBulletGroup");
// Her code in the training records; its system text is her name.
inline constexpr StringCode kToviaBossCode = StrCode("boss-tovia");

// Poses: frames of her sheet.
enum ToviaPose : int32_t {
    kToviaIdle = 0,
    kToviaHopA = 3,
    kToviaHopB = 4,
    kToviaRaise = 7,
    kToviaCast = 13,
    kToviaDefeated = 14,
    kToviaWin = 96,
};

enum ToviaBulletSprite : int32_t {
    kToviaPlainBullet = 0,
    kToviaNeedle = 2,
    kToviaAmulet = 4,
};

// The orb's sheet: frames 0 to 7 spin; 12 is the orb's own sprite key.
inline constexpr int kToviaOrbFrames = 8;
inline constexpr StringCode kToviaOrbSprite = 12;

const BossProfile& toviaProfile();

int32_t mp_1boss_tovia01(Entity* boss);
int32_t mp_1boss_tovia02(Entity* boss);
int32_t mp_homingAmulet(Entity* amulet);
int32_t mp_1boss_tovia_ded(Entity* boss);
int32_t mp_1boss_tovia_ded_p(Entity* boss);
int32_t mp_1boss_tovia_win_p(Entity* boss);
// Her next-phase selector: phase 01 after 0 phases cleared, 02 after 1.
void sc1Boss1NextPhase(Entity* boss);

int32_t ap_tovia(Entity* boss, DrawField* field);
int32_t ap_toviaAmulet(Entity* amulet, DrawField* field);
int32_t ap_toviaNeedle(Entity* needle, DrawField* field);
int32_t ap_toviaOrb_bounceOffWalls(Entity* orb, DrawField* field);
// A second orb look, hopping along the floor; no entity of the game uses it.
int32_t ap_toviaOrb_bounceOffFloors(Entity* orb, DrawField* field);
