#pragma once
// The ice character's growth and the freezing of bullets. The character grows
// on two scales: charge, a fast resource that fills every turn and that the
// ice items spend, and ice points, a permanent score whose fractional ice
// level (1.0 to 21.0) raises the charge cap, sets the attack level and grants
// maximum HP. The operations that change the player do nothing unless the
// game's character type is the ice character, so shared code calls them for
// every character.

#include <cstdint>

#include "engine/base/string_code.h"
#include "game/player/ice_freeze.h"

class DrawField;
struct Entity;

inline constexpr int kIceLevelCount = 21;
// Entry k: the ice points at which level k + 1 begins.
inline constexpr int32_t iceLevelThresholds[kIceLevelCount] = {
    0,     900,   1800,  2750,  3700,  4650,  5650,  6650,  7650,  8700,  9750,
    10800, 11900, 13000, 14100, 15250, 16400, 17550, 18750, 19950, 21150,
};

// Charge points per unit of charge amount.
inline constexpr int32_t kIceChargePerUnit = 1000;
// The ordinary ceiling of the charge points.
inline constexpr int32_t kIceChargeCeiling = 9'999'000;
// Charge points that stand for unlimited charge.
inline constexpr int32_t kIceChargeUnlimited = 100'000'000;
// From these charge points on the charge reads as unlimited.
inline constexpr int32_t kIceChargeUnlimitedFrom = 99'999'000;
// The charge value shown for unlimited charge.
inline constexpr double kIceChargeUnlimitedValue = 999.0;

// Adds `amount` units of charge (x 1000 points) to the ice character, scaled
// by 0.4 while a freeze is armed; more than 9999 units make it unlimited.
// Unless silent, reaching 30, 60 or 90 plays the milestone effects.
void addIceCharge(Entity* player, bool silent, double amount);
// The charge on its display scale (0 to the level's cap, or 999 when
// unlimited); 0 for a null player.
double iceChargeValue(const Entity* player);
// Adds ice points (never below 0) to the ice character; a change of the whole
// ice level sets the attack level, and rising over 6 or 18 grants maximum HP.
void addIcePoints(Entity* player, int points);
// Sets the ice points so that the ice character stands at `level`; nothing
// else changes.
void setIceLevel(Entity* player, double level);
// The fractional ice level (1.0 to 21.0) of an ice-point count.
double iceLevelOfPoints(int points);

// Gives the turn the ice character's rules: charge for a hit taken (less the
// more it holds already, nothing on the two hardest difficulties) and for
// grazes; and the spreading of its freezes.
void registerIceTurnRules();

// The ice character's level-up text, chosen on its first frame.
int32_t ap_dorena_powerup_describe_particle(Entity* entity, DrawField* field);
// The ice text index (0..9) for a whole ice level and the held item, or -1
// when there is none and the particle frees itself.
int dorenaPowerupTextIndex(int level, StringCode heldItem);
StringCode dorenaPowerupText(int index);

// Keeps a frozen bullet inert every turn (registered under the four frozen
// keys): guarded, no collision and 0x80000000 set.
int32_t frozenProjectileTurn(Entity* entity);
// The ice character's pre-turn hook: settles a pending dagger, gives the
// passive charge of the turn and runs the held item on the item input.
int32_t mp_player_dorena_pre(Entity* player);
