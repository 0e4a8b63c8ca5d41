/*
 * Tests the unlock registry: the fixed order of its nine ids and their prerequisite links, unlock
 * state read from UnlockStateCategory, the notice queue of kUnlockNoticeSlots slots under
 * UnlockNoticeCategory, and which held items are available or count as unlocked special items. The
 * registry singleton already holds the nine ids when the tests start. Each test that touches
 * records uses fresh save stores.
 */
#include "game/world/progress/unlock_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "game/world/entities/held_item.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

// The registration order the registry must keep.
const std::vector<uint64_t> kListOrder = {
    UnlockScenario2,       UnlockItemOrsoline,    UnlockItemThepact,  UnlockItemSc1Reward, UnlockItemFlowerCharge,
    UnlockItemFlowerGraze, UnlockItemFlowerWhite, UnlockPracticeMode, UnlockEndingSeen,
};

// Every notice slot in slot order.
std::vector<StringCode> NoticeSlots() {
    std::vector<StringCode> slots;
    for (int s = 0; s < kUnlockNoticeSlots; ++s) slots.push_back(GameStore().GetCode(UnlockNoticeCategory, s));
    return slots;
}

TEST(UnlockRegistry, ContentIsUnlockedFromStateOneUp) {
    FreshSaveStores stores;
    const struct {
        int state;
        bool unlocked;
    } cases[] = {{0, false}, {-1, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        GameStore().GetInt(UnlockStateCategory, 0x1234) = c.state;
        EXPECT_EQ(isContentUnlocked(0x1234), c.unlocked) << c.state;
    }
}

TEST(UnlockRegistry, OrderHoldsTheNineIdsOnceWhateverRegistersAgain) {
    UnlockRegistry& registry = UnlockRegistry::GetInstance();
    EXPECT_EQ(registry.order, kListOrder);
    EXPECT_EQ(registry.registered.size(), 9u);

    // A second registration keeps the first position and the links.
    registry.Register(UnlockItemFlowerWhite);
    registry.Register(UnlockScenario2);
    EXPECT_EQ(registry.order, kListOrder);
    ASSERT_TRUE(registry.prerequisites.contains(UnlockItemFlowerWhite));
    EXPECT_FALSE(registry.prerequisites.at(UnlockItemFlowerWhite).empty());
    for (uint64_t id : kListOrder) EXPECT_TRUE(registry.prerequisites.contains(id)) << std::hex << id;
}

TEST(UnlockRegistry, PrerequisitesMetOnlyOnceEveryLinkIsUnlocked) {
    FreshSaveStores stores;
    // Ids with no links count as met.
    EXPECT_TRUE(contentPrerequisitesMet(UnlockScenario2));
    EXPECT_TRUE(contentPrerequisitesMet(UnlockPracticeMode));
    // The three flower items wait on Scenario2, as unlocking it below shows.
    for (uint64_t id : {UnlockItemFlowerCharge, UnlockItemFlowerGraze, UnlockItemFlowerWhite})
        EXPECT_FALSE(contentPrerequisitesMet(id)) << std::hex << id;
    // An unregistered id never counts as met.
    EXPECT_FALSE(contentPrerequisitesMet(0x1234));

    // A silent unlock still meets the links.
    unlockContent(UnlockScenario2, true);
    for (uint64_t id : {UnlockItemFlowerCharge, UnlockItemFlowerGraze, UnlockItemFlowerWhite})
        EXPECT_TRUE(contentPrerequisitesMet(id)) << std::hex << id;
    GameStore().GetInt(UnlockStateCategory, 0x1234) = 1;
    EXPECT_FALSE(contentPrerequisitesMet(0x1234));  // unlocked but never registered
}

TEST(UnlockRegistry, UnlockRecordsOnceAndQueuesUnlessSilent) {
    FreshSaveStores stores;
    unlockContent(UnlockPracticeMode, false);
    EXPECT_EQ(GameStore().GetInt(UnlockStateCategory, UnlockPracticeMode), 1);
    unlockContent(UnlockPracticeMode, false);  // already unlocked: no second notice
    unlockContent(UnlockItemThepact, true);    // silent
    EXPECT_TRUE(isContentUnlocked(UnlockItemThepact));
    unlockContent(UnlockEndingSeen, false);
    unlockContent(0x1234, false);  // never registered
    EXPECT_FALSE(isContentUnlocked(0x1234));

    // Slots follow queue order. The repeated, silent and unregistered unlocks add nothing.
    std::vector<StringCode> expected(kUnlockNoticeSlots, 0);
    expected[0] = UnlockPracticeMode;
    expected[1] = UnlockEndingSeen;
    EXPECT_EQ(NoticeSlots(), expected);
}

TEST(UnlockRegistry, FullQueueDropsTheNoticeButKeepsTheUnlock) {
    FreshSaveStores stores;
    // Fills every slot, so the next notice has no place.
    for (int s = 0; s < kUnlockNoticeSlots; ++s) queueUnlockNotice(UnlockEndingSeen);  // the same id may stand many times
    // With the queue full the unlock is recorded but the notice is dropped.
    unlockContent(UnlockScenario2, false);
    EXPECT_TRUE(isContentUnlocked(UnlockScenario2));
    EXPECT_EQ(NoticeSlots(), std::vector<StringCode>(kUnlockNoticeSlots, UnlockEndingSeen));
    EXPECT_FALSE(GameStore().HasCode(UnlockNoticeCategory, kUnlockNoticeSlots));  // no slot beyond 99 read

    // A freed slot in the middle is the first free one.
    GameStore().GetCode(UnlockNoticeCategory, 40) = 0;
    // The scan starts at slot 0 and stops at the first free slot, 40.
    queueUnlockNotice(0x1234);  // any id, registered or not
    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 40), 0x1234u);
}

TEST(UnlockRegistry, UnlockingWritesNoSaveFile) {
    TempDir dir(true);
    FreshSaveStores stores;
    // Unlocking and queuing change only the stores in memory; files are written at batch end.
    unlockContent(UnlockScenario2, false);
    queueUnlockNotice(UnlockEndingSeen);
    EXPECT_FALSE(std::filesystem::exists(kGameSaveFileName));
    EXPECT_FALSE(std::filesystem::exists(kSettingsFileName));
}

TEST(UnlockRegistry, ItemAvailability) {
    FreshSaveStores stores;
    const StringCode obtained = StrCode("someDroppedItem");
    GameStore().GetInt(ObtainedItemCategory, obtained) = 1;
    // A record of 0 does not count as obtained.
    GameStore().GetInt(ObtainedItemCategory, StrCode("flowerCharge")) = 0;  // read once, never obtained

    struct Case {
        StringCode item;
        uint64_t unlock;  // 0 = none
        bool lockedAvailable, unlockedAvailable;
        bool lockedSpecial, unlockedSpecial;
    };
    // Base items are always available. The lockable items need their unlock. The flower items
    // count as special-unlocked even while locked. An unknown item is never available yet counts
    // as special.
    const Case cases[] = {
        {obtained, 0, true, true, true, true},
        {0, 0, true, true, true, true},
        {StrCode("0"), 0, true, true, true, true},
        {StrCode("bomb"), 0, true, true, true, true},
        {StrCode("meat"), 0, true, true, true, true},
        {StrCode("flowerNormal"), 0, true, true, true, true},
        {StrCode("flowerNewbie"), 0, true, true, true, true},
        {kCharmItemCode, 0, true, true, true, true},
        {StrCode("orsoline"), UnlockItemOrsoline, false, true, false, true},
        {StrCode("thepact"), UnlockItemThepact, false, true, false, true},
        {kItemSc1Reward, UnlockItemSc1Reward, false, true, false, true},
        {StrCode("flowerCharge"), UnlockItemFlowerCharge, false, true, true, true},
        {StrCode("flowerGraze"), UnlockItemFlowerGraze, false, true, true, true},
        {StrCode("flowerWhite"), UnlockItemFlowerWhite, false, true, true, true},
        {StrCode("unknownItem"), 0, false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isItemAvailable(c.item), c.lockedAvailable) << std::hex << c.item;
        EXPECT_EQ(isSpecialItemUnlocked(c.item), c.lockedSpecial) << std::hex << c.item;
    }
    // Every lockable item is unlocked silently before the second pass.
    for (const Case& c : cases)
        if (c.unlock) unlockContent(c.unlock, true);
    for (const Case& c : cases) {
        EXPECT_EQ(isItemAvailable(c.item), c.unlockedAvailable) << std::hex << c.item;
        EXPECT_EQ(isSpecialItemUnlocked(c.item), c.unlockedSpecial) << std::hex << c.item;
    }
}

TEST(UnlockRegistry, SpecialItemIgnoresTheObtainedRecord) {
    FreshSaveStores stores;
    // The obtained record makes the item available but does not unlock it as a special item.
    GameStore().GetInt(ObtainedItemCategory, StrCode("thepact")) = 1;
    EXPECT_TRUE(isItemAvailable(StrCode("thepact")));
    EXPECT_FALSE(isSpecialItemUnlocked(StrCode("thepact")));
}

}  // namespace
