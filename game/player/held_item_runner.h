#pragma once
// What an item handler ("mpItem_" pattern) answers the held-item runner,
// Entity::useHeldItem, and what the runner makes of each answer.
#include <cstdint>

// Result codes of item handlers; only the runner reads them.
enum HeldItemResult : int32_t {
    kItemResultPassive = -1,          // a passive item's empty handler: refused
    kItemResultRefused = 0,           // also what an unregistered key yields
    kItemResultUsed = 1,
    kItemResultRefusedFree = 2,       // refused without a penalty
    kItemResultFlowerUsed = 3,        // the largest result of the flower effects
    kItemResultRefusedReserved4 = 4,  // refused; kept for handlers, none answers it yet
    kItemResultRefusedReserved5 = 5,  // refused; kept for handlers, none answers it yet
    kItemResultIceUsed = 6,
    kItemResultUsedWithPenalty = 7,   // an ice item used with too little charge
};

// What the runner does for a result.
enum class HeldItemOutcome {
    None,             // leave everything as it is
    Used,             // item-used mark
    RefusedFree,      // refusal sound and item-refused mark
    UsedWithPenalty,  // both marks and the beat-miss penalty, no sound
    Refused,          // refusal sound, item-refused mark and the beat-miss penalty
};

// The runner's outcome of a handler's result; None for any code outside the table.
HeldItemOutcome heldItemOutcome(int32_t result);

// Played when the item input is refused.
inline constexpr const char* kItemRefusalSound = "buzzer";
