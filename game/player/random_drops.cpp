#include "game/player/random_drops.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/base/log.h"
#include "game/player/item_codes.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/held_item.h"
#include "game/world/progress/unlock_registry.h"

namespace {

// ---- the weighted drop list ----

struct DropRow {
    StringCode item;
    int32_t weight;
};

constexpr DropRow kDropList[] = {
    {StrCode("bomb"), 100},
    {StrCode("magnet"), 100},
    {StrCode("mallet"), 100},
    {StrCode("belt"), 100},
    {StrCode("glove"), 100},
    {StrCode("parasol"), 100},
    {StrCode("orsoline"), 100},
    {StrCode("thepact"), 30},
    {kItemPowerUp10, 15},
    {kItemHealSmall, 15},
    {kItemMaxHpUp, 10},
    {StrCode("1up"), 5},
    {StrCode("pudding"), 3},
    {StrCode("meat"), 2},
};

// ---- the carrier table ----

// A carrier slot drawn from the weighted list.
constexpr StringCode kRandomSlot = 0;
// A carrier slot that becomes a food: pudding or meat.
constexpr StringCode kFoodSlot = 123;

struct CarrierRow {
    int32_t carrierKind;
    StringCode first;
    StringCode second;
    StringCode exclusions[kDropExclusionSlots];  // ended by 0
    bool fixed;                                  // the two slots are given as they stand
};

// Row 0 also serves every carrier kind that is not in the table. The
// comments name the carriers: scenario and stage, "tutorial" or the mid-boss.
constexpr CarrierRow kCarriers[] = {
    {0, StrCode("meat"), StrCode("bomb"), {}, true},                 // tutorial
    {101, kFoodSlot, kRandomSlot, {}, false},                        // 1-1
    {201, kRandomSlot, kRandomSlot, {}, false},                      // 1-2
    {202, kFoodSlot, kRandomSlot, {kItemHealSmall}, false},          // 1-2
    {301, kRandomSlot, kRandomSlot, {}, false},                      // 1-3
    {302, kFoodSlot, kRandomSlot, {kItemHealSmall}, false},          // 1-3
    {303, kRandomSlot, kRandomSlot, {}, false},                      // 1-3
    {401, StrCode("bomb"), kRandomSlot, {}, false},                  // 1-4 first mid-boss
    {402, StrCode("1up"), kRandomSlot, {StrCode("magnet")}, false},  // 1-4 second mid-boss
    {403, kFoodSlot, kRandomSlot, {kItemHealSmall, kItemPowerUp10, StrCode("magnet")}, false},  // 1-4
    {2301, kItemHealFull, kItemMaxHpUp, {}, true},                   // 2-3 mid-boss
};

// The drop ban: while it is held carriers drop nothing.
constexpr StringCode kDropBanItem = kItemSc1Reward;

// On an enemy this flag marks one that walks the other way round; its drops drift right.
constexpr uint64_t kReversedOwner = kEntityDirectDamage;

GameControl& game() { return GameControl::GetInstance(); }

// The overflow dummy stands in for an item that cannot be made.
Entity* lostItem(const char* operation) {
    Log::Error(operation, "no owner to drop from; nothing is dropped");
    return &game().activeWorld().itemDummy;
}

// ---- pickDropItem ----

int32_t dropListTotal() {
    int32_t total = 0;
    for (const DropRow& row : kDropList) total += row.weight;
    return total;
}

// One weighted draw: the first row at which r, less the weights so far, is 0 or below.
int drawDropRow(int32_t total) {
    int32_t r = static_cast<int32_t>(game().rng.Next() % static_cast<uint32_t>(total));
    Log::Error("operator ()", "RNG: %d / %d", r, total);
    const int rows = static_cast<int>(std::size(kDropList));
    for (int i = 0; i < rows; ++i) {
        Log::Error("operator ()", "   : -%d", kDropList[i].weight);
        r -= kDropList[i].weight;
        if (r <= 0) {
            Log::Error("operator ()", "result: index %d", i);
            return i;
        }
    }
    return rows - 1;
}

bool excluded(StringCode item, const StringCode* exclusions) {
    if (exclusions == nullptr) return false;
    for (int i = 0; i < kDropExclusionSlots && exclusions[i] != 0; ++i)
        if (exclusions[i] == item) return true;
    return false;
}

// ---- buildDropCandidates ----

// The belt's stages and the spent doll count as the item they come from.
StringCode normalisedHeldCode(StringCode held) {
    switch (held) {
        case StrCode("belt0"):
        case StrCode("belt1"):
        case StrCode("belt2"):
        case StrCode("belt3"):
            return StrCode("belt");
        case StrCode("orsoline0"):
            return StrCode("orsoline");
        default:
            return held;
    }
}

const CarrierRow& carrierRow(int32_t carrierKind) {
    const CarrierRow* found = &kCarriers[0];
    for (const CarrierRow& row : kCarriers)
        if (row.carrierKind == carrierKind) found = &row;
    return *found;
}

// A food slot is pudding (1 in 5) or meat; it is drawn at random instead
// while the player holds a food already.
StringCode settleFood(StringCode slot, StringCode held) {
    if (slot != kFoodSlot) return slot;
    if (held == StrCode("meat") || held == StrCode("pudding")) return kRandomSlot;
    return game().rng.Range(0, 5) == 0 ? StrCode("pudding") : StrCode("meat");
}

// ---- dropPickup ----

// Numbers the small pickups standing on (x, y) 0, 1, 2, ... in pool order;
// returns the next number.
int32_t numberSmallPickupsOn(int x, int y) {
    const StringCode smallItem = StrCode("ap_smallitem");
    int32_t next = 0;
    for (Entity& e : game().activeWorld().items) {
        if (!e.isLive() || (e.flags & (kEntityConsumed | kEntityNoCollision)) != 0) continue;
        if (e.animationKey != smallItem || e.x != x || e.y != y) continue;
        e.animWork[0] = next++;
    }
    return next;
}

// The contract's running object is active: [P] drops feed it instead.
bool contractActive() {
    const StringCode exec = StrCode("mpItem_thepact_exec");
    for (Entity* p = findParticleByMovement(exec); p != nullptr; p = findParticleByMovement(exec, p))
        if (p->moveWork[0] == 1) return true;
    return false;
}

void setSmallPickupLook(Entity& item, int32_t kind) {
    switch (kind) {
        case kSmallPickupPower:
            if (contractActive()) {
                item.spriteId = kSmallPickupFeederFrame;
                item.pickupKey = StrCode("pu_pact_feeder");
            } else {
                item.spriteId = kSmallPickupPowerFrame;
                item.pickupKey = StrCode("pu_poweritem");
            }
            break;
        case kSmallPickupHeart:
            item.spriteId = kSmallPickupHeartFrame;
            item.pickupKey = StrCode("pu_heartitem");
            break;
        case kSmallPickupGraze:
            item.spriteId = kSmallPickupGrazeFrame;
            item.pickupKey = StrCode("pu_grazeitem");
            break;
        default:
            return;  // an unknown kind keeps no look and no pickup
    }
    item.kind = kSmallPickupGroup;
}

StringCode choicePickupKey(int32_t choiceKind) {
    switch (choiceKind) {
        case kDropChoiceGroup1: return StrCode("pu_uniqueitem_1");
        case kDropChoiceGroup2: return StrCode("pu_uniqueitem_2");
        default: return StrCode("pu_uniqueitem");
    }
}

}  // namespace

StringCode pickDropItem(StringCode heldCode, StringCode avoidA, StringCode avoidB,
                        const StringCode* exclusions) {
    const int32_t total = dropListTotal();
    if (total <= 0) return 0;
    for (int draw = 0; draw < kDropMaxDraws; ++draw) {
        const StringCode item = kDropList[drawDropRow(total)].item;
        if (item == heldCode || item == avoidA || item == avoidB) continue;
        if (!isSpecialItemUnlocked(item) || excluded(item, exclusions)) continue;
        return item;
    }
    // Handing out an item the player holds or may not have would be worse than nothing.
    Log::Error("pickDropItem", "every one of %d draws was rejected; no item is offered", kDropMaxDraws);
    return 0;
}

void buildDropCandidates(StringCode& first, StringCode& second, int32_t carrierKind, StringCode heldCode) {
    if (heldCode == kCharmItemCode) {
        first = kItemPowerUp10;
        second = kItemHealSmall;
        return;
    }
    const StringCode held = normalisedHeldCode(heldCode);
    const CarrierRow& row = carrierRow(carrierKind);
    if (row.fixed) {
        first = row.first;
        second = row.second;
        return;
    }
    StringCode a = settleFood(row.first, held);
    StringCode b = settleFood(row.second, held);
    if (a == kRandomSlot || a == held) a = pickDropItem(held, 0, row.second, row.exclusions);
    if (b == kRandomSlot || b == held) b = pickDropItem(held, a, row.first, row.exclusions);
    first = a;
    second = b;
}

void dropCarrierItems(Entity* carrier, int32_t carrierKind, uint8_t facing) {
    GameControl& g = game();
    if (carrier == nullptr || g.simulating) return;
    const Entity& player = g.activeWorld().player;
    if (player.heldItem.code == kDropBanItem) return;
    StringCode first = 0;
    StringCode second = 0;
    buildDropCandidates(first, second, carrierKind, player.heldItem.code);
    // A candidate of 0 means no item could be drawn: an item of code 0 would
    // take the player's item for nothing.
    if (first != 0) dropItem(carrier, facing, first, kDropChoiceGroup1, carrier->x, carrier->y - 1);
    if (second != 0) dropItem(carrier, facing, second, kDropChoiceGroup2, carrier->x, carrier->y + 1);
}

Entity* dropPickup(Entity* owner, int32_t waitTurns, int32_t kind) {
    if (owner == nullptr) return lostItem("dropPickup");
    Entity* item = createItem();
    item->animWork[0] = numberSmallPickupsOn(owner->x, owner->y);
    item->attackLevel = 1;
    item->x = item->prevX = owner->x;
    item->y = item->prevY = owner->y;
    item->movementKey = StrCode("mp_xy_movement");
    item->moveWork[0] = (owner->flags & kReversedOwner) != 0 ? 1 : -1;  // columns a step
    item->moveWork[1] = 0;                                              // rows a step
    item->moveWork[2] = 1;                                              // a step every turn
    item->moveWork[3] = waitTurns;                                      // turns before the first step
    setSmallPickupLook(*item, kind);
    item->animationKey = StrCode("ap_smallitem");
    return item;
}

Entity* dropItem(Entity* owner, uint8_t facing, StringCode itemCode, int32_t choiceKind, int32_t x,
                 int32_t y) {
    if (owner == nullptr) return lostItem("dropItem");
    const GameControl& g = game();
    Entity* item = createItem();
    item->attackLevel = 1;
    item->x = x == kDropOwnerCell ? owner->x : x;
    item->y = std::clamp(y == kDropOwnerCell ? owner->y : y, -g.fieldExtentUp, g.fieldExtentDown);
    item->prevX = owner->x;
    item->prevY = owner->y;
    item->kind = kItemPickupGroup;
    item->spriteId = itemCode;
    item->heldItem.set(itemCode);
    item->heldItem.code = PrependStrCode("mpItem_", itemCode);
    item->movementKey = StrCode("mp_straight_movement");
    item->moveWork[0] = facing == kDropFacingRight ? -1 : 1;  // columns toward lower x a step
    item->moveWork[1] = 2;                                    // a step every 2 turns
    item->animationKey = StrCode("ap_generic_item");
    item->pickupKey = choicePickupKey(choiceKind);
    return item;
}
