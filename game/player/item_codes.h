#pragma once
// Codes of the one-off items that have no stored short name; every other
// item's code is the StrCode of its short name (StrCode("bomb")). The two
// held items without a short name are kCharmItemCode (the beginner's charm,
// game/world/held_item.h) and kItemSc1Reward (the drop ban,
// game/world/unlock_registry.h).
#include "engine/core/string_code.h"

inline constexpr StringCode kItemMaxHpUp = 0xA27911FFE7E6E717ull;     // maximum HP + 5
inline constexpr StringCode kItemHealSmall = 0xBF29F011815BF81Full;   // heal 5 HP
inline constexpr StringCode kItemHealFull = 0xA467F241BE20B26Dull;    // heal fully
inline constexpr StringCode kItemPowerUp10 = 0xBF6217E41805222Aull;   // 10 [P]
