/*
 * Keeps each character type's turn hooks in a three-row table, along with one freeze-spreading
 * step; registration fills them and the turn reads them.
 */
#include "game/world/rhythm/character_turn_rules.h"

namespace {

// One row a character type: first, flower, ice.
constexpr int32_t kCharacterTypeCount = 3;

// Unchecked index: both callers bound-check it first, and the static table starts with null hooks.
CharacterTurnRules& row(int32_t characterType) {
    static CharacterTurnRules table[kCharacterTypeCount];
    return table[characterType];
}

}  // namespace

void registerCharacterTurnRules(int32_t characterType, const CharacterTurnRules& rules) {
    if (characterType < 0 || characterType >= kCharacterTypeCount) return;
    row(characterType) = rules;
}

namespace {
FreezeSpreadStep freezeSpreadStep = nullptr;
}  // namespace

void registerFreezeSpreadStep(FreezeSpreadStep step) { freezeSpreadStep = step; }

void spreadFreeze() {
    if (freezeSpreadStep != nullptr) freezeSpreadStep();
}

const CharacterTurnRules& characterTurnRules(int32_t characterType) {
    // Out-of-range types get this shared empty rule set, whose hooks are null.
    static const CharacterTurnRules none;
    if (characterType < 0 || characterType >= kCharacterTypeCount) return none;
    return row(characterType);
}
