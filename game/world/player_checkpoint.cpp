/*
 * Copies the player's stats and both held items into a PracticeCheckpoint and back, field by
 * field. checkpointValuesOf and applyCheckpointValues are mirror images, so a field added to one
 * must be added to the other or it will not survive a save and load. Several fields are paired
 * under different names (defence with damageReduction, chargeCounter with flowerCounter,
 * chargeGauge with attackCooldown). Saving and loading act on the live world's player and do
 * nothing while the game is simulating.
 */
#include "game/world/player_checkpoint.h"

#include "game/world/entity.h"
#include "game/world/game_control.h"

namespace {

// The braced values follow CheckpointItem's field order (cooldownRemaining, cooldownLength,
// itemCode, maxUses, usesLeft, extra1, extra2), which ApplyItem reads back by name.
CheckpointItem ItemValues(const HeldItem& item) {
    return {item.cooldown, item.cooldownLength, item.code, item.maxUses, item.usesLeft, item.tally, item.spare};
}

void ApplyItem(const CheckpointItem& v, HeldItem& item) {
    item.cooldown = v.cooldownRemaining;
    item.cooldownLength = v.cooldownLength;
    item.code = v.itemCode;
    item.maxUses = v.maxUses;
    item.usesLeft = v.usesLeft;
    item.tally = v.extra1;
    item.spare = v.extra2;
}

}  // namespace

PracticeCheckpoint checkpointValuesOf(const Entity& p) {
    PracticeCheckpoint v;
    v.hp = p.hp;
    v.maxHp = p.maxHp;
    v.guardTurns = p.guardTurns;
    v.attackLevel = p.attackLevel;
    v.damageReduction = p.defence;
    v.powerPoints = p.power;
    v.grazePoints = p.grazePoints;
    v.damageCut = p.damageCut;
    v.grazeBonus = p.grazeBonus;
    v.characterKind = p.characterKind;
    v.flowerCounter = p.chargeCounter;
    v.chargeAttackType = p.chargeType;
    v.wideLevel = p.wideLevel;
    v.spearLevel = p.spearLevel;
    v.multiLevel = p.multiLevel;
    v.attackCooldown = p.chargeGauge;
    v.heldItem = ItemValues(p.heldItem);
    v.secondItem = ItemValues(p.heldItem2);
    return v;
}

void applyCheckpointValues(const PracticeCheckpoint& v, Entity& p) {
    p.hp = v.hp;
    p.maxHp = v.maxHp;
    p.guardTurns = v.guardTurns;
    p.attackLevel = v.attackLevel;
    p.defence = v.damageReduction;
    p.power = v.powerPoints;
    p.grazePoints = v.grazePoints;
    p.damageCut = v.damageCut;
    p.grazeBonus = v.grazeBonus;
    p.characterKind = v.characterKind;
    p.chargeCounter = v.flowerCounter;
    p.chargeType = v.chargeAttackType;
    p.wideLevel = v.wideLevel;
    p.spearLevel = v.spearLevel;
    p.multiLevel = v.multiLevel;
    p.chargeGauge = v.attackCooldown;
    ApplyItem(v.heldItem, p.heldItem);
    ApplyItem(v.secondItem, p.heldItem2);
}

void savePracticeCheckpoint(StringCode key, int slot) {
    GameControl& game = GameControl::GetInstance();
    // During simulation the player may not hold the real state, so nothing is stored.
    if (game.simulating) return;
    storePracticeCheckpoint(key, slot, checkpointValuesOf(game.liveWorld.player));
}

void loadPracticeCheckpoint(StringCode key, int slot) {
    GameControl& game = GameControl::GetInstance();
    if (game.simulating) return;
    PracticeCheckpoint values;
    // If reading fails, the player is left unchanged.
    if (readPracticeCheckpoint(key, slot, values)) applyCheckpointValues(values, game.liveWorld.player);
}
