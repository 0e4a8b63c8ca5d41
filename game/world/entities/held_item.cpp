/*
 * Sets up, refreshes at each stage start and clears a held item's counters, keyed by its string
 * code. set gives each listed code its cooldown length and use limits, with -1 left for anything
 * the code does not use. refreshForStage restores cooldowns and uses.
 */
#include "game/world/entities/held_item.h"

#include <algorithm>

#include "game/world/entities/entity.h"

void HeldItem::set(StringCode itemCode) {
    code = itemCode;
    cooldown = 0;
    tally = 0;
    spare = 0;
    cooldownLength = -1;
    usesLeft = -1;
    maxUses = -1;
    // Codes not listed keep -1 for cooldown length and both use counts.
    switch (itemCode) {
        case StrCode("belt"):
        case StrCode("belt1"):
        case StrCode("belt2"):
        case StrCode("belt3"):
            cooldownLength = 40;
            break;
        case StrCode("bomb"):
            cooldownLength = 150;
            break;
        case StrCode("mallet"):
            usesLeft = 4;
            maxUses = 4;
            cooldownLength = 10;
            break;
        case StrCode("pudding"):
            usesLeft = 3;
            maxUses = 3;
            break;
        default:
            break;
    }
}

void HeldItem::refreshForStage(Entity* player) {
    if (cooldownLength > 0) cooldown = 0;
    if (code == StrCode("mallet")) usesLeft = maxUses;
    if (code == StrCode("pudding")) {
        // Uses saved up from the last stage pay out as attack levels.
        if (player != nullptr) {
            // Example: a pudding with all 3 uses left grants 2 attack levels and one with 2 left
            // grants 1; afterwards one use comes back, capped at maxUses.
            if (usesLeft == 3) {
                player->addPower(0, 2, false);
            } else if (usesLeft == 2) {
                player->addPower(0, 1, false);
            }
        }
        usesLeft = std::min(usesLeft + 1, maxUses);
    }
    if (code == StrCode("orsoline0")) code = StrCode("orsoline");
}

void HeldItem::clear() {
    code = 0;
    // Unlike set, clear also zeroes useCount.
    cooldown = 0;
    useCount = 0;
    cooldownLength = -1;
    usesLeft = -1;
    maxUses = -1;
    tally = 0;
    spare = 0;
}
