/*
 * Fills the registry from the fixed unlock list and its prerequisite links, then keeps unlock
 * states, notice slots and obtained items in the game store. unlockContent flips a registered,
 * locked id to 1 and may queue a notice. The read helpers check those states, and the item checks
 * map item codes to unlock ids through the gated-item table.
 */
#include "game/world/progress/unlock_registry.h"

#include "engine/base/save_file_handler.h"
#include "game/world/entities/held_item.h"

namespace {

// The unlock list, in registration order.
constexpr StringCode kUnlockIds[] = {
    UnlockScenario2,        UnlockItemOrsoline,     UnlockItemThepact,
    UnlockItemSc1Reward,    UnlockItemFlowerCharge, UnlockItemFlowerGraze,
    UnlockItemFlowerWhite,  UnlockPracticeMode,     UnlockEndingSeen,
};

// One link: `id` counts as met only once `needs` is unlocked.
struct UnlockPrerequisite {
    StringCode id;
    StringCode needs;
};

constexpr UnlockPrerequisite kUnlockPrerequisites[] = {
    {UnlockItemFlowerCharge, UnlockScenario2},
    {UnlockItemFlowerGraze, UnlockScenario2},
    {UnlockItemFlowerWhite, UnlockScenario2},
};

}  // namespace

// Ids are registered before links are added, since a first Register clears the id's list and would
// wipe any earlier link.
UnlockRegistry::UnlockRegistry() {
    for (StringCode id : kUnlockIds) Register(id);
    for (const UnlockPrerequisite& link : kUnlockPrerequisites) AddPrerequisite(link.id, link.needs);
}

void UnlockRegistry::Register(uint64_t id) {
    // insert reports false for a repeat id, which then keeps its first place in order and its
    // links.
    if (!registered.insert(id).second) return;
    order.push_back(id);
    // operator[] creates an empty list, so an id without links counts as met.
    prerequisites[id].clear();
}

void UnlockRegistry::AddPrerequisite(uint64_t id, uint64_t prerequisite) {
    prerequisites[id].push_back(prerequisite);
}

void unlockContent(uint64_t id, bool silent) {
    if (!UnlockRegistry::GetInstance().registered.contains(id)) return;
    int32_t& state = GameStore().GetInt(UnlockStateCategory, id);
    // Any nonzero state returns here, so a repeat unlock never queues a second notice.
    if (state != 0) return;
    state = 1;
    if (!silent) queueUnlockNotice(id);
}

void queueUnlockNotice(uint64_t id) {
    // Slot keys are the ints 0..99 as codes, so the lowest free slot wins.
    for (int slot = 0; slot < kUnlockNoticeSlots; ++slot) {
        StringCode& held = GameStore().GetCode(UnlockNoticeCategory, static_cast<StringCode>(slot));
        if (held == 0) {
            held = id;
            return;
        }
    }
}

bool isContentUnlocked(uint64_t id) { return GameStore().GetInt(UnlockStateCategory, id) >= 1; }

bool contentPrerequisitesMet(uint64_t id) {
    const auto& prerequisites = UnlockRegistry::GetInstance().prerequisites;
    const auto it = prerequisites.find(id);
    // An unregistered id has no list and is reported as not met.
    if (it == prerequisites.end()) return false;
    for (uint64_t needed : it->second)
        if (!isContentUnlocked(needed)) return false;
    return true;
}

namespace {

struct GatedItem {
    StringCode item;
    StringCode unlock;
};

// The first kSpecialItemCount entries are the ones isSpecialItemUnlocked scans, so their order
// matters.
constexpr GatedItem kGatedItems[] = {
    {StrCode("orsoline"), UnlockItemOrsoline},
    {StrCode("thepact"), UnlockItemThepact},
    {kItemSc1Reward, UnlockItemSc1Reward},
    {StrCode("flowerCharge"), UnlockItemFlowerCharge},
    {StrCode("flowerGraze"), UnlockItemFlowerGraze},
    {StrCode("flowerWhite"), UnlockItemFlowerWhite},
};
// The scenario-1 rewards among them.
constexpr int kSpecialItemCount = 3;

constexpr StringCode kAlwaysAvailable[] = {
    0, StrCode("0"), StrCode("bomb"), StrCode("meat"), StrCode("flowerNormal"), StrCode("flowerNewbie"), kCharmItemCode,
};

}  // namespace

bool isItemAvailable(uint64_t itemCode) {
    // Checked first: an obtained gated item stays available while its unlock is locked.
    if (GameStore().GetInt(ObtainedItemCategory, itemCode) >= 1) return true;
    for (StringCode code : kAlwaysAvailable)
        if (code == itemCode) return true;
    for (const GatedItem& gated : kGatedItems)
        if (gated.item == itemCode) return isContentUnlocked(gated.unlock);
    return false;
}

bool isSpecialItemUnlocked(uint64_t itemCode) {
    for (int i = 0; i < kSpecialItemCount; ++i)
        if (kGatedItems[i].item == itemCode) return isContentUnlocked(kGatedItems[i].unlock);
    return true;
}
