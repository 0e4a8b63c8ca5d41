#pragma once
// The flower character's five level tables. The flower counter (the player's
// chargeCounter) picks a level of the held flower's table; using the flower
// runs that level's effects (game/player/flower_items.h).
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/base/string_code.h"

inline constexpr int kFlowerEffectSlots = 4;

// An effect handler's key: "PlayerBixie::flowerFx_" followed by the effect's name.
constexpr StringCode flowerEffectCode(const char* effectName) {
    return PrependStrCode("PlayerBixie::flowerFx_", StrCode(effectName));
}

struct FlowerLevel {
    int32_t threshold;  // flower points at which the level starts within a cycle; the last one is the cycle
    int32_t colour;     // 0xRRGGBB
    StringCode text;    // the level's text
    StringCode icon;    // the level's icon sprite
    StringCode effect[kFlowerEffectSlots];  // effect-handler codes, 0 = none; the first is always set
};

class FlowerTable {
public:
    // Keeps its own copy of the levels, in the order given (rising thresholds).
    FlowerTable(StringCode code, uint8_t flag, std::initializer_list<FlowerLevel> levels);

    StringCode code;
    uint8_t flag;  // 1: paying more than 8 full cycles awards "sc2-supercharge-flower"
    const std::vector<FlowerLevel>& levels() const { return levels_; }
    // The cycle length: the last level's threshold.
    int32_t cycle() const { return levels_.back().threshold; }

private:
    std::vector<FlowerLevel> levels_;
};

// The level counter k selects: the last level whose threshold is at most
// k mod cycle; below the first threshold the last level once k has run at
// least one full cycle, else none (-1).
int flowerLevelIndex(const FlowerTable& table, int32_t counter);
// The same as a level; null for none.
const FlowerLevel* flowerLevelOf(const FlowerTable& table, int32_t counter);

// The five tables, built before main in this order and never changed.
extern const FlowerTable kFlowerTableNormal;
extern const FlowerTable kFlowerTableNewbie;
extern const FlowerTable kFlowerTableGraze;
extern const FlowerTable kFlowerTableCharge;
extern const FlowerTable kFlowerTableWhite;

// The table of a held flower, by its item code: "flowerNormal",
// "flowerNewbie", "flowerGraze" and "flowerCharge" their own, any other code
// the white table. Meant for the status panels and item menus; the flower
// items name their tables directly.
const FlowerTable& flowerTableForItem(StringCode heldItemCode);
