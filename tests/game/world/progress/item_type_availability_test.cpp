/*
 * Checks that item type 1 is always available, type 2 only once its unlock-state record under
 * kScenario2 is set to 1, and every other type tried never, starting from fresh save stores.
 */
#include "game/world/progress/item_type_availability.h"

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/support/save_stores.h"

namespace {

constexpr StringCode kScenario2 = 0xdc7bb05550326a26ull;

TEST(ItemTypeAvailability, TypeOneAlwaysTypeTwoOnceUnlockedOthersNever) {
    FreshSaveStores stores;
    const int others[] = {0, 3, -1, 52149};
    EXPECT_TRUE(isItemTypeAvailable(1));
    EXPECT_FALSE(isItemTypeAvailable(2));
    for (int t : others) EXPECT_FALSE(isItemTypeAvailable(t)) << t;

    // Type 2 must stay unavailable here because only UnlockStateCategory is read for it.
    GameStore().GetInt(StrCode("unrelated"), kScenario2) = 1;  // same key, other category
    EXPECT_FALSE(isItemTypeAvailable(2));
    GameStore().GetInt(UnlockStateCategory, kScenario2) = 1;
    EXPECT_TRUE(isItemTypeAvailable(2));
    EXPECT_TRUE(isItemTypeAvailable(1));
    for (int t : others) EXPECT_FALSE(isItemTypeAvailable(t)) << t;
}

}  // namespace
