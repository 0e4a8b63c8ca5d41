#pragma once
// The ice character's freeze: frozen projectiles mark the cells around them,
// enemy bullets standing on a marked cell freeze in turn, and a detonator laid
// by an ice item later blows every frozen bullet up, hurting the enemies near
// them, healing the player and granting ice points.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

// The freeze window: the cells that can be marked, weighted and damaged.
inline constexpr int kFreezeColumnMin = -24;
inline constexpr int kFreezeColumns = 48;  // columns -24 .. 23
inline constexpr int kFreezeRowMin = -5;
inline constexpr int kFreezeRows = 11;     // rows -5 .. 5

// On projectiles 0x80000000 is the ice-object flag: an object of the ice kit
// or a frozen bullet, never frozen (again) and never counted as an enemy bullet.
inline constexpr uint64_t kIceObject = kEntityDirectDamage;
// A primed detonator carries the restart flag, so the new-entities pass runs
// its hook a second time in the turn it primes.
inline constexpr uint64_t kDetonatorPrimed = kEntityNew;
// On a frozen bullet: thaws back into play instead of vanishing at detonation.
inline constexpr uint64_t kThawsAtDetonation = kEntitySkipProjectiles;

// The movement keys of the freeze.
inline constexpr StringCode kFrozenStopKey = StrCode("mp_frozen_projectile_0");
inline constexpr StringCode kFrozenFourWayKey = StrCode("mp_frozen_projectile_1");
inline constexpr StringCode kFrozenEightWayKey = StrCode("mp_frozen_projectile_2");
inline constexpr StringCode kFrozenPreDetonationKey = StrCode("mp_frozen_projectile_pre_detonation");
inline constexpr StringCode kFreezeDetonatorKey = StrCode("mp_freeze_detonator");
inline constexpr StringCode kThawingBulletKey = StrCode("mp_thawing_bullet");
inline constexpr StringCode kIceBlockLook = StrCode("ap_ice_over_projectile_particle");
inline constexpr StringCode kBrokenIceLook = StrCode("ap_broken_ice_particle");

// The kind of freeze a cell holds; a stronger kind wins over a weaker one.
enum class FreezeKind : uint8_t {
    None,      // not marked
    Stop,      // kind 0: freezes, does not spread
    FourWay,   // kind 1: spreads to the four orthogonal neighbours
    EightWay,  // kind 2: spreads to the whole 3 x 3 block
};

// The marks of one propagation pass over the freeze window.
struct FreezeGrid {
    FreezeKind cells[kFreezeColumns][kFreezeRows]{};
    bool marked = false;  // anything marked at all

    // The mark of a cell; None outside the window.
    FreezeKind at(int x, int y) const;
};

// True when the cell lies inside the freeze window.
bool inFreezeWindow(int x, int y);
// Marks one cell: kind 2 always overwrites, kind 1 fills an empty cell and
// upgrades kind 0, kind 0 fills only an empty cell. Nothing outside the window.
void markFreezeCell(FreezeGrid& grid, int x, int y, FreezeKind kind);
// The frozen kind of a movement key; None for any other key.
FreezeKind frozenKindOfKey(StringCode movementKey);
// The movement key of a frozen kind (kind None has none: 0).
StringCode frozenKeyOfKind(FreezeKind kind);

// One propagation step over the projectiles of the active world: enemy bullets
// on marked cells freeze. Returns the number of bullets frozen by this call.
int32_t propagateFreeze();
// The detonation: damages the enemies near the frozen cells by `damage`,
// heals the player, breaks the ice blocks and grants ice points.
void detonateFreeze(int32_t damage);
// The damage multiplier of a detonation weight (7.0 above 20).
double freezeMultiplier(int weight);

// The detonator's pre-turn hook: counts the turns, primes when the delay has
// passed and detonates on the restart of the same turn.
int32_t mp_freeze_detonator(Entity* entity);
// Debug view: the detonation weight and the frozen count of every cell near
// the player's rows.
int32_t ap_dorena_icedmg_debug(Entity* entity, DrawField* field);
