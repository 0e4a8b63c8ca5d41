#pragma once
// The boss of scenario 2, stage 1: Dorena, who fights with ice, two phases.
// Phase 01 sends frost-column walkers zig-zagging left, each leaving a trail
// of frozen floor that shatters once its walker is gone, between volleys of
// ice bullets; phase 02 surrounds herself with glass shards, freezes and
// releases them, and throws a hammer block. Registered by
// registerSc2Boss1Patterns (boss_patterns.h).
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;
struct BossProfile;

inline constexpr StringCode kDorenaFamily = 0x7265F7A2AE8F369Full;
inline constexpr StringCode kDorenaAuraFamily = StrCode("dorena-aura");
inline constexpr StringCode kDorenaIceAFamily = StrCode("dorena-ice-a");
inline constexpr StringCode kDorenaIceBFamily = StrCode("dorena-ice-b");
inline constexpr StringCode kDorenaHammerFamily = StrCode("dorena-hammer");
inline constexpr StringCode kFrozenFloorShardFamily = StrCode("frozen-floor-shard");
inline constexpr StringCode kSplinterSmallFamily = StrCode("frozen-splinter-small");
inline constexpr StringCode kSplinterLargeFamily = StrCode("frozen-splinter-large");
inline constexpr StringCode kDorenaBossCode = StrCode("boss-dorena");

enum DorenaPose : int32_t {
    kDorenaIdle = 0,
    kDorenaPose1 = 1,
    kDorenaDefeated = 2,
    kDorenaPose4 = 4,
    kDorenaPose5 = 5,
    kDorenaPose6 = 6,
    kDorenaPose7 = 7,
    kDorenaWin = 8,
    kDorenaPose22 = 22,
    kDorenaNoPose = -52149,  // stands for no pose
};

// Words of the frost-column walker.
inline constexpr int kWalkerWordStepX = 0;
inline constexpr int kWalkerWordDirection = 1;
inline constexpr int kWalkerWordSteps = 2;
inline constexpr int kWalkerWordOutside = 3;
// Words of a frozen floor.
inline constexpr int kFloorWordWalker = 0;
inline constexpr int kFloorWordTurns = 14;
inline constexpr int kFloorWordShatter = 15;
inline constexpr int32_t kFloorShatterMark = 52149;
// Word of a glass shard: its x step.
inline constexpr int kShardWordStep = 0;
// Phase 02's words: the offset table's index and the hammer's handle.
inline constexpr int kPhase02WordTable = 3;
inline constexpr int kPhase02WordHammer = 4;
// Animation word 2 of a splinter: 0 small, 1 large.
inline constexpr int kSplinterWordLarge = 2;

const BossProfile& dorenaProfile();

int32_t mp_sc2_boss1_dorena01(Entity* boss);
int32_t mp_sc2_boss1_dorena02(Entity* boss);
int32_t mp_sc2_boss1_dorena03(Entity* boss);
int32_t mp_dorenabullet_glassbindable(Entity* shard);
int32_t mp_dorena_hammer(Entity* hammer);
int32_t mp_dorenabullet_shardcrown(Entity* walker);
int32_t mp_dorenabullet_shardcrown_child(Entity* floor);
int32_t mp_sc2_boss1_dorena_ded(Entity* boss);
int32_t mp_sc2_boss1_dorena_ded_p(Entity* boss);
int32_t mp_sc2_boss1_dorena_win_p(Entity* boss);
// Her next-phase selector: phase 01 after 0 phases cleared, 02 after 1.
void sc2Boss1NextPhase(Entity* boss);

int32_t ap_dorena(Entity* boss, DrawField* field);
int32_t ap_dorena_icebullet(Entity* bullet, DrawField* field);
int32_t ap_frozen_floor(Entity* floor, DrawField* field);
int32_t ap_dorenabullet_glassbindable(Entity* shard, DrawField* field);
int32_t ap_dorena_hammer(Entity* hammer, DrawField* field);
