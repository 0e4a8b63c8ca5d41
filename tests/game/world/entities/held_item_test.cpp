/*
 * Tests HeldItem. set looks up an item's cooldown length and use limits by its code and zeroes the
 * running counters. refreshForStage applies per-stage effects to the holding player and to the
 * slot itself.
 */
#include "game/world/entities/held_item.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/world/entities/entity.h"
#include "tests/support/world_fixture.h"

namespace {

class HeldItemTest : public WorldFixture {};

TEST_F(HeldItemTest, SetGivesEachItemItsLimits) {
    struct Case {
        const char* item;
        int cooldownLength, usesLeft, maxUses;
    };
    // A -1 entry means the item has no such limit. belt0, unlike the other belts, has no cooldown.
    const std::vector<Case> cases = {
        {"belt", 40, -1, -1},  {"belt1", 40, -1, -1},    {"belt2", 40, -1, -1}, {"belt3", 40, -1, -1},
        {"belt0", -1, -1, -1}, {"bomb", 150, -1, -1},    {"mallet", 10, 4, 4},  {"pudding", -1, 3, 3},
        {"1up", -1, -1, -1},   {"magnet", -1, -1, -1},
    };
    for (const Case& c : cases) {
        // The counters start nonzero so the checks show that set clears cooldown, tally and spare.
        HeldItem slot{};
        slot.cooldown = 9;
        slot.tally = 4;
        slot.spare = 2;
        slot.set(StrCode(c.item));
        EXPECT_EQ(slot.code, StrCode(c.item));
        EXPECT_EQ(slot.cooldown, 0) << c.item;
        EXPECT_EQ(slot.cooldownLength, c.cooldownLength) << c.item;
        EXPECT_EQ(slot.usesLeft, c.usesLeft) << c.item;
        EXPECT_EQ(slot.maxUses, c.maxUses) << c.item;
        EXPECT_EQ(slot.tally, 0);
        EXPECT_EQ(slot.spare, 0);
    }
}

TEST_F(HeldItemTest, RefreshForStage) {
    Entity& player = live().player;
    player.difficulty = kDifficultyNormal;
    player.attackLevel = 8;

    HeldItem& slot = player.heldItem;
    slot.set(StrCode("pudding"));
    // Pudding raises attack by one less than its uses left, then adds a use capped at 3. Uses of
    // 3, 2 and 1 give attack +2, +1 and +0, and the uses become 3, 3 and 2.
    slot.refreshForStage(&player);  // 3 uses left: two levels, uses stay at the maximum
    EXPECT_EQ(player.attackLevel, 10);
    EXPECT_EQ(slot.usesLeft, 3);

    slot.usesLeft = 2;
    slot.refreshForStage(&player);
    EXPECT_EQ(player.attackLevel, 11);
    EXPECT_EQ(slot.usesLeft, 3);

    slot.usesLeft = 1;
    slot.refreshForStage(&player);
    EXPECT_EQ(player.attackLevel, 11);
    EXPECT_EQ(slot.usesLeft, 2);

    slot.set(StrCode("mallet"));
    slot.usesLeft = 1;
    slot.cooldown = 6;
    // Mallet refills to its maximum of 4 uses and clears its cooldown.
    slot.refreshForStage(&player);
    EXPECT_EQ(slot.usesLeft, 4);
    EXPECT_EQ(slot.cooldown, 0);

    slot.set(StrCode("magnet"));
    slot.cooldown = 6;  // no cooldown length: left alone
    slot.refreshForStage(&player);
    EXPECT_EQ(slot.cooldown, 6);

    // A code ending in 0 for orsoline is rewritten on refresh to the plain orsoline code.
    slot.set(StrCode("orsoline0"));
    slot.refreshForStage(&player);
    EXPECT_EQ(slot.code, StrCode("orsoline"));
}

}  // namespace
