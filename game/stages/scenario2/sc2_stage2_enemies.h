#pragma once
// The ordinary enemies of scenario 2 stage 2: a rabbit hopping on the stage's
// beat, a fairy firing widening columns, a creeping fairy, a ghost sweeping
// the player's columns, a capped charger, a wolf that dashes behind the
// player and runs back, and two unique fairies; the wolf's drawing.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr StringCode kFairyLookF = StrCode("fairyLookF");
inline constexpr StringCode kGhostLook = StrCode("ghostLook");
inline constexpr StringCode kWolfLook = StrCode("wolfLook");

inline constexpr StringCode kSc2St2RabbitKey = StrCode("mp_rabbit_sc2st2_01");
inline constexpr StringCode kSc2St2WolfKey = StrCode("mp_wolfie_sc2st2_01");
inline constexpr StringCode kSc2St2Unique1Key = StrCode("mp_zakofairy_sc2st2_unique1");
inline constexpr StringCode kSc2St2Unique2Key = StrCode("mp_zakofairy_sc2st2_unique2");

enum Sc2St2RabbitWord : int { kSc2RabbitMark = 0, kSc2RabbitTurn = 1, kSc2RabbitPhase = 2 };
enum Sc2St2ColumnFairyWord : int { kColumnFairyState = 0, kColumnFairyTurn = 1, kColumnFairyVolley = 2 };
enum Sc2St2WolfWord : int {
    kWolfState = 0,
    kWolfSpawnColumn = 1,
    kWolfDashes = 2,
    kWolfMark = 3,
    kWolfLeaveSignal = 19,  // set by the stage script
};
enum Sc2St2WolfState : int32_t {
    kWolfFresh = 0,
    kWolfAlign = 1,
    kWolfWindUp = 2,
    kWolfDash = 3,
    kWolfRunBack = 4,
    kWolfRest = 5,
    kWolfRestMore = 6,
    kWolfLeaving = 7,
};
enum Sc2St2WolfPose : int32_t {
    kWolfPoseStand = 0,
    kWolfPoseWindUp = 1,
    kWolfPoseDash = 2,
    kWolfPoseRunBack = 3,
    kWolfPoseRise = 4,
};
// The second unique fairy's leave signal, set by the stage script.
inline constexpr int kUnique2LeaveSignal = 19;

int32_t mp_rabbit_sc2st2_01(Entity* enemy);
int32_t mp_fairy_sc2st2_01(Entity* enemy);
int32_t mp_fairy_sc2st2_02(Entity* enemy);
int32_t mp_ghost_sc2st2_01(Entity* enemy);
int32_t mp_charger_sc2st2_01(Entity* enemy);
int32_t mp_wolfie_sc2st2_01(Entity* enemy);
int32_t mp_zakofairy_sc2st2_unique1(Entity* enemy);
int32_t mp_zakofairy_sc2st2_unique2(Entity* enemy);

int32_t ap_wolfie_backstab(Entity* enemy, DrawField* field);

// The row offsets of a widening-column volley of size s.
struct VolleyRows {
    int count;
    int offsets[5];
};
VolleyRows sc2ColumnVolleyRows(int size);
