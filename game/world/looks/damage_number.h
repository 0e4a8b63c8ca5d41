#pragma once
// Floating damage and heal numbers: the player's damage-number setting and
// the particle that shows one number.
#include "game/world/entities/entity.h"

// Bits of the damage-number setting (the options offer 0, 1, 3 and 7).
inline constexpr int kDamageNumberEnemy = 1;
inline constexpr int kDamageNumberHeal = 2;
inline constexpr int kDamageNumberAll = 4;

// Kinds of number.
inline constexpr int kDamageNumberKindEnemy = 0;
inline constexpr int kDamageNumberKindPlayer = 1;
inline constexpr int kDamageNumberKindHeal = 2;

// The damage-number setting of the settings store.
int damageNumberSetting();

// Creates an `ap_dmg_number_particle` at (x, y) showing `value`; the value
// goes in animation int 1, the kind in animation int 2.
Entity* createDamageNumber(int x, int y, int value, int kind);
