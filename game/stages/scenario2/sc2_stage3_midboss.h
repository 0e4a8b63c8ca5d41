#pragma once
// Ambre Solay, the mid-boss of scenario 2 stage 3: an ordinary enemy that
// borrows the bosses' conventions (her name on the HUD, the boss flag, a
// guarded entrance, a carrier drop when beaten). She walks in from the left
// for 8 turns, attacks for 64 turns with walls of bullets from the right edge
// and aimed volleys while looping over the field, then leaves to the right.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr StringCode kAmbreKey = StrCode("mp_midboss_ambresolay");
inline constexpr StringCode kAmbreLookKey = StrCode("ap_midboss_ambresolay");
// Sprite groups: her body (0, 1 poses, 2 falling), her aura, the wall bullets.
inline constexpr StringCode kAmbreLook = StrCode("ambreSolayLook");
inline constexpr StringCode kAmbreAuraLook = StrCode("ambreSolayAura");
inline constexpr StringCode kWallBulletGroup = StrCode("wallBulletGroup");

inline constexpr const char* kAmbreName = "Ambre Solay";
inline constexpr StringCode kAmbreMarker = StrCode("ambresolay");
inline constexpr int32_t kAmbreCarrierKind = 2301;

// Her work words.
enum AmbreWord : int {
    kAmbreStarted = 0,
    kAmbrePhase = 1,
    kAmbreStep = 2,  // turns run in the current phase
    kAmbreMoveIndex = 3,
    kAmbreMoveTimer = 4,
    kAmbreMoveState = 5,
    kAmbreTargetX = 6,
    kAmbreTargetY = 7,
};
inline constexpr int kAmbreAuraWord = 12;  // animWork: the aura's frames

enum AmbrePhase : int32_t {
    kAmbreEntering = 0,
    kAmbreAttacking = 1,
    kAmbreLeaving = 2,
    kAmbreBeaten = 99,
};

enum AmbreMoveState : int32_t {
    kAmbreAtRest = 0,
    kAmbreTargetDue = 1,
    kAmbreMoving = 2,
};

inline constexpr int kAmbreEntranceTurns = 8;
inline constexpr int kAmbreAttackTurns = 64;

// Which cell a shot's (dx, dy) names.
enum class AmbreShotCell { kAbsolute = 0, kRelative = 1 };

// Her HP against the active world's player.
int32_t ambreSolayHp(int difficulty);

// A bullet out of her cell: a wall bullet on the absolute cell (dx, dy), or
// an aimed bullet on her cell + (dx, dy); it waits `delay` turns, then moves
// `xStep` columns a turn.
Entity* fireMidbossShot(const Entity* midboss, AmbreShotCell cell, int dx, int dy, int xStep, int delay,
                        int32_t sprite);

int32_t mp_midboss_ambresolay(Entity* self);
int32_t ap_midboss_ambresolay(Entity* self, DrawField* field);
