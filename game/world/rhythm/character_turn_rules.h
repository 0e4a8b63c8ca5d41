#pragma once
// What one character adds to the generic turn. The turn knows no character:
// each character registers its rules at start-up (the game's owner runs the
// registrations) and the turn asks for the rules of the run's character.
#include <cstdint>

struct Entity;

struct CharacterTurnRules {
    // After the player was struck this turn (also by a blow that did no
    // damage).
    void (*afterHit)(Entity& player) = nullptr;
    // The turn's graze charge: 2.5 a graze up to 6, halved when a hit dealt
    // damage.
    void (*grazeCharge)(Entity& player, double amount) = nullptr;
};

// Replaces the rules of `characterType` (a CharacterType); other types are
// ignored.
void registerCharacterTurnRules(int32_t characterType, const CharacterTurnRules& rules);
// The rules of `characterType`; no rules for a type that registered none or
// is out of range.
const CharacterTurnRules& characterTurnRules(int32_t characterType);

// One spreading step of a freeze over the bullets of the active world; the
// ice character's items lay freezes, but the turn runs the step whatever the
// run's character (once before the moves, three times after the bullets
// moved). Returns the bullets it froze; none is registered: no step.
using FreezeSpreadStep = int32_t (*)();
void registerFreezeSpreadStep(FreezeSpreadStep step);
void spreadFreeze();
