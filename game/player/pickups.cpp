#include "game/player/pickups.h"

#include <algorithm>
#include <iterator>

#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "game/player/ice_character.h"
#include "game/player/item_codes.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

// Colours of the item-get bursts (0 leaves the particle's own colour).
constexpr int32_t kBurstPlain = 0;
constexpr int32_t kBurstGuard = 0x00ffff;
constexpr int32_t kBurstFeeder = 0xffcc00;
constexpr int32_t kBurstGraze = 0xff6600;
constexpr int32_t kBurstHeart = 0xffff00;
constexpr int32_t kBurstItem = 0x0088ff;
constexpr int kBurstCount = 4;
constexpr int kGrazeSparkCount = 16;

// The player's work integer counting turns without a graze.
constexpr int kGrazeIdleTurns = 2;
// Graze points of a [G] on top of the graze bonus, and the ice character's ceiling.
constexpr int32_t kGrazePickupPoints = 160;
constexpr int32_t kIceGrazeCeiling = 1100;
// A [P] to the ice character: charge units and ice points.
constexpr double kIcePowerCharge = 10.0;
constexpr int kIcePowerPoints = 10;
// Guard turns a completed belt cycle may stack up to.
constexpr int32_t kBeltGuardLimit = 3;
// The contract's running object counts the feeders it was given here.
constexpr int kContractFedSlot = 1;
// A spawner waiting for the player's choice holds this in its last work integer.
constexpr int kChoiceSlot = kEntityWorkSlots - 1;
constexpr int32_t kChoiceWaiting = -1;

constexpr StringCode kChoiceKeys[] = {
    StrCode("pu_uniqueitem_1"), StrCode("pu_uniqueitem_2"), StrCode("pu_uniqueitem_3"),
    StrCode("pu_uniqueitem_4"), StrCode("pu_uniqueitem_5"), StrCode("pu_uniqueitem_6"),
    StrCode("pu_uniqueitem_7"),
};

GameControl& game() {
    return GameControl::GetInstance();
}

void playSE(const char* name, double volume, double rate, int perFrameLimit = -1) {
    SoundControl::GetInstance().PlaySE(StrCode(name), volume, rate, perFrameLimit, 0);
}

void burstAt(int x, int y, int32_t colour, int count) {
    for (int i = 0; i < count; ++i) {
        Entity* p = createParticle(StrCode("ap_itemget_particle"));
        p->x = p->prevX = x;
        p->y = p->prevY = y;
        p->animWork[0] = colour;
    }
}

void lowerGrazeIdle(Entity* player) {
    player->moveWork[kGrazeIdleTurns] = std::max(0, player->moveWork[kGrazeIdleTurns] - 1);
}

// ---- the belt's cycle ----

struct BeltStep {
    StringCode from;
    StringCode to;
};

constexpr BeltStep kBeltSteps[] = {
    {StrCode("belt"), StrCode("belt1")},
    {StrCode("belt1"), StrCode("belt2")},
    {StrCode("belt2"), StrCode("belt3")},
};

// Each [P] moves a held belt one code on; the last code turns the cycle
// into a guard turn while fewer than three are stored. Only the code
// changes: the slot's cooldown and uses stay.
void advanceBelt(Entity* player) {
    HeldItem& slot = player->heldItem;
    for (const BeltStep& step : kBeltSteps) {
        if (slot.code == step.from) {
            slot.code = step.to;
            return;
        }
    }
    if (slot.code != StrCode("belt3") || player->guardTurns >= kBeltGuardLimit) return;
    slot.code = StrCode("belt");
    player->guardTurns += 1;
    playSE("heal", 1.0, 1.1);
    burstAt(player->x, player->y, kBurstGuard, kBurstCount);
}

// ---- one-off items ----

enum class OneOffEffect {
    MaxHp,       // maximum HP + amount (thousandths) while it is above 0
    Heal,        // heal amount whole HP
    HealHalf,    // heal half the maximum HP
    Power,       // amount [P]
    Levels,      // amount attack levels, direct
    ChargeType,  // charge type chargeType at level 1 at least, then + amount levels
};

struct OneOffRow {
    StringCode code;
    OneOffEffect effect;
    int32_t amount;
    int32_t chargeType;  // 1 wide, 2 spear, 3 multi; 0 for the others
};

constexpr OneOffRow kOneOffItems[] = {
    {kItemMaxHpUp, OneOffEffect::MaxHp, 5000, 0},
    {kItemHealSmall, OneOffEffect::Heal, 5, 0},
    {kItemHealHalf, OneOffEffect::HealHalf, 0, 0},
    {kItemHealFull, OneOffEffect::Heal, 9999, 0},
    {kItemPowerUp10, OneOffEffect::Power, 10, 0},
    {kItemPowerUp30, OneOffEffect::Power, 30, 0},
    {kItemLevelUp1, OneOffEffect::Levels, 1, 0},
    {kItemLevelUp2, OneOffEffect::Levels, 2, 0},
    {kItemLevelUp3, OneOffEffect::Levels, 3, 0},
    {kItemWideAttack, OneOffEffect::ChargeType, 0, 1},
    {kItemWideAttackPlus, OneOffEffect::ChargeType, 2, 1},
    {kItemSpearAttack, OneOffEffect::ChargeType, 0, 2},
    {kItemSpearAttackPlus, OneOffEffect::ChargeType, 2, 2},
    {kItemMultiAttack, OneOffEffect::ChargeType, 0, 3},
    {kItemMultiAttackPlus, OneOffEffect::ChargeType, 2, 3},
};

const OneOffRow* oneOffRow(StringCode code) {
    for (const OneOffRow& row : kOneOffItems)
        if (row.code == code) return &row;
    return nullptr;
}

int32_t& chargeLevel(Entity* player, int32_t chargeType) {
    switch (chargeType) {
        case 1:
            return player->wideLevel;
        case 2:
            return player->spearLevel;
        default:
            return player->multiLevel;
    }
}

void applyChargeType(Entity* player, const OneOffRow& row) {
    playSE("charge-type-swoosh", 0.6, 0.6);
    playSE("charge-type-chime", 1.0, 1.0);
    player->chargeType = row.chargeType;
    int32_t& level = chargeLevel(player, row.chargeType);
    level = std::max(level, 1) + row.amount;
}

void applyOneOff(Entity* player, const OneOffRow& row) {
    switch (row.effect) {
        case OneOffEffect::MaxHp:
            playSE("heal", 1.0, 0.9);
            if (player->maxHp > 0) player->maxHp += row.amount;
            break;
        case OneOffEffect::Heal:
            playSE("heal", 1.0, 1.1);
            player->heal(row.amount, true);
            break;
        case OneOffEffect::HealHalf:
            playSE("heal", 1.0, 1.1);
            player->heal(player->maxHp / 2, false);
            break;
        case OneOffEffect::Power:
            player->addPower(row.amount, 0, false);
            break;
        case OneOffEffect::Levels:
            player->addPower(0, row.amount, true);
            break;
        case OneOffEffect::ChargeType:
            applyChargeType(player, row);
            break;
    }
}

// ---- held items ----

bool holdsAnItem(const HeldItem& slot) {
    return slot.code != 0 && slot.code != StrCode("0") && slot.code != StrCode("");
}

// Every field of the slot but useCount, which stays with its owner.
void copySlotState(HeldItem& to, const HeldItem& from) {
    to.code = from.code;
    to.cooldown = from.cooldown;
    to.cooldownLength = from.cooldownLength;
    to.usesLeft = from.usesLeft;
    to.maxUses = from.maxUses;
    to.tally = from.tally;
    to.spare = from.spare;
}

// The old item goes back on the field one column left of the player, with
// its slot state; it can be collected from the next turn on.
void dropHeldItem(Entity* player) {
    Entity* old =
        dropItem(player, kDropFacingLeft, player->heldItem.code, kDropPlain, player->x - 1, player->y);
    copySlotState(old->heldItem, player->heldItem);
    old->flags |= kEntityFrozen | kEntityPickedUp;
}

// A free slot in the item pool, for a held item to be dropped into.
bool itemPoolHasRoom() {
    const World& w = game().activeWorld();
    return std::any_of(std::begin(w.items), std::end(w.items), [](const Entity& e) { return !e.isLive(); });
}

// Taking `item` would swap out a held item that has nowhere to go: the
// player keeps it and the new item stays where it lies.
bool swapHasNoRoom(const Entity* player, const Entity* item) {
    return oneOffRow(item->spriteId) == nullptr && holdsAnItem(player->heldItem) && !itemPoolHasRoom();
}

void swapHeldItem(Entity* player, Entity* item) {
    if (holdsAnItem(player->heldItem)) dropHeldItem(player);
    copySlotState(player->heldItem, item->heldItem);
    player->heldItem.code = item->spriteId;
}

void markObtained(StringCode code) {
    // The save store lies outside the world: the graze simulation leaves it alone.
    if (game().simulating) return;
    GameStore().GetInt(ObtainedItemCategory, code) = 1;
}

int32_t collectChoice(Entity* player, Entity* item, int32_t group) {
    // A refused choice takes nothing, so the other offers stay too.
    if (swapHasNoRoom(player, item)) return kPickupLeftWhereItLies;
    clearOtherChoiceItems(group);
    return pu_uniqueitem(player, item);
}

}  // namespace

int32_t pu_poweritem(Entity* player, Entity* item) {
    lowerGrazeIdle(player);
    burstAt(item->x, item->y, kBurstPlain, kBurstCount);
    if (game().characterType == kCharacterIce) {
        addIceCharge(player, false, kIcePowerCharge);
        addIcePoints(player, kIcePowerPoints);
        return 0;
    }
    advanceBelt(player);
    player->addPower(1, 0, false);
    return 0;
}

int32_t pu_pact_feeder(Entity* player, Entity* item) {
    playSE("feeder", 1.0, 1.0, 1);
    if (Entity* contract = findParticleByMovement(StrCode("mpItem_thepact_exec")))
        contract->moveWork[kContractFedSlot] += 1;
    lowerGrazeIdle(player);
    burstAt(item->x, item->y, kBurstFeeder, kBurstCount);
    return 0;
}

int32_t pu_grazeitem(Entity* player, Entity* item) {
    player->grazePoints += player->grazeBonus + kGrazePickupPoints;
    if (game().characterType == kCharacterIce)
        player->grazePoints = std::min(player->grazePoints, kIceGrazeCeiling);
    burstAt(item->x, item->y, kBurstGraze, kBurstCount);
    burstAt(item->x, item->y, kWhite, kGrazeSparkCount);
    return 0;
}

int32_t pu_heartitem(Entity* player, Entity*) {
    playSE("heal", 1.0, 1.1, 1);
    player->heal(1, true);
    burstAt(player->x, player->y, kBurstHeart, kBurstCount);
    return 0;
}

int32_t pu_uniqueitem(Entity* player, Entity* item) {
    if (swapHasNoRoom(player, item)) return kPickupLeftWhereItLies;
    const StringCode code = item->spriteId;
    markObtained(code);
    if (const OneOffRow* row = oneOffRow(code))
        applyOneOff(player, *row);
    else
        swapHeldItem(player, item);
    burstAt(item->x, item->y, kBurstItem, kBurstCount);
    return 0;
}

void clearOtherChoiceItems(int32_t group) {
    const auto first = std::begin(kChoiceKeys);
    const auto last = std::end(kChoiceKeys);
    const StringCode own =
        group >= 1 && group <= static_cast<int32_t>(std::size(kChoiceKeys)) ? kChoiceKeys[group - 1] : 0;
    World& w = game().activeWorld();
    for (Entity& e : w.items) {
        if (!e.isLive() || e.pickupKey == own) continue;
        if (std::find(first, last, e.pickupKey) != last) e.flags = 0;
    }
    for (Entity& s : w.spawners)
        if (s.isLive() && s.moveWork[kChoiceSlot] == kChoiceWaiting) s.moveWork[kChoiceSlot] = group;
}

int32_t pu_uniqueitem_1(Entity* player, Entity* item) {
    return collectChoice(player, item, 1);
}
int32_t pu_uniqueitem_2(Entity* player, Entity* item) {
    return collectChoice(player, item, 2);
}
int32_t pu_uniqueitem_3(Entity* player, Entity* item) {
    return collectChoice(player, item, 3);
}
int32_t pu_uniqueitem_4(Entity* player, Entity* item) {
    return collectChoice(player, item, 4);
}
int32_t pu_uniqueitem_5(Entity* player, Entity* item) {
    return collectChoice(player, item, 5);
}
int32_t pu_uniqueitem_6(Entity* player, Entity* item) {
    return collectChoice(player, item, 6);
}
int32_t pu_uniqueitem_7(Entity* player, Entity* item) {
    return collectChoice(player, item, 7);
}
