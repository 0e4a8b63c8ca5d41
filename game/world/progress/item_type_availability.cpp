/*
 * Type 1 is always available, type 2 only once the second scenario's unlock id is unlocked, others
 * never.
 */
#include "game/world/progress/item_type_availability.h"

#include "game/world/progress/unlock_registry.h"

namespace {
constexpr StringCode kSecondScenarioUnlock = 0xdc7bb05550326a26ull;  // unlock id of the second scenario
}

bool isItemTypeAvailable(int type) {
    if (type == 1) return true;
    if (type == 2) return isContentUnlocked(kSecondScenarioUnlock);
    return false;
}
