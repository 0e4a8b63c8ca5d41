#pragma once
// Pickups put on the field: the small pickups ([P], heart, [G] and the
// contract's feeder) that enemies leave, single item pickups, and the two
// different items an item carrier leaves when it is defeated, of which the
// player can take one. The carriers' items are drawn on the world generator,
// so a replay draws the same items.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;

// The small pickups of dropPickup.
enum SmallPickupKind : int32_t {
    kSmallPickupPower = 0,
    kSmallPickupHeart = 1,
    kSmallPickupGraze = 2,
};

// How an item pickup of dropItem is collected: plainly, or as one half of a
// choice (collecting one group removes the other).
enum DropChoiceKind : int32_t {
    kDropPlain = 0,
    kDropChoiceGroup1 = 1,
    kDropChoiceGroup2 = 2,
};

// The facing of dropItem: 0 drifts toward lower columns, 1 toward higher.
inline constexpr uint8_t kDropFacingLeft = 0;
inline constexpr uint8_t kDropFacingRight = 1;

// dropItem's x or y: the owner's column or row.
inline constexpr int32_t kDropOwnerCell = -99;

// The sprite group of the small pickups and its frames.
inline constexpr StringCode kSmallPickupGroup = StrCode("small-pickups");
inline constexpr StringCode kSmallPickupPowerFrame = 1;
inline constexpr StringCode kSmallPickupHeartFrame = 9;
inline constexpr StringCode kSmallPickupGrazeFrame = 14;
inline constexpr StringCode kSmallPickupFeederFrame = 16;
// The sprite group of item pickups; the frame is the item code.
inline constexpr StringCode kItemPickupGroup = StrCode("item-icons");

// A carrier's exclusion list holds up to this many item codes, ended by 0.
inline constexpr int kDropExclusionSlots = 16;
// pickDropItem gives up after this many rejected draws.
inline constexpr int kDropMaxDraws = 1000;

// A small pickup of `kind` on the owner's cell, drifting one column a turn
// away from it after `waitTurns`. Returns the item (the pool's overflow
// dummy when the item pool is full).
Entity* dropPickup(Entity* owner, int32_t waitTurns, int32_t kind);
// An item pickup of `itemCode` at (x, y) (kDropOwnerCell: the owner's column
// or row; the row kept inside the field), drifting one column every 2 turns.
Entity* dropItem(Entity* owner, uint8_t facing, StringCode itemCode, int32_t choiceKind, int32_t x,
                 int32_t y);
// The carrier's two items, one above and one below it, offered as a choice;
// nothing while the player holds the drop ban or the game simulates.
void dropCarrierItems(Entity* carrier, int32_t carrierKind, uint8_t facing);
// The two items a carrier of `carrierKind` offers a player holding `heldCode`.
void buildDropCandidates(StringCode& first, StringCode& second, int32_t carrierKind, StringCode heldCode);
// An item of the weighted drop list that is not the held code, not one of
// the two codes to avoid, unlocked and not in `exclusions` (up to
// kDropExclusionSlots codes ended by 0, or null); 0 when none turns up.
StringCode pickDropItem(StringCode heldCode, StringCode avoidA, StringCode avoidB,
                        const StringCode* exclusions);
