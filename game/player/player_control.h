#pragma once
// The player's per-turn control, shared by every character: the judged input
// of a beat becomes a move, a charge, an item use or an attack. The outcome
// of the turn is left in the player's work integers for the character
// drawings of the following frames.
#include <cstdint>
#include <functional>

struct Entity;

// The player's work integers (moveWork) as the turn control leaves them.
enum PlayerWorkSlot : int {
    kPlayerChargeState = 0,   // a PlayerChargeState
    kPlayerCombo = 1,         // consecutive turns whose attack hit
    kPlayerGrazeIdle = 2,     // turns since graze points, [P] or ice points last rose
    kPlayerLastGraze = 3,     // graze points at the end of the previous turn
    kPlayerItemRefused = 4,   // set by the held-item runner, counts down
    kPlayerDoubleCharge = 5,  // set when a second charge was pressed, counts down
    kPlayerAttackSide = 6,    // -1 left, 0 none, +1 right
    kPlayerMoveBits = 7,      // the input bits of the last move
    kPlayerBlockedTurns = 8,  // pressed a direction, stayed put and hit nothing
    kPlayerAttackShown = 9,   // -1, a charge type, or kGloveAttackShownA / B
    kPlayerItemUsed = 10,     // set by the held-item runner, counts down
};

enum PlayerChargeState : int32_t {
    kChargeNone = 0,
    kChargeReady = 1,
    kChargeGloveReady = 2,
};

// The charge types of Entity::chargeType.
enum ChargeType : int32_t {
    kChargeWide = 1,
    kChargeSpear = 2,
    kChargeMulti = 3,
};

// kPlayerAttackShown without an attack or after a plain one.
inline constexpr int32_t kNoAttackShown = -1;
// kPlayerAttackShown after a glove attack: one of two poses.
inline constexpr int32_t kGloveAttackShownA = 1000;
inline constexpr int32_t kGloveAttackShownB = 1001;

// Graze points never fall below this while the glove is held.
inline constexpr int32_t kGloveGrazeFloor = 200;

// The gauge a charge attack of the player's current charge type costs: 4
// once that type's level reaches 5, else 5.
int32_t chargeCost(const Entity& player);
// The most the gauge holds: twice the cost plus one.
int32_t chargeGaugeCap(const Entity& player);

// One attack along a row, as resolveAttack takes it; returns the
// number of enemies hit.
using AttackResolver = std::function<int32_t(int32_t direction, int32_t combo, int32_t kind, int32_t reach,
                                             int32_t row, int32_t extraLevel, double multiplier)>;

// One turn of the player, every attack going through `resolve`.
int32_t playerTurn(Entity* player, const AttackResolver& resolve);
// The movement pattern "mp_player": one turn, attacking through
// resolveAttack. Always returns 0.
int32_t mp_player(Entity* player);
