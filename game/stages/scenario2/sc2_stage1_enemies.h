#pragma once
// The ordinary enemies of scenario 2 stage 1: small fairies in three
// variants, the walking pair-shooter, zig-zag rabbits, two yin-yang balls,
// and two unique fairies (the first guarded by a ring of balls), as per-turn
// patterns; their bullets; and the unique fairies' drawing, which later
// stages of the scenario and the stage's boss share.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

// Sprite groups first met here.
inline constexpr StringCode kUniqueFairyLook = StrCode("uniqueFairyLook");
inline constexpr StringCode kUniqueAuraGroup = StrCode("uniqueAuraGroup");
inline constexpr StringCode kYinYangBallLookB = StrCode("yinYangBallLookB");
inline constexpr StringCode kBallShotGroup = StrCode("ballShotGroup");

// Movement keys the script and later stages look up.
inline constexpr StringCode kSc2UniqueFairy1Key = StrCode("mp_zakofairy_sc2st1_unique1");
inline constexpr StringCode kSc2UniqueGuardKey = StrCode("mp_ball_sc2st1_unique1_guarder");

// Words the script writes into a freshly spawned enemy.
enum Sc2Stage1SpawnWord : int {
    kRabbitPhaseWord = 0,      // the rabbit's zig-zag phase
    kBallTargetColumnWord = 0, // where the first-kind ball flies to
    kBallTargetRowWord = 1,
    kHomingBallSideWord = 0,   // the second-kind ball's side
};

// The rabbit's zig-zag phases: down first or up first from its spawn row.
enum RabbitZigZagPhase : int32_t {
    kRabbitPhaseUpFirst = 0,   // 2, 0, -2, 0, 2 from row 2
    kRabbitPhaseDownFirst = 1, // -2, 0, 2, 0, -2 from row -2
};

// The first unique fairy's words.
enum UniqueFairyWord : int {
    kUniqueMark = 0,
    kUniqueTurn = 1,     // n
    kUniqueBobStep = 2,
    kUniqueEnergy = 3,   // pays for re-created guards
};

// The guard ball's words.
enum GuardBallWord : int {
    kGuardSlot = 0,      // 0 .. 7 on the ring
    kGuardTurn = 1,
    kGuardShots = 2,
    kGuardFairy = 3,     // the handle of its fairy
    kGuardOrphan = 4,    // 2 or more: it has lost its fairy and leaves
    kGuardMark = 10,
};

inline constexpr int kGuardRingSlots = 8;

int32_t mp_zakofairy_sc2st1_00(Entity* enemy);
int32_t mp_zakofairy_sc2st1_01(Entity* enemy);
int32_t mp_zakofairy_sc2st1_02(Entity* enemy);
int32_t mp_zakofairy_sc2st1_03(Entity* enemy);
int32_t mp_rabbit_sc2st1_01(Entity* enemy);
int32_t mp_rabbit_sc2st1_02(Entity* enemy);
int32_t mp_ball_sc2st1_01(Entity* enemy);
int32_t mp_ball_sc2st1_02(Entity* enemy);
int32_t mp_zakofairy_sc2st1_unique1(Entity* enemy);
int32_t mp_ball_sc2st1_unique1_guarder(Entity* enemy);
int32_t mp_zakofairy_sc2st1_unique2(Entity* enemy);

// The unique fairies: the carrier's drawing with the unique aura.
int32_t ap_fairy_uniques(Entity* enemy, DrawField* field);

// Makes the guard ball of ring slot `slot` for `fairy` (nothing for an odd
// slot on EASY); returns it, or null when none was made.
Entity* createSc2UniqueGuard(const Entity* fairy, int slot);

// The cell offset of ring step k (0 .. 7) around the guarded fairy.
struct RingOffset {
    int dx, dy;
};
RingOffset sc2GuardRingOffset(int step);
