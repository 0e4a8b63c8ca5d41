#pragma once
// Codes of the one-off items that have no stored short name; every other
// item's code is the StrCode of its short name (StrCode("bomb")). The two
// held items without a short name are kCharmItemCode (the beginner's charm,
// game/world/held_item.h) and kItemSc1Reward (the drop ban,
// game/world/unlock_registry.h). The save data keeps these values.
#include "engine/base/string_code.h"

inline constexpr StringCode kItemMaxHpUp = 0xA27911FFE7E6E717ull;          // maximum HP + 5
inline constexpr StringCode kItemHealSmall = 0xBF29F011815BF81Full;        // heal 5 HP
inline constexpr StringCode kItemHealHalf = 0x5E2D22ECFA7037E1ull;         // heal half the maximum HP
inline constexpr StringCode kItemHealFull = 0xA467F241BE20B26Dull;         // heal fully
inline constexpr StringCode kItemPowerUp10 = 0xBF6217E41805222Aull;        // 10 [P]
inline constexpr StringCode kItemPowerUp30 = 0x38021461D476DAF7ull;        // 30 [P]
inline constexpr StringCode kItemLevelUp1 = 0x46B26057E6A4E904ull;         // one attack level
inline constexpr StringCode kItemLevelUp2 = 0x03DAED8F6D97DF47ull;         // two attack levels
inline constexpr StringCode kItemLevelUp3 = 0x1852342095B4D786ull;         // three attack levels
inline constexpr StringCode kItemWideAttack = 0xE450EC95B68C1C29ull;       // wide charge
inline constexpr StringCode kItemWideAttackPlus = 0xE450ECC18A8AAC34ull;   // wide charge, two levels more
inline constexpr StringCode kItemSpearAttack = 0x89B461D9F00DF9C3ull;      // spear charge
inline constexpr StringCode kItemSpearAttackPlus = 0x89B46206C002865Eull;  // spear charge, two levels more
inline constexpr StringCode kItemMultiAttack = 0xED44BFC3F9619D9Full;      // multi charge
inline constexpr StringCode kItemMultiAttackPlus = 0xED44BF95F610A802ull;  // multi charge, two levels more
