/*
 * Runs the held item when the player uses it and acts on the handler's answer. useHeldItem refuses
 * an item that is still cooling down or has usesLeft at 0. Otherwise it calls the "mpItem_"
 * pattern for the item's code through PatternRegistry and maps the result through kResultTable. It
 * then sets the used and refused marks in the player's moveWork, and plays the refusal sound or
 * applies the beat-miss penalty as the outcome asks.
 */
#include "game/player/held_item_runner.h"

#include "engine/base/string_code.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"

namespace {

// The item-refused and item-used marks on the player (the turn control
// counts them down; the character drawings show them).
constexpr int kRefusedMark = 4;
constexpr int kUsedMark = 10;

struct ResultRow {
    int32_t result;
    HeldItemOutcome outcome;
};

// Searched linearly; each code appears once, and any other code, such as 8, gives None.
constexpr ResultRow kResultTable[] = {
    {kItemResultPassive, HeldItemOutcome::Refused},
    {kItemResultRefused, HeldItemOutcome::Refused},
    {kItemResultUsed, HeldItemOutcome::Used},
    {kItemResultRefusedFree, HeldItemOutcome::RefusedFree},
    {kItemResultFlowerUsed, HeldItemOutcome::Used},
    {kItemResultRefusedReserved4, HeldItemOutcome::Refused},
    {kItemResultRefusedReserved5, HeldItemOutcome::Refused},
    {kItemResultIceUsed, HeldItemOutcome::Used},
    {kItemResultUsedWithPenalty, HeldItemOutcome::UsedWithPenalty},
};

void playRefusalSound() { SoundControl::GetInstance().PlaySE(StrCode(kItemRefusalSound), 1.0, 1.0, -1, 0); }

void penalise() { GameControl::GetInstance().beatMissPenalty(false); }

void refuseWithPenalty(Entity& player) {
    playRefusalSound();
    player.moveWork[kRefusedMark] = 1;
    penalise();
}

}  // namespace

HeldItemOutcome heldItemOutcome(int32_t result) {
    for (const ResultRow& row : kResultTable)
        if (row.result == result) return row.outcome;
    return HeldItemOutcome::None;
}

void Entity::useHeldItem() {
    // An item still cooling down or used up is refused without running it.
    if (heldItem.cooldown > 0 || heldItem.usesLeft == 0) {
        refuseWithPenalty(*this);
        return;
    }
    const StringCode key = PrependStrCode("mpItem_", heldItem.code);
    // The handler gets a null second entity. An unregistered key comes back as 0 and ends as a
    // penalised refusal.
    const int32_t result = PatternRegistry::GetInstance().callItemPattern(this, nullptr, key);
    switch (heldItemOutcome(result)) {
        case HeldItemOutcome::Used:
            moveWork[kUsedMark] = 1;
            break;
        case HeldItemOutcome::RefusedFree:
            playRefusalSound();
            moveWork[kRefusedMark] = 1;
            break;
        // Unlike Refused, no sound plays here.
        case HeldItemOutcome::UsedWithPenalty:
            moveWork[kUsedMark] = 1;
            moveWork[kRefusedMark] = 1;
            penalise();
            break;
        case HeldItemOutcome::Refused:
            refuseWithPenalty(*this);
            break;
        case HeldItemOutcome::None:
            break;
    }
}
