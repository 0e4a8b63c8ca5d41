/*
 * Copies the live player's stats into a PracticeCheckpoint and back, and saves or loads them
 * through the practice-checkpoint store. Both directions walk the same pair list in Pairs, so a
 * field added there is read and written alike. Only the lambda passed in decides which side of
 * each pair is assigned.
 */
#include "game/training/player_checkpoint.h"

#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"

namespace {

// One list of (entity field, checkpoint value) pairs serves both directions.
template <typename Slot, typename Item, typename Fn>
void ItemPairs(Slot& item, Item& v, Fn&& pair) {
    pair(item.cooldown, v.cooldownRemaining);
    pair(item.cooldownLength, v.cooldownLength);
    pair(item.code, v.itemCode);
    pair(item.maxUses, v.maxUses);
    pair(item.usesLeft, v.usesLeft);
    pair(item.tally, v.extra1);
    pair(item.spare, v.extra2);
}

// Sixteen player fields plus two held-item slots of seven fields each make the 30 checkpoint
// values. chargeCounter and chargeGauge map onto checkpoint fields with other names.
template <typename Player, typename Values, typename Fn>
void Pairs(Player& p, Values& v, Fn&& pair) {
    pair(p.hp, v.hp);
    pair(p.maxHp, v.maxHp);
    pair(p.guardTurns, v.guardTurns);
    pair(p.attackLevel, v.attackLevel);
    pair(p.defence, v.damageReduction);
    pair(p.power, v.powerPoints);
    pair(p.grazePoints, v.grazePoints);
    pair(p.damageCut, v.damageCut);
    pair(p.grazeBonus, v.grazeBonus);
    pair(p.characterKind, v.characterKind);
    pair(p.chargeCounter, v.flowerCounter);
    pair(p.chargeType, v.chargeAttackType);
    pair(p.wideLevel, v.wideLevel);
    pair(p.spearLevel, v.spearLevel);
    pair(p.multiLevel, v.multiLevel);
    pair(p.chargeGauge, v.attackCooldown);  // the first of the two cooldowns
    ItemPairs(p.heldItem, v.heldItem, pair);
    ItemPairs(p.heldItem2, v.secondItem, pair);
}

}  // namespace

PracticeCheckpoint checkpointValuesOf(const Entity& player) {
    PracticeCheckpoint v;
    Pairs(player, v, [](const auto& field, auto& value) { value = field; });
    return v;
}

void applyCheckpointValues(const PracticeCheckpoint& values, Entity& player) {
    Pairs(player, values, [](auto& field, const auto& value) { field = value; });
}

void savePracticeCheckpoint(StringCode key, int slot) {
    GameControl& game = GameControl::GetInstance();
    // During the simulation the store is never written.
    if (game.simulating) return;
    storePracticeCheckpoint(key, slot, checkpointValuesOf(game.liveWorld->player));
}

void loadPracticeCheckpoint(StringCode key, int slot) {
    GameControl& game = GameControl::GetInstance();
    if (game.simulating) return;
    PracticeCheckpoint values;
    // A missing or undecodable checkpoint leaves the player unchanged, because
    // readPracticeCheckpoint then returns false and nothing is applied.
    if (readPracticeCheckpoint(key, slot, values)) applyCheckpointValues(values, game.liveWorld->player);
}
