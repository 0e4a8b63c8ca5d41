/*
 * Checks that content counts as unlocked only when its stored unlock state is one or more, so zero
 * and negative states stay locked.
 */
#include "game/world/unlock_registry.h"

#include <gtest/gtest.h>

#include "engine/core/save_file_handler.h"
#include "tests/support/save_stores.h"

namespace {

TEST(UnlockRegistry, ContentIsUnlockedFromStateOneUp) {
    FreshSaveStores stores;
    const struct {
        int state;
        bool unlocked;
    } cases[] = {{0, false}, {-1, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        // GetInt returns a writable reference, so each case stores its state under the same key
        // before querying.
        GameStore().GetInt(UnlockStateCategory, 0x1234) = c.state;
        EXPECT_EQ(isContentUnlocked(0x1234), c.unlocked) << c.state;
    }
}

}  // namespace
