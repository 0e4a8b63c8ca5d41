#pragma once
// The flower character's items: using the held flower cashes the flower
// counter in for its table's level, whose effects run once per payout.
#include <cstdint>

struct Entity;
class FlowerTable;

// The player's work integer that carries the payout count n of the current
// cash-in to every effect handler.
inline constexpr int kFlowerPayoutSlot = 11;

// What a description notice shows (its animWork[0]); the value it carries
// is named after each.
enum FlowerDescriptionKind : int32_t {
    kDescribePowerUp = 0,      // payouts
    kDescribeMaxHpUp = 1,      // payouts
    kDescribeHeal = 2,         // percent healed
    kDescribeToWide = 3,       // wide level
    kDescribeToSpear = 4,      // spear level
    kDescribeWideUp = 5,       // wide level
    kDescribeSpearUp = 6,      // spear level
    kDescribeGrazeUp = 7,      // payouts
    kDescribeToMulti = 8,      // multi level
    kDescribeMultiUp = 9,      // multi level
    kDescribeGuardTurns = 10,  // guard turns gained
};

// Guard turns never rise above this through flowers.
inline constexpr int32_t kFlowerGuardTurnsMax = 6;

// Runs the level the player's flower counter selects in `table`: its effects
// with n = counter / the level's threshold, then, when they paid out (result
// 3), spends the points, starts the flower shield for a turn, and shakes and
// sounds by the full cycles paid. The largest effect result; 0 when no level
// applies (nothing is spent then).
int32_t applyFlowerLevel(const FlowerTable& table, Entity* player);

// The five flowers' item patterns ("mpItem_flower...").
int32_t mpItem_flowerNormal(Entity* player, Entity* other);
int32_t mpItem_flowerNewbie(Entity* player, Entity* other);
int32_t mpItem_flowerGraze(Entity* player, Entity* other);
int32_t mpItem_flowerCharge(Entity* player, Entity* other);
int32_t mpItem_flowerWhite(Entity* player, Entity* other);

// The effect handlers, registered under "PlayerBixie::flowerFx_" + the
// effect's name. Each reads n from the player's moveWork[kFlowerPayoutSlot]
// and returns 3.
namespace PlayerBixie {
int32_t flowerFx_powerUp(Entity* player, Entity* other);
int32_t flowerFx_maxhpUp(Entity* player, Entity* other);
int32_t flowerFx_maxhpUpWeak(Entity* player, Entity* other);
int32_t flowerFx_chargeAtk_wide(Entity* player, Entity* other);
int32_t flowerFx_chargeAtk_spear(Entity* player, Entity* other);
int32_t flowerFx_chargeAtk_multi(Entity* player, Entity* other);
int32_t flowerFx_chargeAtkToggle(Entity* player, Entity* other);
int32_t flowerFx_chargeAtk_currentUp(Entity* player, Entity* other);
int32_t flowerFx_percentHeal(Entity* player, Entity* other);
int32_t flowerFx_bonusHeal(Entity* player, Entity* other);
int32_t flowerFx_grazeUp(Entity* player, Entity* other);
int32_t flowerFx_shield1(Entity* player, Entity* other);
int32_t flowerFx_shield2(Entity* player, Entity* other);
int32_t flowerFx_shield3(Entity* player, Entity* other);
}  // namespace PlayerBixie

// A description notice on the player's cell (line 0); every older notice on
// that cell moves one line up. Returns the new particle.
Entity* spawnPowerupDescription(Entity* player, int32_t kind, int32_t value);
// `count` item-get sparkles of `colour` on the player's cell; none for a
// count of 0 or less.
void spawnItemGetParticles(Entity* player, int32_t colour, int32_t count);
