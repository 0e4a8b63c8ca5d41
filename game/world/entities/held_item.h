#pragma once
// The held-item slot of an entity. On the player it is the item in hand with
// its cooldown and uses; on an item pickup it carries the item that the
// pickup hands over.
#include <cstdint>
#include <type_traits>

#include "engine/base/string_code.h"

struct Entity;

struct HeldItem {
    StringCode code;         // StrCode of the item's short name ("1up", "mallet"); 0 = none
    int32_t cooldown;        // turns until the item may be used again
    int32_t useCount;        // the cooldown as it stood at turn start
    int32_t cooldownLength;  // -1 = no cooldown
    int32_t usesLeft;        // -1 = unlimited
    int32_t maxUses;         // -1 = unlimited
    int32_t tally;
    int32_t spare;

    // Puts `itemCode` in the slot with that item's cooldown and use limits.
    void set(StringCode itemCode);
    // Refreshes the slot at a stage start: cooldown over, uses refilled as
    // the item defines, the pudding's stacked power paid out to `player`.
    void refreshForStage(Entity* player);
    // Code 0, counters 0, limits -1.
    void clear();
};

static_assert(std::is_trivially_copyable_v<HeldItem>);
static_assert(sizeof(HeldItem) == 40);

// The item whose damage cut survives turn starts (its short name is not the
// one the item is known by, so the code stands alone).
inline constexpr StringCode kCharmItemCode = 0x00000652452b7ad7ULL;
