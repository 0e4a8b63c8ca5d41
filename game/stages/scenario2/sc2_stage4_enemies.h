#pragma once
// The ordinary enemies of scenario 2 stage 4: the walking fairy with a ring
// of four guard balls, the fast fairy that dashes across the rows and leaves
// on the script's signal, the yin-yang ball that hunts the player's row, the
// bonus fairy, the unique fairy with a ring of six guard balls, the guard
// ball itself, and the red warning particle the script lays before the fast
// fairies leave.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr StringCode kSc2St4FairyKey = StrCode("mp_fairy_sc2st4_01");
inline constexpr StringCode kSc2St4FastFairyKey = StrCode("mp_fairy_sc2st4_02");
inline constexpr StringCode kSc2St4BonusFairyKey = StrCode("mp_zakofairy_sc2st4_unique1");
inline constexpr StringCode kSc2St4UniqueFairyKey = StrCode("mp_zakofairy_sc2st4_unique2");
inline constexpr StringCode kSc2St4GuardKey = StrCode("mp_ball_sc2st4_01_guarder");
inline constexpr StringCode kSc2St4BallKey = StrCode("mp_oBall_sc2st4_01");
inline constexpr StringCode kSc2St4WarningDraw = StrCode("ap_particle_sc2st4_warning");
// The red ring the warning particle draws.
inline constexpr StringCode kSc2St4WarningSprite = StrCode("sc2st4WarningRing");

// The fast fairy's words.
enum Sc2St4FastFairyWord : int {
    kFastMark = 0,
    kFastTurn = 1,   // c: 0 on the first turn, 1 on the turn the leave starts
    kFastPhase = 2,  // Sc2St4FastFairyPhase; the script writes kFastLeaveSignalled
    kFastHome = 3,   // -1 from a negative row, else 1
};

enum Sc2St4FastFairyPhase : int32_t {
    kFastDashing = 0,
    kFastLeaveSignalled = 1,
    kFastLeaving = 2,
};

// The row-hunting ball's words.
enum Sc2St4BallWord : int {
    kHuntMark = 0,
    kHuntTurn = 1,  // c: 0 on the first turn
    kHuntHold = 2,  // while not 0 the ball does nothing
    kHuntSide = 3,
};

// The guard ball's words.
enum Sc2St4GuardWord : int {
    kRingSlot = 0,
    kRingOrbit = 1,
    kRingShots = 2,
    kRingOwner = 3,
    kRingOwnerGone = 4,  // 2 or more: the owner is gone and the ball dies
    kRingMark = 10,
};

// The warning particle's clock (animWork), started at column - 24.
inline constexpr int kWarningClockWord = 0;
inline constexpr int kWarningLastClock = 75;

int32_t mp_fairy_sc2st4_01(Entity* enemy);
int32_t mp_fairy_sc2st4_02(Entity* enemy);
int32_t mp_oBall_sc2st4_01(Entity* enemy);
int32_t mp_oBall_sc2st4_02(Entity* enemy);
int32_t mp_zakofairy_sc2st4_unique1(Entity* enemy);
int32_t mp_zakofairy_sc2st4_unique2(Entity* enemy);
int32_t mp_ball_sc2st4_01_guarder(Entity* enemy);
int32_t ap_particle_sc2st4_warning(Entity* particle, DrawField* field);

// Recipes: fill a projectile just made by createProjectile for `shooter`.
Entity* fireStraightBullet(const Entity* shooter, Entity* projectile, int xStep, int yStep, int delay, int32_t look);
Entity* fireBallShot(const Entity* shooter, Entity* projectile);
Entity* fireGuardShot(const Entity* shooter, Entity* projectile, int xStep, int yStep, int32_t look);

// Moves `ball` a row and a column at a time to `targetRow`, firing before
// every step; returns the number of steps.
int stepBallToRow(Entity* ball, int targetRow);

// One guard ball (no guard turns) on ring slot `slot` of the unique fairy.
Entity* spawnGuardBall(const Entity* fairy, int slot);

// The warning ring's alpha at n frames from its start.
int sc2St4WarningAlpha(int n);
