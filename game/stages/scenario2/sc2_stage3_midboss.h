#pragma once
// Ambre Solay, the mid-boss of scenario 2 stage 3: an ordinary enemy that
// borrows the bosses' conventions (her name on the HUD, the boss flag, a
// guarded entrance, a carrier drop when beaten). She walks in from the left
// for 8 turns, attacks for 64 turns with walls of bullets from the right edge
// and aimed volleys while looping over the field, then leaves to the right.
#include <cstdint>

#include "engine/core/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr StringCode kMidbossKey = StrCode("mp_midboss_ambresolay");
inline constexpr StringCode kMidbossLookKey = StrCode("ap_midboss_ambresolay");
// Sprite groups: her body (0, 1 poses, 2 falling), her aura, the wall bullets.
inline constexpr StringCode kMidbossLook = StrCode("ambreSolayLook");
inline constexpr StringCode kMidbossAuraLook = StrCode("ambreSolayAura");
inline constexpr StringCode kWallBulletGroup = StrCode("wallBulletGroup");

inline constexpr const char* kMidbossName = "Ambre Solay";
inline constexpr StringCode kMidbossMarker = StrCode("ambresolay");
inline constexpr int32_t kMidbossCarrierKind = 2301;

// Her work words.
enum MidbossWord : int {
    kMidbossStarted = 0,
    kMidbossPhase = 1,
    kMidbossStep = 2,  // turns run in the current phase
    kMidbossMoveIndex = 3,
    kMidbossMoveTimer = 4,
    kMidbossMoveState = 5,
    kMidbossTargetX = 6,
    kMidbossTargetY = 7,
};
inline constexpr int kMidbossAuraWord = 12;  // animWork: the aura's frames

enum MidbossPhase : int32_t {
    kMidbossEntering = 0,
    kMidbossAttacking = 1,
    kMidbossLeaving = 2,
    kMidbossBeaten = 99,
};

enum MidbossMoveState : int32_t {
    kMidbossAtRest = 0,
    kMidbossTargetDue = 1,
    kMidbossMoving = 2,
};

inline constexpr int kMidbossEntranceTurns = 8;
inline constexpr int kMidbossAttackTurns = 64;

// Which cell a shot's (dx, dy) names.
enum class MidbossShotCell { kAbsolute = 0, kRelative = 1 };

// Her HP against the active world's player.
int32_t midbossHp(int difficulty);

// A bullet out of her cell: a wall bullet on the absolute cell (dx, dy), or
// an aimed bullet on her cell + (dx, dy); it waits `delay` turns, then moves
// `xStep` columns a turn.
Entity* fireMidbossShot(const Entity* midboss, MidbossShotCell cell, int dx, int dy, int xStep, int delay,
                        int32_t sprite);

int32_t mp_midboss_ambresolay(Entity* self);
int32_t ap_midboss_ambresolay(Entity* self, DrawField* field);
