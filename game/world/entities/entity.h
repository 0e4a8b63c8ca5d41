#pragma once
// The one record of every object of a world: the player, enemies and bosses,
// projectiles, items, particles and spawners (stage and event scripts), and
// the player snapshots of the game object. It has no virtual operations: its
// behaviour comes from the pattern keys it carries, looked up in the pattern
// registry. Worlds are copied byte-wise, so the record holds handles and
// codes, never pointers. HP values are fixed point, 1000 = 1 HP.
#include <cstdint>
#include <type_traits>

#include "engine/base/string_code.h"
#include "game/world/entities/held_item.h"

// Low 22 bits a serial (never 0 for a live entity), high 10 bits the slot.
using EntityHandle = uint32_t;

inline constexpr int kEntityHandleSerialBits = 22;
inline constexpr uint32_t kEntityHandleSerialMask = (1u << kEntityHandleSerialBits) - 1;

// Flag bits of Entity::flags (only the low 32 bits carry flags).
enum EntityFlag : uint64_t {
    kEntityLive = 0x1,
    kEntityPickedUp = 0x2,          // pickup marker of the current turn
    kEntityDying = 0x4,
    kEntityKilled = 0x8,            // killed this turn
    kEntityGrazed = 0x10,           // projectile already grazed
    kEntityWrapped = 0x20,          // moved from the last column to the first this turn
    kEntityBossTurn = 0x40,
    kEntityFinished = 0x80,
    kEntityGuarded = 0x100,         // takes no damage, skipped by hits
    kEntityConsumed = 0x200,        // a projectile that hit; freed at the next turn start
    kEntityKnockedOut = 0x400,      // the game-over screen is showing
    kEntityFrozen = 0x800,          // frozen this turn: does not move
    kEntityNoDeath = 0x1000,        // does not die when HP falls below 1
    kEntityNotConsumed = 0x2000,    // projectile not consumed by a hit
    kEntityNoCollision = 0x4000,
    kEntityTalkPause = 0x8000,      // pauses during talk scenes
    kEntitySkipProjectiles = 0x10000,  // with kEntityGuarded: the player skips projectile tests
    kEntityLinkedDamage = 0x20000,
    kEntityNew = 0x40000,           // takes its first turn in the new-entities pass
    kEntityLateProjectile = 0x80000,  // moves after all projectiles, keeping its preset previous cell
    // Shared cell, marked by boss handlers each turn: on the boss (on Gaela
    // of the stage-4 pair) and on the player (on Pelia); the contact bit
    // is kept by whoever reads them: either bit was set.
    kEntitySharedCellBoss = 0x100000,
    kEntitySharedCellPlayer = 0x200000,
    kEntityContactSeen = 0x400000,
    kEntityFirstGroup = 0x800000,
    kEntityLastGroup = 0x1000000,
    kEntityEnemyMoved = 0x2000000,
    kEntityQuietHit = 0x20000000,
    kEntityWideHit = 0x40000000,    // hit by a wide or multi attack this turn
    kEntityDirectDamage = 0x80000000,
};

// What beginTurn keeps of the low flag word: clears the pickup marker,
// killed, wrapped, frozen, quiet-hit and wide-hit bits.
inline constexpr uint32_t kEntityTurnFlagsKept = 0x9FFFF7D5u;

// Edge grids cover cells -4..4 on both axes.
inline constexpr int kEdgeGridMin = -4;
inline constexpr int kEdgeGridMax = 4;

inline constexpr int kEntityWorkSlots = 20;

// Input bits of the turn.
inline constexpr uint32_t kInputLeft = 1;
inline constexpr uint32_t kInputRight = 2;
inline constexpr uint32_t kInputUp = 4;
inline constexpr uint32_t kInputDown = 8;
inline constexpr uint32_t kInputCharge = 3;
inline constexpr uint32_t kInputItem = 12;

struct Entity {
    EntityHandle handle;     // 0 when free
    uint64_t flags;
    int32_t work;            // a general integer of the patterns
    int32_t x, y;            // current cell
    int32_t prevX, prevY;    // cell at turn start
    // [i][j]: the edge between columns i-4 and i-3 in row j-4; +1 crossed
    // towards greater x this turn, -1 towards smaller x.
    int32_t crossV[8][9];
    // [i][j]: the edge between rows j-4 and j-3 in column i-4; +1 crossed
    // towards greater y, -1 towards smaller y.
    int32_t crossH[9][8];
    int32_t hp, prevHp, maxHp, prevMaxHp;
    int32_t damageCut;       // per mille of damage removed by takeDamage
    double attackMultiplier;
    uint8_t knockRight, knockLeft;          // struck this turn by an attack moving right / left
    uint8_t prevKnockRight, prevKnockLeft;  // their values of the previous turn
    uint8_t noSurvival;      // no last-stand survival and no low-HP warning this turn
    int32_t guardTurns, prevGuardTurns;
    int32_t attackLevel;     // projectiles: the damage they deal, in whole HP
    int32_t defence;         // whole HP subtracted from incoming damage
    int32_t prevAttackLevel, prevDefence;
    int32_t general;         // a further general integer
    StringCode kind;         // sprite family
    StringCode spriteId;
    HeldItem heldItem;
    HeldItem heldItem2;      // only cleared by reset
    int32_t chargeDamageTaken, offRowHits, ownRowHits;
    int32_t wideHitTurns;    // turns in which a wide or multi attack hit it
    uint32_t inputBits;
    int32_t power;           // [P]
    int32_t grazePoints, grazeBonus;
    int32_t prevPower, prevGrazePoints;
    int32_t hitTimer, itemTimer, shieldTimer;  // turns, counted down at turn start
    int32_t inputGrade;
    int32_t characterKind;   // 0, 1 flower character, 2 ice character
    int32_t chargeCounter, prevChargeCounter;  // flower counter / charge points
    int32_t icePoints, prevIcePoints;
    int32_t chargeType;      // 1 wide, 2 spear, 3 multi
    int32_t wideLevel, spearLevel, multiLevel;
    int32_t chargeGauge, prevChargeGauge;      // the two cooldowns
    int32_t difficulty;      // copied from the game object at creation
    int32_t phasesCleared, phaseCount;
    int32_t linkGroup;       // enemies sharing it take linked damage together
    int32_t attackDamageTaken;  // damage dealt to it by damageAtCell
    int32_t moveWork[kEntityWorkSlots];  // [19]: the talk-pause mark
    double moveWorkReal[kEntityWorkSlots];
    int32_t animWork[kEntityWorkSlots];
    double animWorkReal[kEntityWorkSlots];
    int32_t randomTag;       // colour 0xRRGGBB
    int32_t pose;            // result of the last turn's movement pattern
    StringCode movementKey, animationKey, preTurnKey, postTurnKey, pickupKey;

    // Clears the flags and resets with handle 0.
    Entity();

    // Readies the record for a new use under `newHandle`.
    void reset(EntityHandle newHandle);

    bool isLive() const { return (flags & kEntityLive) != 0; }
    bool isDying() const { return (flags & kEntityDying) != 0; }

    void beginTurn();
    // Records the grid edges crossed by this turn's move.
    void traceMovement();
    void endTurn();
    // Applies `amount` (thousandths; whole HP when raw) and returns the
    // damage dealt.
    int takeDamage(int amount, bool raw);
    // Returns the HP gained.
    int heal(int amount, bool wholePoints);
    void addPower(int points, int levels, bool direct);
    // [P] needed for the next level at `level`.
    int levelCost(int level) const;
    int nextLevelCost() const;
    int chargeReadyPose() const;
    // The held-item runner: runs the held item's "mpItem_" pattern (the item
    // input of the turn) and acts on its result: used, refused, or used at
    // the price of a beat-miss penalty. Defined with the player's items.
    void useHeldItem();

    // Edge grid access by cell coordinates; null outside the grids.
    int32_t* verticalEdge(int leftColumn, int row);
    int32_t* horizontalEdge(int column, int topRow);
};

static_assert(std::is_trivially_copyable_v<Entity>);
static_assert(sizeof(Entity) == 1424);

// Marks the entity dying and killed this turn, with the two death sounds when
// asked; nothing when it is dying already.
void killEntity(Entity* entity, bool withSound);
