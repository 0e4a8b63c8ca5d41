#pragma once
// One attack of the player along one row: resolveAttack finds
// the enemies in the attack's path, deals the damage and makes the hit
// effects. Its kinds, its row code and the damage it deals are here.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class GameControl;

// Attack kinds. The i-th strike of a multi attack is kAttackMulti + i; the
// odd kinds are the charged ones.
enum AttackKind : int32_t {
    kAttackPlain = 0,
    kAttackNormal = 1,  // a charge without the gauge for its charge type
    kAttackSpear = 3,
    kAttackWide = 5,  // one row of the wide attack
    kAttackGlove = 9,
    kAttackMulti = 4096,
};

// The row argument that stands for the player's own row.
inline constexpr int32_t kAttackOwnRow = -52149;
// A path scans at most this many columns.
inline constexpr int kAttackMaxColumns = 32;

// Enemy flags the attack sets or reads: found in an attack's path this turn,
// and drops flowing to the right.
inline constexpr uint64_t kEntityAttacked = 0x40000000;
inline constexpr uint64_t kEntityReversed = 0x80000000;

// The attack's sounds: A, B and C the layered hit, D the guard and multi-hit
// sound, E the combo sound and F the heavy hit.
inline constexpr StringCode kAttackSoundA = StrCode("attack-hit-a");
inline constexpr StringCode kAttackSoundB = StrCode("attack-hit-b");
inline constexpr StringCode kAttackSoundC = StrCode("attack-hit-c");
inline constexpr StringCode kAttackSoundD = StrCode("guard-clink");
inline constexpr StringCode kAttackSoundE = StrCode("attack-combo");
inline constexpr StringCode kAttackSoundF = StrCode("attack-heavy");

// The graze share of the attack: graze points / 80 (/ 100 for the ice
// character), rounded half away from zero, never negative.
int32_t attackGrazeShare(const GameControl& game, const Entity& player);
// The damage of one attack before the target's defence.
int32_t attackDamage(const GameControl& game, const Entity& player, int32_t combo, int32_t extraLevel,
                     double multiplier);
// One attack of the player along `row` (kAttackOwnRow: the player's own) on
// the game object's active world; returns the number of enemies hit.
int32_t resolveAttack(GameControl& game, int32_t direction, int32_t combo, int32_t kind, int32_t reach, int32_t row,
                      int32_t extraLevel, double multiplier);
